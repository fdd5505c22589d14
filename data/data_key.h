#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace zaz {

// The 256-bit key that seals the data file. Its bytes are wiped when it goes away and
// it has no text form, so it cannot end up in a message or a log by accident.
class DataKey {
public:
    static constexpr qsizetype size = 32;

    // 32 bytes from the operating system's secure random source; nothing if it fails.
    static std::optional<DataKey> generate();
    // Nothing unless exactly 32 bytes are given.
    static std::optional<DataKey> fromBytes(QByteArrayView bytes);

    DataKey(const DataKey &other) = default;
    DataKey &operator=(const DataKey &other) = default;
    ~DataKey();

    // A copy of the bytes for the keychain; the caller keeps it no longer than needed.
    QByteArray bytes() const;
    const unsigned char *data() const { return m_bytes.data(); }

    friend bool operator==(const DataKey &, const DataKey &) = default;

private:
    DataKey() = default;
    std::array<unsigned char, size> m_bytes{};
};

// Fills `out` from the operating system's secure random source.
bool secureRandomBytes(unsigned char *out, qsizetype count);

} // namespace zaz
