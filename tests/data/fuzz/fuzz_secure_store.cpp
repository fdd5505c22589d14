// Fuzz entry over the whole store, in a temporary folder over a keychain holding a fixed
// key. The first input byte chooses: bit 0 set, the rest is the data file itself, else
// the rest is the JSON sealed into it under the key; bit 1 set, a killed save left its
// temporary file beside it. Besides crashes it checks that the store agrees with opening
// and decoding the file directly: a file that opens comes back the same, saves and loads
// again; one that does not locks saving and stays byte for byte as it was.

#include "data/sealed_box.h"
#include "data/secure_store.h"
#include "platform/keychain.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace zaz;

namespace {

const DataKey &fixedKey()
{
    static const DataKey key = *DataKey::fromBytes(QByteArray(DataKey::size, 'k'));
    return key;
}

// Always holds the fixed key, so the store never has a reason to add one.
class FixedKeychain : public Keychain {
public:
    Result read(const QString &, const QString &) override { return {Outcome::Ok, 0, fixedKey().bytes()}; }
    Result add(const QString &, const QString &, const QByteArray &) override { std::abort(); }
    Result remove(const QString &, const QString &) override { std::abort(); }
};

const QString &folder()
{
    static const QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/data");
    return path;
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<SecureStore> openStore(StoreAccess access)
{
    auto store = std::make_unique<SecureStore>(
        std::make_unique<FixedKeychain>(), folder() + QStringLiteral("/personal-data.bin"), access);
    store->setFileSync(FileSync::None);
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(data + 1, static_cast<qsizetype>(size - 1));
    const bool raw = data[0] & 1;
    const QString leftover = folder() + QStringLiteral("/.personal-data.bin.Xy12z9");

    std::unique_ptr<SecureStore> store = openStore(StoreAccess::ReadWrite);
    const QByteArray file = raw ? rest.toByteArray() : sealed_box::seal(fixedKey(), rest).value_or(QByteArray());
    writeAll(store->file(), file);
    if (data[0] & 2)
        writeAll(leftover, "partial");
    const std::optional<QByteArray> json = sealed_box::open(fixedKey(), file);
    const std::optional<StoredData> expected = json ? decodeStoredData(*json) : std::nullopt;

    const StoredData loaded = store->load();
    if (QFile::exists(leftover))
        std::abort();
    if (!expected) {
        if (!store->saveLocked() || !store->errorMessage() || !(loaded == StoredData{}))
            std::abort();
        store->save(StoredData{{Note(QStringLiteral("typed later"))}, {}, {}});
        if (readAll(store->file()) != file)
            std::abort();
        return 0;
    }
    if (store->saveLocked() || store->errorMessage() || !(loaded == *expected))
        std::abort();
    store->save(loaded);
    if (store->errorMessage())
        std::abort();
    store.reset(); // the writer lock goes with it
    const std::unique_ptr<SecureStore> reader = openStore(StoreAccess::ReadOnly);
    if (!(reader->load() == *expected) || reader->errorMessage())
        std::abort();
    return 0;
}
