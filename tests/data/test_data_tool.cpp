/*
 * Runs the zaz-data command-line tool as a separate process inside a scratch home folder and
 * checks import, export and the refusals around them. QtTest calls init() before each slot, so
 * every slot starts with a fresh TemporaryHome. tool() runs the executable either with no
 * reachable session bus, so the key falls back to a key file, or under the keyring wrapper with an
 * unlocked or locked keyring. Tests check exit codes, stderr messages, and the stored file's bytes
 * before and after a refused command. Exported output is compared with canonical(), the
 * decode-then-encode form of the input.
 */
#include "data/secure_store.h"
#include "data/stored_data.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/temporary_home.h"

#include <QtTest>

#include <unistd.h>

using namespace zaz;

using namespace Qt::StringLiterals;

namespace {

// None runs the tool directly with no usable session bus. Unlocked and Locked both run it through
// the keyring wrapper, and Locked also passes --locked.
enum class Keyring { None, Unlocked, Locked };

// status stays -1 until a run fills it. err is decoded from UTF-8 so that tests can search it for
// the tool's Japanese messages.
struct ToolRun {
    int status = -1;
    QByteArray out;
    QString err;
};

const QByteArray backup =
    R"({"notes":[{"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"メモ","updated":1.5}],)"
    R"("todos":[{"id":"00000000-0000-0000-0000-00000000000a","text":"t","done":true,"created":-2}],"clipboard":[]})";

} // namespace

class TestDataTool : public QObject {
    Q_OBJECT

    std::unique_ptr<zaz::TemporaryHome> m_home;

    // This is the fixed path under the scratch home where the tool keeps its sealed data; tests
    // read it to prove a command did or did not rewrite it.
    QString dataFile() const { return m_home->path() + u"/.local/share/app.zaz.assistant/personal-data.bin"_s; }
    // This folder holds the keychain-backend marker and, without a keychain, the keys folder.
    QString configFolder() const { return m_home->path() + u"/.config/app.zaz.assistant"_s; }

    QString writeBackup(const QByteArray &json)
    {
        // Every call writes the same path, so a second call overwrites the first. The racing test
        // renames one file away to keep both.
        const QString path = m_home->path() + u"/backup.json"_s;
        zaz::writeAll(path, json);
        return path;
    }

    // Runs zaz-data in the scratch home: with no session bus at all (so the key lives in
    // a key file), or on a private bus with a real keyring, unlocked or locked.
    ToolRun tool(const QStringList &args, Keyring keyring = Keyring::None, const QString &standardOutput = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every run starts with the session bus pointed at a socket that does not exist. In the
        // None case, this is what leaves the tool without a keychain.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        zaz::ProcessRun run;
        if (keyring == Keyring::None) {
            run = zaz::runProcess(QStringLiteral(ZAZ_DATA_TOOL), args, env, standardOutput);
        } else {
            // The wrapper gets the scratch home and then the tool path, and the tool's own
            // arguments are appended after them. --locked is prepended so that it comes first.
            QStringList wrapped{u"--home"_s, m_home->path(), QStringLiteral(ZAZ_DATA_TOOL)};
            if (keyring == Keyring::Locked)
                wrapped.prepend(u"--locked"_s);
            run = zaz::runProcess(QStringLiteral(ZAZ_WITH_KEYRING), wrapped + args, env, standardOutput);
        }
        // The exit code becomes status; stdout stays as raw bytes so it can be compared with JSON
        // byte for byte.
        return {run.exitCode, run.out, QString::fromUtf8(run.err)};
    }

