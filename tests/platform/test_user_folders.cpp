/*
 * Checks the user-folder helpers against controlled environments. Each case sets HOME and the XDG
 * variables through a scoped Environment, calls a helper and compares its answer with paths built
 * from the row data or from the user database. Environment puts every variable back when it goes
 * out of scope, so rows do not leak settings into each other. The folder-creation test sets the
 * umask to 0 and reads the permission bits back with modeOf, so the expected 0700 cannot come from
 * the umask.
 */
#include "platform/user_folders.h"

#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the home folder recorded for the real user id, which the rows without a usable HOME
// expect; returns an empty string when there is no entry, and followsTheXdgRules then skips.
QString homeInUserDatabase()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry ? QFile::decodeName(entry->pw_dir) : QString();
}

// Sets or, for a null value, unsets each variable; the old values come back at the end.
class Environment {
public:
    // Records each variable's value before changing it; a variable that was not set is recorded as
    // a null QByteArray, which the destructor reads as "unset it again".
    explicit Environment(const QHash<QByteArray, QByteArray> &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it) {
            m_old.insert(it.key(), qEnvironmentVariableIsSet(it.key()) ? qgetenv(it.key()) : QByteArray());
            // A null value means unset, so a row with QByteArray() removes the variable while
            // QByteArray("") sets it to empty, as the "empty XDG paths ignored" row needs.
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        }
    }
    ~Environment()
    {
        for (auto it = m_old.begin(); it != m_old.end(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        }
    }

private:
    // Values held before construction, keyed by variable name; null marks a variable that was not
    // set.
    QHash<QByteArray, QByteArray> m_old;
};

// Keeps only the permission bits; a path stat cannot read leaves the zeroed struct, giving 0,
// which fails any 0700 comparison.
mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

class TestUserFolders : public QObject {
    Q_OBJECT
private slots:
    // By the XDG rules only absolute paths count; without a usable HOME the home folder
    // is the user database's, never "/" or the working folder.
    void followsTheXdgRules_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("expectedHome");
        QTest::addColumn<QString>("expectedData");
        QTest::addColumn<QString>("expectedConfig");
        // Looked up once while the rows are built; with a database home of /home/x the fallback
        // rows expect /home/x, /home/x/.local/share and /home/x/.config.
        const QString db = homeInUserDatabase();
        QTest::newRow("defaults under HOME") << QByteArray("/home/u") << QByteArray() << QByteArray() << u"/home/u"_s
                                             << u"/home/u/.local/share"_s << u"/home/u/.config"_s;
        // A trailing slash is dropped: "/c/" is expected back as "/c".
        QTest::newRow("absolute XDG paths")
            << QByteArray("/home/u") << QByteArray("/d") << QByteArray("/c/") << u"/home/u"_s << u"/d"_s << u"/c"_s;
        QTest::newRow("relative XDG paths ignored")
            << QByteArray("/home/u") << QByteArray("data") << QByteArray("./c") << u"/home/u"_s
            << u"/home/u/.local/share"_s << u"/home/u/.config"_s;
        QTest::newRow("empty XDG paths ignored") << QByteArray("/home/u") << QByteArray("") << QByteArray("")
                                                 << u"/home/u"_s << u"/home/u/.local/share"_s << u"/home/u/.config"_s;
        QTest::newRow("HOME unset") << QByteArray() << QByteArray() << QByteArray() << db << db + u"/.local/share"_s
                                    << db + u"/.config"_s;
        QTest::newRow("HOME relative") << QByteArray("home") << QByteArray() << QByteArray() << db
                                       << db + u"/.local/share"_s << db + u"/.config"_s;
    }
    void followsTheXdgRules()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expectedHome);
        QFETCH(QString, expectedData);
        QFETCH(QString, expectedConfig);
        // Only the fallback rows can reach this, since the others expect /home/u.
        if (expectedHome.isEmpty() || expectedHome == u"/")
            QSKIP("the user database gives this user no home folder");
        Environment environment({{"HOME", home}, {"XDG_DATA_HOME", dataHome}, {"XDG_CONFIG_HOME", configHome}});
        QCOMPARE(zaz::homeFolder(), expectedHome);
        QCOMPARE(zaz::dataHome(), expectedData);
        QCOMPARE(zaz::configHome(), expectedConfig);
    }

    void runtimeFolderOnlyWhenAbsolute()
    {
        {
            // The inner scope ends the first Environment before the second starts, so the second
            // records the untouched value and the variable is restored at the end.
            Environment environment({{"XDG_RUNTIME_DIR", "/run/user/7"}});
            QCOMPARE(zaz::runtimeFolder(), u"/run/user/7"_s);
        }
        Environment environment({{"XDG_RUNTIME_DIR", "run"}});
        QCOMPARE(zaz::runtimeFolder(), std::nullopt);
    }

    void makesPrivateFoldersWhateverTheUmask()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"open"_s));
        QVERIFY(QFile::setPermissions(dir.filePath(u"open"_s), QFileDevice::Permissions(0x7777)));
        // With umask 0 a folder made with mode 0777 would stay 0777, so 0700 proves the helper
        // sets the mode itself; the old mask is restored before any check can return early.
        const mode_t oldMask = ::umask(0);
        const bool made = zaz::makePrivateFolders(dir.filePath(u"open/a/b"_s));
        ::umask(oldMask);
        QVERIFY(made);
        QCOMPARE(modeOf(dir.filePath(u"open/a"_s)), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath(u"open/a/b"_s)), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath(u"open"_s)), mode_t(0777)); // existing folders as they were

        QFile file(dir.filePath(u"file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString error;
        // A regular file in the middle of the path makes creation fail, and error holds the
        // ENOTDIR message.
        QVERIFY(!zaz::makePrivateFolders(dir.filePath(u"file/sub"_s), &error));
        QCOMPARE(error, qt_error_string(ENOTDIR));
        QVERIFY(!zaz::makePrivateFolders(dir.filePath(u"file"_s), &error));
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "test_user_folders.moc"
