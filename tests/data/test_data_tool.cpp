#include "data/stored_data.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/temporary_home.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using zaz::readAll;

namespace {

enum class Keyring { None, Unlocked, Locked };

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

    QString dataFile() const { return m_home->path() + u"/.local/share/app.zaz.assistant/personal-data.bin"_s; }
    QString configFolder() const { return m_home->path() + u"/.config/app.zaz.assistant"_s; }

    QString writeBackup(const QByteArray &json)
    {
        const QString path = m_home->path() + u"/backup.json"_s;
        zaz::writeAll(path, json);
        return path;
    }

    // Runs zaz-data in the scratch home: with no session bus at all (so the key lives in
    // a key file), or on a private bus with a real keyring, unlocked or locked.
    ToolRun tool(const QStringList &args, Keyring keyring = Keyring::None)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        zaz::ProcessRun run;
        if (keyring == Keyring::None) {
            run = zaz::runProcess(QStringLiteral(ZAZ_DATA_TOOL), args, env);
        } else {
            QStringList wrapped{u"--home"_s, m_home->path(), QStringLiteral(ZAZ_DATA_TOOL)};
            if (keyring == Keyring::Locked)
                wrapped.prepend(u"--locked"_s);
            run = zaz::runProcess(QStringLiteral(ZAZ_WITH_KEYRING), wrapped + args, env);
        }
        return {run.exitCode, run.out, QString::fromUtf8(run.err)};
    }

    QByteArray canonical(const QByteArray &json) { return *encodeStoredData(*decodeStoredData(json)) + '\n'; }

private slots:
    void init()
    {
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
        QVERIFY2(lockedExport.err.contains(u"保存データの暗号鍵がキーチェーンにありません。"_s),
            qPrintable(lockedExport.err));
        const ToolRun lockedImport =
            tool({u"import"_s, writeBackup(R"({"notes":[],"todos":[],"clipboard":[]})")}, Keyring::Locked);
        QCOMPARE(lockedImport.status, 1);
        QCOMPARE(readAll(dataFile()), sealed);
        QVERIFY(!QDir(configFolder() + u"/keys"_s).exists());

        const ToolRun unlockedAgain = tool({u"export"_s}, Keyring::Unlocked);
        QCOMPARE(unlockedAgain.status, 0);
        QCOMPARE(unlockedAgain.out, canonical(backup));
    }

    void withoutAKeychainTheKeyIsAUserOnlyFile()
    {
        QCOMPARE(tool({u"import"_s, writeBackup(backup)}).status, 0);
        const QStringList keys = QDir(configFolder() + u"/keys"_s).entryList(QDir::Files);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(QFile::permissions(configFolder() + u"/keys/"_s + keys.first()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(
            QFileInfo(dataFile()).dir().entryList(QDir::Files | QDir::Hidden), QStringList{u"personal-data.bin"_s});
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
            stored[stored.size() / 2] = char(stored[stored.size() / 2] ^ 1);
            QFile file(dataFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(stored);
        }
        const ToolRun run = tool({u"import"_s, writeBackup(newBackup)});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readAll(dataFile()), stored);
        if (damageStoredFile) {
            const ToolRun exported = tool({u"export"_s});
            QCOMPARE(exported.status, 1);
            QVERIFY(exported.out.isEmpty());
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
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
        QVERIFY(!QFile::exists(dataFile()));
    }
};

QTEST_GUILESS_MAIN(TestDataTool)
#include "test_data_tool.moc"
