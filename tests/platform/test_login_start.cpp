// Starting at login through the autostart entries of a scratch home, with a scratch folder
// in the place of /etc/xdg.

#include "platform/xdg/key_file.h"
#include "platform/xdg/xdg_login_start.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace zaz;

namespace {

const QByteArray packaged = "[Desktop Entry]\nType=Application\nName=zaz Assistant\nExec=zaz\nTryExec=zaz\n";
const QByteArray withAction = packaged + "\n[Desktop Action quiet]\nName=Quiet\nExec=zaz --quiet\n";
const QString program = u"/opt/zaz/bin/zaz"_s;

} // namespace

class TestLoginStart : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    // Made afresh in each init with an empty autostart folder, and deleted in cleanup, so no row
    // sees another row's entries.
    std::unique_ptr<QTemporaryDir> m_system;
    QByteArray m_oldConfigDirs;

    // The user's entry that every check reads back; its file name is the one loginStart hands to
    // XdgLoginStart.
    QString userEntry() const { return m_home->path() + u"/.config/autostart/app.zaz.assistant.desktop"_s; }
    XdgLoginStart loginStart() const { return XdgLoginStart(u"app.zaz.assistant.desktop"_s, program); }
    // Keys of the Desktop Entry group only; a missing file or group gives an empty hash, so
    // value() then returns an empty string.
    QHash<QString, QString> userKeys() const { return parseKeyFile(readAll(userEntry())).value(u"Desktop Entry"_s); }

