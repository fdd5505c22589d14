/*
 * Creates, copies out and wipes the 32-byte key, drawing its random bytes from OpenSSL's
 * generator.
 */
#include "data/data_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

namespace zaz {

bool secureRandomBytes(unsigned char *out, qsizetype count)
{
    // `RAND_bytes` signals success only with 1; any other result counts as failure.
    return RAND_bytes(out, static_cast<int>(count)) == 1;
}

std::optional<DataKey> DataKey::generate()
{
    DataKey key;
    if (!secureRandomBytes(key.m_bytes.data(), size))
        return std::nullopt;
    return key;
}

std::optional<DataKey> DataKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    DataKey key;
    std::copy(bytes.begin(), bytes.end(), key.m_bytes.begin());
    return key;
}

DataKey::~DataKey()
{
    // `OPENSSL_cleanse` overwrites the bytes in a way the compiler may not drop as a dead store.
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

QByteArray DataKey::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), size);
}

} // namespace zaz
