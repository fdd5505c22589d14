// zaz-data: the personal data store from the command line, for backups and for taking
// one's data out. It works on the same file and keychain item as the application (close
// the application first: it would write its own copy back on the next change).
//
//   zaz-data export        prints the stored data as JSON on standard output
//   zaz-data import FILE   replaces the stored data with a JSON backup

#include "data/secure_store.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void printError(const QString &text)
{
    std::fputs(qPrintable(u"zaz-data: "_s + text + u'\n'), stderr);
}

int usage()
{
    std::fputs("usage: zaz-data export\n       zaz-data import FILE\n", stderr);
    return 2;
}

int exportData(SecureStore &store)
{
    const StoredData data = store.load();
    if (store.errorMessage()) {
        printError(*store.errorMessage());
        return 1;
    }
    const QByteArray json = encodeStoredData(data).value_or(QByteArray()) + '\n';
    return std::fwrite(json.constData(), 1, size_t(json.size()), stdout) == size_t(json.size()) &&
            std::fflush(stdout) == 0
        ? 0
        : 1;
}

int importData(SecureStore &store, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(u"cannot read %1: %2"_s.arg(path, file.errorString()));
        return 1;
    }
    const std::optional<StoredData> data = decodeStoredData(file.readAll());
    if (!data) {
        printError(u"%1 is not a valid backup: it must be the JSON of the stored data, "
                   "with every list and every field of every record."_s.arg(path));
        return 1;
    }
    store.load();
    if (store.saveLocked()) {
        printError(u"the existing data cannot be read, so it was left as it is: "_s + *store.errorMessage());
        return 1;
    }
    store.save(*data);
    if (store.errorMessage()) {
        printError(*store.errorMessage());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the keychain answers through the event loop
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{u"export"_s})
        return exportData(SecureStore::shared());
    if (args.size() == 2 && args.first() == u"import")
        return importData(SecureStore::shared(), args.at(1));
    return usage();
}
