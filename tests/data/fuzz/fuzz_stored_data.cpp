// Fuzz entry over the readers of untrusted bytes: the sealed-box parser and the JSON
// decoder of the stored data. Besides crashes it checks three properties: any bytes seal
// and open back to themselves, opened in a buffer of their own or in the box's; any
// decoded value survives encoding and decoding; and any bytes, made a JSON string, read
// as Qt's UTF-8 decoder reads them.

#include "base/strict_json.h"
#include "data/sealed_box.h"
#include "data/stored_data.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

using namespace zaz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    static const DataKey key = *DataKey::fromBytes(QByteArray(DataKey::size, 'k'));

    // Opening arbitrary bytes must fail cleanly (forging the tag is out of reach).
    if (sealed_box::open(key, input))
        std::abort();
    const std::optional<QByteArray> sealed = sealed_box::seal(key, input);
    if (!sealed || sealed->size() != input.size() + sealed_box::overhead)
        std::abort();
    const std::optional<QByteArray> opened = sealed_box::open(key, *sealed);
    if (!opened || *opened != input)
        std::abort();
    const std::optional<QByteArray> openedInPlace = sealed_box::open(key, QByteArray(*sealed));
    if (!openedInPlace || *openedInPlace != input)
        std::abort();

    if (const std::optional<StoredData> decoded = decodeStoredData(input)) {
        const std::optional<QByteArray> json = encodeStoredData(*decoded);
        if (!json)
            std::abort();
        const std::optional<StoredData> again = decodeStoredData(*json);
        if (!again || !(*again == *decoded))
            std::abort();
    }

    // Without the bytes that end a string or start an escape, the rest is left to the
    // UTF-8 decoding, which must agree with Qt's (keeping a U+FEFF at the start, as a JSON
    // string does).
    QByteArray body = input.toByteArray();
    body.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; });
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString asQt = utf8(body);
    const std::optional<JsonNode> read = readStrictJson('"' + body + '"');
    const QString *const text = read ? read->as<QString>() : nullptr;
    if (utf8.hasError() ? read.has_value() : !text || *text != asQt)
        std::abort();
    return 0;
}
