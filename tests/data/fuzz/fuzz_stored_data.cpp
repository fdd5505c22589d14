// Fuzz entry over the readers of untrusted bytes: the sealed-box parser and the JSON
// decoder of the stored data. Besides crashes it checks two properties: any bytes seal
// and open back to themselves, and any decoded value survives encoding and decoding.

#include "data/sealed_box.h"
#include "data/stored_data.h"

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

    if (const std::optional<StoredData> decoded = decodeStoredData(input)) {
        const std::optional<QByteArray> json = encodeStoredData(*decoded);
        if (!json)
            std::abort();
        const std::optional<StoredData> again = decodeStoredData(*json);
        if (!again || !(*again == *decoded))
            std::abort();
    }
    return 0;
}
