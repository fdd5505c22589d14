#pragma once

#include "data/data_key.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// AES-256-GCM in the combined layout: 12-byte nonce | ciphertext | 16-byte tag, with no
// header and no additional authenticated data. The ciphertext is as long as the plaintext.
namespace zaz::sealed_box {

constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;
constexpr qsizetype overhead = nonceSize + tagSize;
// The largest plaintext sealed, and so the largest box opened: generous for personal
// notes, yet small enough to hold in memory a few times over.
constexpr qsizetype maxPlaintextSize = qsizetype(64) << 20;
constexpr qsizetype maxBoxSize = maxPlaintextSize + overhead;

// Seals under a fresh random nonce; nothing if the plaintext is larger than
// maxPlaintextSize or the random source or the cipher fails.
std::optional<QByteArray> seal(const DataKey &key, QByteArrayView plaintext);
// The same, encrypting in the plaintext's own buffer so that a large store is not held
// twice; the plaintext is used up either way.
std::optional<QByteArray> seal(const DataKey &key, QByteArray &&plaintext);
// The plaintext, or nothing when the box is shorter than 28 bytes or larger than
// maxBoxSize, was altered, or was sealed under another key.
std::optional<QByteArray> open(const DataKey &key, QByteArrayView combined);
// The same, decrypting in the box's own buffer, which becomes the plaintext: a large
// store is not held twice. The box is used up either way.
std::optional<QByteArray> open(const DataKey &key, QByteArray &&combined);

} // namespace zaz::sealed_box
