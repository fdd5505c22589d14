// zaz-data: the personal data store from the command line, for backups and for taking
// one's data out. It works on the same file and keychain item as the application.
//
//   zaz-data export        prints the stored data as JSON on standard output
//   zaz-data import FILE   replaces the stored data with a JSON backup (refused while
//                          zaz runs: quit it first)

#include "base/command_line.h"
#include "data/sealed_box.h"
#include "data/secure_store.h"
#include "platform/core_dumps.h"
#include "platform/regular_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace zaz;

using namespace Qt::StringLiterals;

namespace {

void printError(const QString &text)
{
    std::fputs(qPrintable(u"zaz-data: "_s + text + u'\n'), stderr);
}

// Tells the user, once a keychain call has taken `after`, why nothing happens: a locked
// keyring or a hung service can keep the store waiting for a long while.
class KeychainWaitNotice {
public:
    explicit KeychainWaitNotice(std::chrono::milliseconds after = std::chrono::seconds(2))
        : m_thread([this, after] {
              std::unique_lock lock(m_mutex);
              if (!m_over.wait_for(lock, after, [this] { return m_done; }))
                  printError(u"waiting for the keychain to answer…"_s);
          })
    {
    }
    ~KeychainWaitNotice()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_over.notify_all();
        m_thread.join();
    }
    KeychainWaitNotice(const KeychainWaitNotice &) = delete;
    KeychainWaitNotice &operator=(const KeychainWaitNotice &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    std::thread m_thread;
};

int usage()
{
    std::fputs("usage: zaz-data export\n       zaz-data import FILE\n", stderr);
    return 2;
}

int exportData()
{
    // A backup only reads: it takes no lock and works while zaz runs.
    const std::unique_ptr<SecureStore> store = SecureStore::openDefault(StoreAccess::ReadOnly);
    const StoredData data = [&] {
        const KeychainWaitNotice notice;
        return store->load();
    }();
    if (store->errorMessage()) {
        printError(*store->errorMessage());
        return 1;
    }
    QByteArray json = encodeStoredData(data).value_or(QByteArray());
    json.append('\n'); // in place: a large store is not copied for its last byte
    if (std::fwrite(json.constData(), 1, size_t(json.size()), stdout) != size_t(json.size()) ||
        std::fflush(stdout) != 0) {
        printError(u"cannot write the data to the standard output: "_s + qt_error_string(errno));
        return 1;
    }
    return 0;
}

// The backup's bytes; an endless or huge input (a device, a sparse file) is refused
// once it passes what the store can hold.
std::optional<QByteArray> readBackup(const QString &path)
{
    zaz::FileRead read = zaz::readInputFile(path, sealed_box::maxPlaintextSize);
    if (read.outcome == zaz::FileRead::Outcome::Ok)
        return std::move(read.bytes);
    printError(u"cannot read %1: %2"_s.arg(
        path, read.outcome == zaz::FileRead::Outcome::Missing ? qt_error_string(ENOENT) : read.error));
    return std::nullopt;
}

QString inUseMessage(const QString &holder)
{
    if (holder.startsWith(u"zaz-data"))
        return u"the data is in use by %1, another import: try again once it has finished"_s.arg(holder);
    return u"the data is in use by %1: quit zaz first, then import again"_s.arg(holder);
}

// The backup's data; its bytes are let go before the data is sealed and written, which
// takes as much memory again.
std::optional<StoredData> readBackupData(const QString &path)
{
    const std::optional<QByteArray> json = readBackup(path);
    if (!json)
        return std::nullopt;
    std::optional<StoredData> data = decodeStoredData(*json);
    if (!data)
        printError(u"%1 is not a valid backup: it must be the JSON of the stored data, "
                   "with every list and every field of every record."_s.arg(path));
    return data;
}

int importData(const QString &path)
{
    const std::optional<StoredData> data = readBackupData(path);
    if (!data)
        return 1;
    const std::unique_ptr<SecureStore> store = SecureStore::openDefault(StoreAccess::ReadWrite);
    std::optional<KeychainWaitNotice> notice(std::in_place);
    store->load();
    notice.reset();
    if (const std::optional<QString> holder = store->otherWriter()) {
        printError(inUseMessage(*holder));
        return 1;
    }
    if (store->saveLocked()) {
        printError(u"nothing was imported and the stored data was left as it is: "_s + *store->errorMessage());
        return 1;
    }
    store->setSaveAnswerWait(std::chrono::minutes(1));
    notice.emplace();
    store->save(*data);
    notice.reset();
    if (store->errorMessage()) {
        printError(*store->errorMessage());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // It holds the data key and the whole data in plain text.
    if (const QString problem = keepMemoryOutOfCoreDumps(); !problem.isEmpty())
        printError(u"a crash may leave secrets in a core dump: "_s + problem);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"The personal data store of zaz, for backups and for taking one's data out.\n"
                                     "  export        prints the stored data as JSON on standard output\n"
                                     "  import FILE   replaces the stored data with a JSON backup (quit zaz first)"_s);
    if (const std::optional<int> answered = answerHelpOrVersion(parser, argc, argv))
        return *answered;
    QCoreApplication app(argc, argv); // the keychain talks over the session bus, which needs one
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{u"export"_s})
        return exportData();
    if (args.size() == 2 && args.first() == u"import")
        return importData(args.at(1));
    return usage();
}
