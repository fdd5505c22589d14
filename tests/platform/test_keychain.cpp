/*
 * Tests the key-file keychain, the worker that runs a keychain off the caller's thread, and the
 * factory that picks and records a backend. Key-file tests drive a KeyFileKeychain on folders
 * under the shared temporary directory m_dir, then inspect file modes, links and FIFOs on disk
 * with POSIX calls: secrets must stay the user's alone, links must be replaced rather than
 * followed, and odd items must fail with a status instead of reading as "not found". initTestCase
 * points the session bus at a path that does not exist, so createKeychain falls back to a key
 * file. The backend choice is checked as a pure function over a table of recorded, found and
 * reachable states.
 */
#include "platform/keychain/key_file/key_file_keychain.h"
#include "platform/keychain_factory.h"
#include "platform/keychain_worker.h"
#include "tests/support/dummy_keychain.h"

#include <QtTest>

#include <sys/stat.h>

#include <functional>

using namespace zaz;

using namespace Qt::StringLiterals;
using Outcome = Keychain::Outcome;

namespace {
// Returns only the permission bits, masked with 0777, so comparisons such as mode_t(0700) ignore
// the file-type bits of st_mode; the stat result is not checked, so a missing path reads from the
// zeroed struct as mode 0.
mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Hidden files are listed too, so a leftover temporary or dot file written by the keychain is
// counted; subfolders are not.
QStringList visibleFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

// Lets std::optional<KeychainBackend> be a QTest data column, including the empty "none" rows.
Q_DECLARE_METATYPE(std::optional<KeychainBackend>)

class TestKeychain : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs once before the first test slot, so the unreachable bus holds for every test, the
    // factory tests included.
    void initTestCase()
    {
        // No session bus: the system keychain is unreachable, so the factory must fall
        // back to a key file.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    // Follows one item through its life: missing, added, read back byte for byte, replaced in
    // place, and removed without touching a neighbour.
    void keyFileStoresReplacesAndRemoves()
    {
        // Each test takes its own subfolder of m_dir, which lives as long as the test object;
        // neither kf nor keys exists yet, so the first add must create them.
        const QString folder = m_dir.path() + u"/kf/keys"_s;
        KeyFileKeychain keychain(folder);
        QCOMPARE(keychain.read(u"svc"_s, u"acct"_s).outcome, Outcome::NotFound);
        QVERIFY(!KeyFileKeychain::holdsItems(folder));

        // The explicit length of 13 keeps the leading zero byte and the 0xff byte (3 bytes, then "
        // key bytes", 10 more); without it the array would end at the zero, so this is what checks
        // that binary secrets survive.
        const QByteArray secret("\0\x01\xff key bytes", 13);
        QCOMPARE(keychain.add(u"svc"_s, u"acct"_s, secret).outcome, Outcome::Ok);
        const Keychain::Result read = keychain.read(u"svc"_s, u"acct"_s);
        QCOMPARE(read.outcome, Outcome::Ok);
        QCOMPARE(read.secret, secret);
        QVERIFY(KeyFileKeychain::holdsItems(folder));
        // Checked right after the first add, so the folder's 0700 and the item's 0600 come from
        // the keychain, not from later chmods.
        QCOMPARE(modeOf(folder), mode_t(0700));
        const QStringList files = visibleFiles(folder);
        QCOMPARE(files.size(), 1); // no temporary file left behind
        QCOMPARE(modeOf(folder + u'/' + files.first()), mode_t(0600));

        // Replacing rewrites the same item: the file list must equal the one taken before, not
        // gain a second file.
        QCOMPARE(keychain.add(u"svc"_s, u"acct"_s, "other").outcome, Outcome::Ok);
        QCOMPARE(keychain.read(u"svc"_s, u"acct"_s).secret, QByteArray("other"));
        QCOMPARE(visibleFiles(folder), files);
        // Another account under the same service is a separate item.
        QCOMPARE(keychain.read(u"svc"_s, u"other"_s).outcome, Outcome::NotFound);

        // A second account is added first so the remove can be seen to leave it alone.
        QCOMPARE(keychain.add(u"svc"_s, u"second"_s, "kept").outcome, Outcome::Ok);
        QCOMPARE(keychain.remove(u"svc"_s, u"acct"_s).outcome, Outcome::Ok);
        QCOMPARE(keychain.read(u"svc"_s, u"acct"_s).outcome, Outcome::NotFound);
        QCOMPARE(keychain.read(u"svc"_s, u"second"_s).secret, QByteArray("kept"));
        // Removing what is not there is no failure: the caller wanted it gone.
        QCOMPARE(keychain.remove(u"svc"_s, u"acct"_s).outcome, Outcome::Ok);
    }

    // A link in an item's place is replaced or removed itself; what it leads to is untouched.
    void keyFileWritesNeverFollowALink()
    {
        const QString folder = m_dir.path() + u"/linked/keys"_s;
        const QString target = m_dir.path() + u"/linked/target"_s;
        KeyFileKeychain keychain(folder);
        QCOMPARE(keychain.add(u"s"_s, u"a"_s, "k").outcome, Outcome::Ok);
        // The item's file name is taken from disk rather than predicted; the folder holds exactly
        // this one file.
        const QString item = folder + u'/' + visibleFiles(folder).first();
        QFile outside(target);
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("theirs");
        outside.close();
        // The item is swapped for a symbolic link to a file outside the folder whose content,
        // "theirs", is checked at the end.
        QVERIFY(QFile::remove(item));
        QVERIFY(QFile::link(target, item));

        // add must put a regular file in the link's place, not write through it into target.
        QCOMPARE(keychain.add(u"s"_s, u"a"_s, "new").outcome, Outcome::Ok);
        QVERIFY(!QFileInfo(item).isSymLink());
        QCOMPARE(keychain.read(u"s"_s, u"a"_s).secret, QByteArray("new"));
        QVERIFY(QFile::remove(item));
        QVERIFY(QFile::link(target, item));
        // The link is put back so remove meets a link too.
        QCOMPARE(keychain.remove(u"s"_s, u"a"_s).outcome, Outcome::Ok);
        // exists follows the link and isSymLink looks at the link itself, so both are needed to
        // show the link is gone rather than merely the target.
        QVERIFY(!QFileInfo::exists(item) && !QFileInfo(item).isSymLink());
        QVERIFY(outside.open(QIODevice::ReadOnly));
        QCOMPARE(outside.readAll(), QByteArray("theirs"));
    }

    // Calls run off the caller's thread in the order made; answers come back on it, and a
    // receiver gone by then gets nothing.
    void workerAnswersInOrderOnTheCallersThread()
    {
        // The worker owns the keychain it is given.
        KeychainWorker worker(std::make_unique<DummyKeychain>());
        QStringList answers;
        QThread *answeredOn = nullptr;
        // Each call names a receiver; answers are recorded in arrival order, and the thread of the
        // first answer is kept.
        worker.add(u"s"_s, u"a"_s, "one", this, [&](const Keychain::Result &result) {
            answers << u"added %1"_s.arg(int(result.outcome));
            answeredOn = QThread::currentThread();
        });
        // The receiver is destroyed right after its read is queued and before any answer can
        // arrive, so "gone" must never appear in answers.
        auto gone = std::make_unique<QObject>();
        worker.read(u"s"_s, u"a"_s, gone.get(), [&](const Keychain::Result &) { answers << u"gone"_s; });
        gone.reset();
        worker.remove(u"s"_s, u"a"_s, this, [&](const Keychain::Result &) { answers << u"removed"_s; });
        worker.read(u"s"_s, u"a"_s, this,
            [&](const Keychain::Result &result) { answers << u"read %1"_s.arg(int(result.outcome)); });
        // The numbers are the int values of the outcomes: the add gives 0 and the read after the
        // remove gives 1. QTRY_COMPARE spins the event loop, which is what lets the answers arrive
        // on this thread.
        QTRY_COMPARE(answers, (QStringList{u"added 0"_s, u"removed"_s, u"read 1"_s}));
        QCOMPARE(answeredOn, QThread::currentThread());
    }

    void keyFileNamesStayInsideTheFolder()
    {
        // The service and account carry "../" and "/": taken as a path from m_dir/names/keys,
        // "../../escape" would land at m_dir/escape, which must not exist.
        const QString folder = m_dir.path() + u"/names/keys"_s;
        KeyFileKeychain keychain(folder);
        QCOMPARE(keychain.add(u"../../escape"_s, u"/etc/x"_s, "s").outcome, Outcome::Ok);
        QCOMPARE(visibleFiles(folder).size(), 1);
        QVERIFY(!QFile::exists(m_dir.path() + u"/escape"_s));
        // The same odd pair still reads back, so the mapping to a file name is stable.
        QCOMPARE(keychain.read(u"../../escape"_s, u"/etc/x"_s).secret, QByteArray("s"));
    }

    void keyFileFailuresAreNotNotFound()
    {
        const QString folder = m_dir.path() + u"/odd/keys"_s;
        KeyFileKeychain keychain(folder);
        QCOMPARE(keychain.add(u"s"_s, u"a"_s, "k").outcome, Outcome::Ok);
        // The item is renamed to item.real and a link left in its place, so the secret is still
        // reachable; a read that followed the link would succeed.
        const QString item = folder + u'/' + visibleFiles(folder).first();
        // An item that is not a plain file (here a symbolic link) is a failure with a
        // status, never "not found", so no caller takes it as a reason for a new key.
        QVERIFY(QFile::rename(item, item + u".real"_s));
        QVERIFY(QFile::link(item + u".real"_s, item));
        const Keychain::Result read = keychain.read(u"s"_s, u"a"_s);
        QCOMPARE(read.outcome, Outcome::Failed);
        QCOMPARE(read.status, ELOOP);
        // The number comes with its reason in words.
        QCOMPARE(read.detail, u"シンボリックリンクが多すぎるか、リンクを使えない場所です。"_s);
    }

    // A key others can read, or a folder where others can swap it, is refused with what to
    // do about it; a FIFO in the key's place is refused without waiting for a writer.
    void keyFileRefusesWhatOthersCouldReadOrReplace_data()
    {
        QTest::addColumn<mode_t>("fileMode");
        QTest::addColumn<mode_t>("folderMode");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("detail");
        // Any read bit for group or others on the key, 0644 or 0640, is refused with chmod 600
        // advice.
        QTest::newRow("file readable by others") << mode_t(0644) << mode_t(0700) << false << u"chmod 600"_s;
        QTest::newRow("file readable by the group") << mode_t(0640) << mode_t(0700) << false << u"chmod 600"_s;
        // Any write bit for group or others on the folder, 0777 or 0770, is refused with chmod 700
        // advice.
        QTest::newRow("folder writable by everyone") << mode_t(0600) << mode_t(0777) << false << u"chmod 700"_s;
        QTest::newRow("folder writable by the group") << mode_t(0600) << mode_t(0770) << false << u"chmod 700"_s;
        QTest::newRow("file is a FIFO") << mode_t(0600) << mode_t(0700) << true << u"通常のファイルではありません"_s;
        // 0755 gives others no write on the folder, so the read goes through; the empty detail
        // marks a row that expects success.
        QTest::newRow("folder only readable by others") << mode_t(0600) << mode_t(0755) << false << QString();
    }
    void keyFileRefusesWhatOthersCouldReadOrReplace()
    {
        QFETCH(mode_t, fileMode);
        QFETCH(mode_t, folderMode);
        QFETCH(bool, fifo);
        QFETCH(QString, detail);
        // Each row takes a fresh temporary directory, since rows leave modes on their folder that
        // would break the next.
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/keys"_s;
        KeyFileKeychain keychain(folder);
        QCOMPARE(keychain.add(u"s"_s, u"a"_s, "key").outcome, Outcome::Ok);
        const QByteArray item = QFile::encodeName(folder + u'/' + visibleFiles(folder).first());
        // The FIFO replaces the item after the add; a read that opened it plainly would wait for a
        // writer, so this row also checks that read returns.
        if (fifo) {
            QCOMPARE(::unlink(item.constData()), 0);
            QCOMPARE(::mkfifo(item.constData(), 0600), 0);
        }
        QCOMPARE(::chmod(item.constData(), fileMode), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);

        const Keychain::Result read = keychain.read(u"s"_s, u"a"_s);
        if (detail.isEmpty()) {
            QCOMPARE(read.secret, QByteArray("key"));
            return;
        }
        QCOMPARE(read.outcome, Outcome::Failed);
        QVERIFY(read.status != 0);
        QVERIFY2(read.detail.contains(detail), qPrintable(read.detail));
        // Nor is a new key added where others could reach it.
        const Keychain::Result added = keychain.add(u"s"_s, u"other"_s, "key");
        // A second add succeeds only under a 0700 folder: in the key-file rows the folder is fine
        // and the new item is a separate file, while a loose folder refuses it too.
        QCOMPARE(added.outcome == Outcome::Ok, folderMode == 0700);
    }

    // A recorded backend wins over everything, even when it is unreachable or a key file has
    // appeared; with no record, key-file items found on disk win; otherwise reachability decides.
    void choosesTheBackendThatMadeTheKey_data()
    {
        QTest::addColumn<std::optional<KeychainBackend>>("recorded");
        QTest::addColumn<bool>("keyFileHoldsItems");
        QTest::addColumn<bool>("systemReachable");
        QTest::addColumn<KeychainBackend>("expected");
        const auto none = std::optional<KeychainBackend>();
        const auto system = std::optional(KeychainBackend::System);
        const auto keyFile = std::optional(KeychainBackend::KeyFile);
        QTest::newRow("fresh, keychain there") << none << false << true << KeychainBackend::System;
        QTest::newRow("fresh, no keychain") << none << false << false << KeychainBackend::KeyFile;
        QTest::newRow("key made in the keychain, keychain gone") << system << false << false << KeychainBackend::System;
        QTest::newRow("key made in the keychain, a key file appeared")
            << system << true << false << KeychainBackend::System;
        QTest::newRow("key made in a file, keychain appeared") << keyFile << false << true << KeychainBackend::KeyFile;
        QTest::newRow("unrecorded key file, keychain appeared") << none << true << true << KeychainBackend::KeyFile;
    }
    void choosesTheBackendThatMadeTheKey()
    {
        QFETCH(std::optional<KeychainBackend>, recorded);
        QFETCH(bool, keyFileHoldsItems);
        QFETCH(bool, systemReachable);
        QFETCH(KeychainBackend, expected);
        // chooseKeychainBackend takes plain values, so the table needs neither disk nor bus.
        QCOMPARE(chooseKeychainBackend(recorded, keyFileHoldsItems, systemReachable), expected);
    }

    void factoryRecordsTheBackendOnTheFirstAdd()
    {
        const QString folder = m_dir.path() + u"/config/app"_s;
        // With the bus unreachable since initTestCase, the factory gives a key-file keychain under
        // folder.
        std::unique_ptr<Keychain> keychain = createKeychain(folder);
        QCOMPARE(keychain->read(u"s"_s, u"a"_s).outcome, Outcome::NotFound);
        QVERIFY(!QFile::exists(folder + u"/keychain-backend"_s)); // nothing made yet
        // Whatever the umask, what is made is the user's alone.
        const mode_t oldMask = ::umask(0);
        const Keychain::Result added = keychain->add(u"s"_s, u"a"_s, "k");
        ::umask(oldMask);
        QCOMPARE(added.outcome, Outcome::Ok);
        // Every folder made on the way, the config parent included, must be 0700.
        for (const QString &made : {m_dir.path() + u"/config"_s, folder, folder + u"/keys"_s})
            QCOMPARE(modeOf(made), mode_t(0700));
        QCOMPARE(modeOf(folder + u"/keychain-backend"_s), mode_t(0600));
        QFile record(folder + u"/keychain-backend"_s);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The record holds the backend's name as text.
        QCOMPARE(record.readAll(), QByteArray("key-file"));
        // A fresh factory reads the record and finds the key in the same backend.
        QCOMPARE(createKeychain(folder)->read(u"s"_s, u"a"_s).secret, QByteArray("k"));
    }

    // Whatever stands where the record goes is replaced by a regular file of our own,
    // without being opened: a FIFO would never let the first save end, and writing
    // through a link would overwrite the file it leads to.
    void theRecordReplacesWhateverIsInItsPlace_data()
    {
        // Each row supplies a function that puts something in the record's place after the folder
        // exists and before the factory runs.
        QTest::addColumn<std::function<void(const QString &record, const QString &usersFile)>>("arrange");
        using Arrange = std::function<void(const QString &, const QString &)>;
        QTest::newRow("FIFO") << Arrange([](const QString &record, const QString &) {
            QCOMPARE(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        });
        QTest::newRow("link to a file of the user's") << Arrange(
            [](const QString &record, const QString &usersFile) { QVERIFY(QFile::link(usersFile, record)); });
        // The link's target, "missing", resolves inside the app folder and does not exist, so the
        // link dangles.
        QTest::newRow("link to nothing") << Arrange(
            [](const QString &record, const QString &) { QVERIFY(QFile::link(u"missing"_s, record)); });
    }
    void theRecordReplacesWhateverIsInItsPlace()
    {
        QFETCH(std::function<void(const QString &, const QString &)>, arrange);
        // Each row takes a fresh directory, so nothing from an earlier row stands at the record's
        // path.
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/app"_s;
        const QString record = folder + u"/keychain-backend"_s;
        const QString usersFile = dir.path() + u"/notes.txt"_s;
        QVERIFY(QDir().mkpath(folder));
        QFile users(usersFile);
        // The user's file lies outside the app folder, and its content is checked unchanged at the
        // end.
        QVERIFY(users.open(QIODevice::WriteOnly) && users.write("the user's own") > 0);
        users.close();
        arrange(record, usersFile);

        std::unique_ptr<Keychain> keychain = createKeychain(folder);
        // The record is written on the first add, which must end even with a FIFO in its place.
        QCOMPARE(keychain->add(u"s"_s, u"a"_s, "k").outcome, Outcome::Ok);
        const QFileInfo made(record);
        // isFile follows links, so isSymLink is also needed to show the link itself was replaced.
        QVERIFY(made.isFile() && !made.isSymLink());
        QCOMPARE(modeOf(record), mode_t(0600));
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("key-file"));
        // Reopens the user's file to show that a link to it was never written through.
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), QByteArray("the user's own"));
    }
};

// Runs with only a QCoreApplication, whose event loop QTRY_COMPARE spins for the worker's answers.
QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
