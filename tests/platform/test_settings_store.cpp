#include "platform/settings/qsettings/system_settings_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utility>

using namespace zaz;

namespace {
mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void readsBooleansOfAnyStoredForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << true << true;
        QTest::newRow("true") << QVariant(true) << false << true;
        QTest::newRow("false") << QVariant(false) << true << false;
        QTest::newRow("text TRUE") << QVariant("TRUE") << false << true;
        QTest::newRow("text no") << QVariant("no") << true << false;
        QTest::newRow("text 1") << QVariant("1") << false << true;
        QTest::newRow("other text") << QVariant("sometimes") << true << true;
        QTest::newRow("number") << QVariant(5) << false << true;
        QTest::newRow("zero") << QVariant(0) << true << false;
        QTest::newRow("list") << QVariant(QStringList{"true"}) << false << false;
    }
    void readsBooleansOfAnyStoredForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        // Through a file, as the values come back on Linux: written types turn into text.
        const auto storeAt = [&] { return SystemSettingsStore(dir.filePath("s.conf")); };
        SystemSettingsStore settings = storeAt();
        if (stored.isValid())
            settings.setValue("key", stored);
        const SystemSettingsStore reread = storeAt();
        QCOMPARE(reread.readBool("key", fallback), expected);
        QCOMPARE(settings.readBool("key", fallback), expected);
    }

    // Written through at once: a second store on the same file, as in a second instance
    // of the program, reads the value without waiting for the first to close.
    void valuesReachTheFileAtOnce()
    {
        QTemporaryDir dir;
        SystemSettingsStore first(dir.filePath("s.conf"));
        first.setValue("companionLastGreetingDay", "2026-03-05");
        const SystemSettingsStore second(dir.filePath("s.conf"));
        QCOMPARE(second.readString("companionLastGreetingDay"), QString("2026-03-05"));
    }

    // Whatever the umask, the folders made for the file and the file are the user's alone.
    void theFileAndItsFoldersArePrivate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("config/zaz/s.conf");
        const mode_t oldMask = ::umask(0);
        SystemSettingsStore(file).setValue("key", 1);
        ::umask(oldMask);
        for (const auto &[path, mode] :
            {std::pair{dir.filePath("config"), 0700}, {dir.filePath("config/zaz"), 0700}, {file, 0600}})
            QCOMPARE(modeOf(path), mode_t(mode));
    }

    // A link in the file's place, as dotfile managers make, is written through; the file
    // it leads to is kept private.
    void aLinkedFileIsWrittenThroughAndKeptPrivate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("config/s.conf");
        const QString target = dir.filePath("dotfiles/s.conf");
        QVERIFY(QDir().mkpath(dir.filePath("config")) && QDir().mkpath(dir.filePath("dotfiles")));
        QFile made(target);
        QVERIFY(made.open(QIODevice::WriteOnly) && made.write("[General]\nkept=1\n") > 0);
        made.close();
        QVERIFY(made.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::link(target, file));

        SystemSettingsStore(file).setValue("key", "value");
        QVERIFY(QFileInfo(file).isSymLink());
        const SystemSettingsStore reread(target);
        QCOMPARE(reread.readString("key"), QString("value"));
        QCOMPARE(reread.readString("kept"), QString("1"));
        QCOMPARE(modeOf(target), mode_t(0600));
    }

    // Values that did not reach the file are told apart, so that nothing relies on them
    // for the next start.
    void valuesThatCannotBeKeptAreSaid_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a file") << QString() << true;
        QTest::newRow("a link into a folder that is not there") << QString("link") << false;
        QTest::newRow("a folder in the file's place") << QString("folder") << false;
    }
    void valuesThatCannotBeKeptAreSaid()
    {
        QFETCH(QString, place);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString file = dir.filePath("s.conf");
        if (place == "link")
            QVERIFY(QFile::link(dir.filePath("unmounted/s.conf"), file));
        else if (place == "folder")
            QVERIFY(QDir().mkpath(file));
        SystemSettingsStore settings(file);
        settings.setValue("key", "value");
        QCOMPARE(settings.readString("key"), QString("value"));
        QCOMPARE(settings.keepsValues(), kept);
    }

    // A FIFO in the file's place would stall the first read and every write: it is left
    // alone, and the values last as long as the store.
    void aFifoInTheFilesPlaceIsNeverOpened()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("s.conf");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        SystemSettingsStore settings(file);
        QVERIFY(!settings.value("key").isValid());
        settings.setValue("key", "value");
        QCOMPARE(settings.readString("key"), QString("value"));
        QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