private slots:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_system = std::make_unique<QTemporaryDir>();
        m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
        // The list starts with a relative entry, which the XDG Base Directory spec says to ignore;
        // the scratch folder follows it, so lookup must get past the first entry to find the
        // system's file.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(u"relative:"_s + m_system->path()));
    }
    void cleanup()
    {
        qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
        m_system.reset();
        m_home.reset();
    }

    // Off writes the user's entry hidden, keeping what it says; on removes it where the
    // system's entry starts the program, and otherwise writes one that starts this program.
    void offAndOnAgain_data()
    {
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("user");
        // Whether the program starts at login before anything is written; name is the Name that
        // the hidden user entry must keep.
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("name");

        QTest::newRow("the package's entry") << packaged << QByteArray() << true << u"zaz Assistant"_s;
        // Either marker in the user's copy of the package entry counts as off: Hidden=true here,
        // GNOME's own key in the next row.
        QTest::newRow("hidden by hand") << packaged << packaged + "Hidden=true\n" << false << u"zaz Assistant"_s;
        QTest::newRow("GNOME's switch off") << packaged << packaged + "X-GNOME-Autostart-enabled=false\n"
                                            << false << u"zaz Assistant"_s;
        // The action group comes after the main one, so Hidden must go into the Desktop Entry
        // group and not simply at the end of the file.
        QTest::newRow("an action group last") << withAction << QByteArray() << true << u"zaz Assistant"_s;
        QTest::newRow("no system entry") << QByteArray() << QByteArray() << false << u"zaz Assistant"_s;
        QTest::newRow("the user's own entry")
            << QByteArray() << QByteArray("[Desktop Entry]\nName=Mine\nExec=zaz\n") << true << u"Mine"_s;
        // A user entry with no groups still stands in for the system's, so nothing starts;
        // switching off then writes an entry whose Name comes from the system's.
        QTest::newRow("an unreadable user entry")
            << packaged << QByteArray("no groups at all") << false << u"zaz Assistant"_s;
    }
    void offAndOnAgain()
    {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, user);
        QFETCH(bool, before);
        QFETCH(QString, name);
        if (!system.isEmpty())
            QVERIFY(writeAll(m_system->path() + u"/autostart/app.zaz.assistant.desktop"_s, system));
        if (!user.isEmpty())
            QVERIFY(writeAll(userEntry(), user));
        XdgLoginStart start = loginStart();
        QCOMPARE(start.enabled(), before);

        QString error;
        QVERIFY2(start.setEnabled(false, &error), qPrintable(error));
        QCOMPARE(start.enabled(), false);
        QCOMPARE(userKeys().value(u"Hidden"_s), u"true"_s);
        QCOMPARE(userKeys().value(u"Name"_s), name);
        // Only the entry's own group says it is hidden.
        QCOMPARE(parseKeyFile(readAll(userEntry())).value(u"Desktop Action quiet"_s).value(u"Hidden"_s), QString());

        QVERIFY2(start.setEnabled(true, &error), qPrintable(error));
        QCOMPARE(start.enabled(), true);
        // Keyed on the system entry alone: in the user's-own-entry row the file is kept and now
        // reads Hidden=false.
        if (system.isEmpty()) {
            QCOMPARE(userKeys().value(u"Hidden"_s), u"false"_s);
            QVERIFY(!userKeys().value(u"Exec"_s).isEmpty());
        } else {
            QVERIFY(!QFile::exists(userEntry()));
        }
        // A new start (the settings window after a restart) reads the same.
        QCOMPARE(loginStart().enabled(), true);
    }

    // With no entry anywhere, switching on writes one from scratch; the program path needs no
    // quoting (compare the plain row below), so Exec equals it exactly.
    void madeEntryStartsThisProgram()
    {
        XdgLoginStart start = loginStart();
        QVERIFY(start.setEnabled(true));
        QCOMPARE(userKeys().value(u"Exec"_s), program);
        QCOMPARE(userKeys().value(u"Type"_s), u"Application"_s);
    }

    // An entry that is a link (kept by a dotfile manager, say) is read through, but
    // replaced by a file of our own when written: the file it led to stays as it was.
    void aLinkedEntryIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<QByteArray>("system");
        QTest::newRow("the package's entry") << packaged;
        QTest::newRow("no system entry") << QByteArray();
    }
    void aLinkedEntryIsReplacedNotWrittenThrough()
    {
        QFETCH(QByteArray, system);
        if (!system.isEmpty())
            QVERIFY(writeAll(m_system->path() + u"/autostart/app.zaz.assistant.desktop"_s, system));
        const QString target = m_home->path() + u"/dotfiles/zaz.desktop"_s;
        const QByteArray linked = "[Desktop Entry]\nName=Mine\nExec=zaz\n";
        QVERIFY(writeAll(target, linked));
        QVERIFY(QDir().mkpath(QFileInfo(userEntry()).path()));
        // QFile::link makes the user's entry a symlink to target; the enabled() check below reads
        // Name=Mine through it.
        QVERIFY(QFile::link(target, userEntry()));
        XdgLoginStart start = loginStart();
        QVERIFY(start.enabled());

        QVERIFY(start.setEnabled(false));
        QCOMPARE(readAll(target), linked);
        QVERIFY(!QFileInfo(userEntry()).isSymLink());
        QCOMPARE(userKeys().value(u"Hidden"_s), u"true"_s);
        QCOMPARE(userKeys().value(u"Name"_s), u"Mine"_s);
        QVERIFY(!start.enabled());

        // Linked again so that switching on also starts from a link; target must still hold its
        // original bytes afterwards.
        QVERIFY(QFile::remove(userEntry()));
        QVERIFY(QFile::link(target, userEntry()));
        QVERIFY(start.setEnabled(true));
        QCOMPARE(readAll(target), linked);
        QVERIFY(start.enabled());
    }

    // A pipe in the entry's place is not waited on.
    void aPipeIsNotAnEntry()
    {
        QVERIFY(QDir().mkpath(QFileInfo(userEntry()).path()));
        // A FIFO with no writer: an ordinary open for reading would block here, so enabled() must
        // return at all and count it as no entry.
        QCOMPARE(::mkfifo(QFile::encodeName(userEntry()).constData(), 0600), 0);
        QCOMPARE(loginStart().enabled(), false);
    }

    void execArgumentsAreQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("argument");
        QTest::newRow("plain") << u"/usr/bin/zaz"_s << u"/usr/bin/zaz"_s;
        // Each expected value is the C++ literal of what goes into Exec: a space only asks for
        // double quotes, while %% keeps a literal percent from reading as a field code.
        QTest::newRow("a space") << u"/home/a b/zaz"_s << u"\"/home/a b/zaz\""_s;
        QTest::newRow("a field code") << u"/x/100%/zaz"_s << u"/x/100%%/zaz"_s;
        // Inside quotes a quote, backslash or dollar gets a backslash, and the value's own
        // escaping then doubles every backslash: a quote becomes two backslashes and a quote, one
        // backslash becomes four.
        QTest::newRow("a quote") << u"/a\"b"_s << u"\"/a\\\\\"b\""_s;
        QTest::newRow("a backslash") << u"/a\\b"_s << u"\"/a\\\\\\\\b\""_s;
        QTest::newRow("a dollar") << u"/a$b"_s << u"\"/a\\\\$b\""_s;
    }
    void execArgumentsAreQuotedWhereNeeded()
    {
        QFETCH(QString, path);
        QFETCH(QString, argument);
        // execArgument is static, so these rows need no XdgLoginStart or environment.
        QCOMPARE(XdgLoginStart::execArgument(path), argument);
    }
};

QTEST_GUILESS_MAIN(TestLoginStart)
#include "test_login_start.moc"