    // Both optionals are dereferenced, so the input must be a valid backup. The trailing newline
    // matches how the tool ends its export.
    QByteArray canonical(const QByteArray &json) { return *encodeStoredData(*decodeStoredData(json)) + '\n'; }

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous home. The racing test also calls this itself
        // so that each round is a first use.
        m_home = std::make_unique<zaz::TemporaryHome>();
        QVERIFY(m_home->isValid());
    }

    void keyInTheSystemKeychainSurvivesALockedKeyring()
    {
        if (QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty())
            QSKIP("needs dbus-run-session and gnome-keyring-daemon");
        const QString path = writeBackup(backup);
        const ToolRun imported = tool({u"import"_s, path}, Keyring::Unlocked);
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        // After an unlocked import, the marker says "system" and no keys folder exists: the key
        // went to the keyring, not to a file.
        QCOMPARE(readAll(configFolder() + u"/keychain-backend"_s), QByteArray("system"));
        QVERIFY(!QDir(configFolder() + u"/keys"_s).exists());

        // A second process, on a new session, reads the data back through the keyring.
        const ToolRun exported = tool({u"export"_s}, Keyring::Unlocked);
        QCOMPARE(exported.status, 0);
        QCOMPARE(exported.out, canonical(backup));

        // Locked, the keyring answers "not found" for the key: nothing may replace it.
        const QByteArray sealed = readAll(dataFile());
        const ToolRun lockedExport = tool({u"export"_s}, Keyring::Locked);
        QCOMPARE(lockedExport.status, 1);
        QVERIFY2(lockedExport.err.contains(u"キーチェーンがロックされています。"_s), qPrintable(lockedExport.err));
        const ToolRun lockedImport =
            tool({u"import"_s, writeBackup(R"({"notes":[],"todos":[],"clipboard":[]})")}, Keyring::Locked);
        QCOMPARE(lockedImport.status, 1);
        QCOMPARE(readAll(dataFile()), sealed);
        // While locked, no fallback key file may be created either.
        QVERIFY(!QDir(configFolder() + u"/keys"_s).exists());

        // A final unlocked export proves that the key survived both locked runs.
        const ToolRun unlockedAgain = tool({u"export"_s}, Keyring::Unlocked);
        QCOMPARE(unlockedAgain.status, 0);
        QCOMPARE(unlockedAgain.out, canonical(backup));
    }

    void withoutAKeychainTheKeyIsAUserOnlyFile()
    {
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        const QStringList keys = QDir(configFolder() + u"/keys"_s).entryList(QDir::Files);
        QCOMPARE(keys.size(), 1);
        // Only the owner may read or write the key file.
        QCOMPARE(QFile::permissions(configFolder() + u"/keys/"_s + keys.first()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Hidden files are listed too, so this proves the data folder holds just the data file and
        // its lock file, with nothing left behind.
        QCOMPARE(QFileInfo(dataFile()).dir().entryList(QDir::Files | QDir::Hidden),
            (QStringList{u"personal-data.bin"_s, u"personal-data.lock"_s}));
        QCOMPARE(tool({u"export"_s}).out, canonical(backup));
    }

    void exportWithoutDataGivesEmptyLists()
    {
        const ToolRun run = tool({u"export"_s});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
            QByteArray(R"({"clipboard":[],"notes":[],"todos":[]})"
                       "\n"));
        QVERIFY(!QFile::exists(dataFile())); // exporting writes nothing
    }

    void refusesAndLeavesTheDataFileAlone_data()
    {
        QTest::addColumn<QByteArray>("newBackup");
        QTest::addColumn<bool>("damageStoredFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup missing a list")
            << QByteArray(R"({"notes":[],"todos":[]})") << false << u"not a valid backup"_s;
        QTest::newRow("backup not JSON") << QByteArray("notes: []") << false << u"not a valid backup"_s;
        QTest::newRow("stored file damaged") << backup << true << u"保存データを復号できません。"_s;
    }
    void refusesAndLeavesTheDataFileAlone()
    {
        QFETCH(QByteArray, newBackup);
        QFETCH(bool, damageStoredFile);
        QFETCH(QString, message);
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        QByteArray stored = readAll(dataFile());
        if (damageStoredFile) {
            // This flips the lowest bit of the middle byte: for a 100-byte file, byte 50. The
            // stored copy is then written back over the data file.
            stored[stored.size() / 2] = char(stored[stored.size() / 2] ^ 1);
            QFile file(dataFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(stored);
        }
        const ToolRun run = tool({u"import"_s, writeBackup(newBackup)});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // When the file was damaged, stored holds the damaged bytes, so this proves the refused
        // import did not rewrite it.
        QCOMPARE(readAll(dataFile()), stored);
        if (damageStoredFile) {
            // Export of a damaged store must also fail, with nothing on stdout.
            const ToolRun exported = tool({u"export"_s});
            QCOMPARE(exported.status, 1);
            QVERIFY(exported.out.isEmpty());
        }
    }

    // Two imports started together on a first use, with the system keychain: one makes
    // the key and the file, the other is refused (or waits its turn), and the data opens.
    void racingImportsLeaveReadableData()
    {
        if (QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty())
            QSKIP("needs dbus-run-session and gnome-keyring-daemon");
        const QByteArray other = R"({"notes":[],"todos":[],"clipboard":[]})";
        // $1 is the tool, $2 and $3 are the two backups, and $4 and $5 are the error files. Both
        // imports run in the background; the script prints each exit status on its own line and
        // then the export output.
        const QString racing = uR"(
            "$1" import "$2" 2>"$4" & a=$!
            "$1" import "$3" 2>"$5" & b=$!
            wait $a; echo $?; wait $b; echo $?
            "$1" export)"_s;
        // The outcome of the race can differ from run to run, so it is tried ten times.
        for (int round = 0; round < 10; ++round) {
            init();
            const QString second = m_home->path() + u"/other.json"_s;
            // writeBackup reuses one path, so the second backup is moved aside before the first is
            // written.
            QVERIFY(QFile::rename(writeBackup(other), second));
            const QString first = writeBackup(backup);
            const QString errors[] = {m_home->path() + u"/a.err"_s, m_home->path() + u"/b.err"_s};
            QProcess process;
            process.start(QStringLiteral(ZAZ_WITH_KEYRING),
                {u"--home"_s, m_home->path(), u"sh"_s, u"-c"_s, racing, u"sh"_s, QStringLiteral(ZAZ_DATA_TOOL), first,
                    second, errors[0], errors[1]});
            QVERIFY(process.waitForFinished(60'000));
            const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
            // There must be two status lines and the single-line export.
            QVERIFY2(lines.size() >= 3, qPrintable(QString::number(round)));
            const bool imported[] = {lines[0] == "0", lines[1] == "0"};
            QVERIFY(imported[0] || imported[1]);
            for (int i = 0; i < 2; ++i) {
                if (!imported[i])
                    QVERIFY2(readAll(errors[i]).contains("another import"), readAll(errors[i]).constData());
            }
            // The file opens, and holds what an import that reported success wrote.
            const QByteArray exported = lines[2] + '\n';
            // If both imports succeeded, either may have written last, so the export may match
            // either one that reported 0.
            QVERIFY2((imported[0] && exported == canonical(backup)) || (imported[1] && exported == canonical(other)),
                qPrintable(u"round %1: %2"_s.arg(round).arg(QString::fromUtf8(exported))));
        }
    }

    void importIsRefusedWhileTheProgramRuns()
    {
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        const QByteArray stored = readAll(dataFile());
        {
            // The program: a store that may write, holding the writer lock while it lives.
            SecureStore program(std::make_unique<DummyKeychain>(), dataFile());
            program.load();
            const ToolRun refused = tool({u"import"_s, writeBackup(R"({"notes":[],"todos":[],"clipboard":[]})")});
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains(u"quit zaz first"_s), qPrintable(refused.err));
            QCOMPARE(readAll(dataFile()), stored);
            const ToolRun exported = tool({u"export"_s}); // a backup needs no lock
            QCOMPARE(exported.status, 0);
            QCOMPARE(exported.out, canonical(backup));
        }
        // Leaving the scope destroys the store, and with it the lock, so import works again.
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
    }

    // A backup of data that cannot be looked at is a failure, never an empty backup.
    void exportFailsWhenTheFileCannotBeReached_data()
    {
        QTest::addColumn<QString>("arrange");
        // Each arrangement runs in .local/share: a link pointing at itself, a FIFO in place of the
        // data file, or a folder with mode 000.
        QTest::newRow("data folder is a link loop") << u"ln -s app.zaz.assistant app.zaz.assistant"_s;
        QTest::newRow("data file is a FIFO")
            << u"mkdir -m 700 app.zaz.assistant && mkfifo app.zaz.assistant/personal-data.bin"_s;
        QTest::newRow("data folder unreadable (not as root)") << u"mkdir -m 000 app.zaz.assistant"_s;
    }
    void exportFailsWhenTheFileCannotBeReached()
    {
        QFETCH(QString, arrange);
        // Only the mode-000 row depends on permissions, so only that row is skipped for root.
        if (::geteuid() == 0 && arrange.contains(u"000"))
            QSKIP("root reads every folder");
        const QString share = m_home->path() + u"/.local/share"_s;
        QVERIFY(QDir().mkpath(share));
        QProcess shell;
        shell.setWorkingDirectory(share);
        shell.start(u"sh"_s, {u"-c"_s, arrange});
        QVERIFY(shell.waitForFinished() && shell.exitCode() == 0);
        const ToolRun run = tool({u"export"_s});
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        // All three arrangements must report the same failure message.
        QVERIFY2(run.err.contains(u"保存データを復号できません。"_s), qPrintable(run.err));
    }

    void exportSaysWhenItCannotWrite()
    {
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        // Writing to /dev/full fails with ENOSPC, and the tool's message must include the system
        // text for that error.
        const ToolRun run = tool({u"export"_s}, Keyring::None, u"/dev/full"_s);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(qt_error_string(ENOSPC)), qPrintable(run.err));
    }

    // An endless or huge input is refused with a message, not read until memory runs out.
    void importRefusesInputsLargerThanTheStore_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("endless device") << u"/dev/zero"_s;
        // "HUGE" is a marker that the test slot replaces with a real file path.
        QTest::newRow("100 GB sparse file") << u"HUGE"_s;
    }
    void importRefusesInputsLargerThanTheStore()
    {
        QFETCH(QString, input);
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        const QByteArray stored = readAll(dataFile());
        if (input == u"HUGE") {
            input = m_home->path() + u"/huge.json"_s;
            QFile huge(input);
            // 100 << 30 is 107374182400 bytes. resize sets the length without writing the bytes.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(100) << 30));
        }
        const ToolRun run = tool({u"import"_s, input});
        QCOMPARE(run.status, 1);
        // The refusal must name the size limit, and the stored data must be left as it was.
        QVERIFY2(run.err.contains(u"larger than"_s), qPrintable(run.err));
        QCOMPARE(readAll(dataFile()), stored);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Usage errors exit with 2, while a missing input file exits with 1.
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"dump"_s} << 2;
        QTest::newRow("import without a file") << QStringList{u"import"_s} << 2;
        QTest::newRow("import of a missing file") << QStringList{u"import"_s, u"/nonexistent/backup.json"_s} << 1;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QCOMPARE(tool(args).status, status);
        // No failed invocation creates the data file.
        QVERIFY(!QFile::exists(dataFile()));
    }
};

QTEST_GUILESS_MAIN(TestDataTool)
#include "test_data_tool.moc"
