#include "data/sealed_box.h"

#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <memory>

namespace zaz::sealed_box {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

// OpenSSL takes lengths as int.
static_assert(maxBoxSize <= std::numeric_limits<int>::max());

bool sizeFits(QByteArrayView combined)
{
    return combined.size() >= overhead && combined.size() <= maxBoxSize;
}

// Decrypts the ciphertext of `combined`, whose size fits, to `plaintext`, which may be
// the ciphertext's own bytes (GCM works in place), and checks the tag.
bool decrypt(const DataKey &key, QByteArrayView combined, unsigned char *plaintext)
{
    const qsizetype length = combined.size() - overhead;
    const unsigned char *nonce = bytes(combined);
    const unsigned char *ciphertext = nonce + nonceSize;
    // OpenSSL's tag setter takes a non-const pointer but only reads through it.
    unsigned char tag[tagSize];
    std::memcpy(tag, ciphertext + length, tagSize);

    CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    return context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), plaintext, &written, ciphertext, static_cast<int>(length)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plaintext + written, &finalWritten) == 1 && written + finalWritten == length;
}

} // namespace

std::optional<QByteArray> seal(const DataKey &key, QByteArrayView plaintext)
{
    if (plaintext.size() > maxPlaintextSize)
        return std::nullopt;
    return seal(key, plaintext.toByteArray());
}

std::optional<QByteArray> seal(const DataKey &key, QByteArray &&plaintext)
{
    const qsizetype length = plaintext.size();
    if (length > maxPlaintextSize)
        return std::nullopt;
    // A large buffer grows where it lies (the allocator remaps its pages), so the text is
    // only moved up to make room for the nonce, never copied into a second buffer.
    QByteArray box = std::move(plaintext);
    box.resize(nonceSize + length + tagSize);
    unsigned char *nonce = bytes(box);
    unsigned char *ciphertext = nonce + nonceSize;
    unsigned char *tag = ciphertext + length;
    std::memmove(ciphertext, nonce, size_t(length));
    if (!secureRandomBytes(nonce, nonceSize))
        return std::nullopt;

    CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // GCM encrypts in place: input and output may be the same bytes.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), ciphertext, &written, ciphertext, static_cast<int>(length)) != 1 ||
        EVP_EncryptFinal_ex(context.get(), ciphertext + written, &finalWritten) != 1 ||
        written + finalWritten != length || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) != 1)
        return std::nullopt;
    return box;
}

std::optional<QByteArray> open(const DataKey &key, QByteArrayView combined)
{
    if (!sizeFits(combined))
        return std::nullopt;
    QByteArray plaintext(combined.size() - overhead, Qt::Uninitialized);
    if (!decrypt(key, combined, bytes(plaintext)))
        return std::nullopt;
    return plaintext;
}

std::optional<QByteArray> open(const DataKey &key, QByteArray &&combined)
{
    QByteArray box = std::move(combined);
    if (!sizeFits(box))
        return std::nullopt;
    unsigned char *const ciphertext = bytes(box) + nonceSize;
    if (!decrypt(key, box, ciphertext))
        return std::nullopt;
    // Dropping the nonce from the front only moves the array's start, so the plaintext
    // stays where it was decrypted.
    box.chop(tagSize);
    box.remove(0, nonceSize);
    return box;
}

} // namespace zaz::sealed_box
