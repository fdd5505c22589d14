/*
 * Checks what the program tells the desktop and the user about itself: the names and icon set at
 * start, the settings file's place, the about box, the rule deciding whether a display can be
 * reached, and what each built program prints for --help, --version, unknown options and a missing
 * display. initTestCase sets the names and icon once, before the slots that read them back. The
 * command-line tests start the built programs as child processes with every display variable
 * removed, so each answers as if no graphical session existed.
 */
#include "app/application_names.h"
#include "app/display_platform.h"
#include "base/app_identity.h"
#include "dashboard/about_box.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "tests/support/processes.h"
#include "tests/support/temporary_home.h"
#include "tools/app-icons/app_icon.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using namespace zaz;

namespace {

// The build's version macro: the application version, the about box text and every program's
// --version line are compared against it.
const QString version = QStringLiteral(ZAZ_PROJECT_VERSION);

// As a program started from a terminal with no graphical session sees it.
QProcessEnvironment withoutDisplay()
{
    // Starts from the test's own environment, so everything else still reaches the child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too; an inherited choice such as offscreen would let the child start a
    // platform, and the no-display rows would not hold.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestAppIdentity : public QObject {
    Q_OBJECT
private:
    // Kept for the whole test case, so the settings file written in settingsKeepTheirFile lands
    // under its path.
    TemporaryHome m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both run once before every slot; namesMatchTheDesktopEntry reads back what they set, so
        // they must come first.
        setApplicationNames();
        setApplicationIcon();
    }

    // Taskbars match windows to the menu entry by the desktop file name (Wayland) and the
    // window class, which X takes from the application's name; the build writes the same
    // constants into the entry.
    void namesMatchTheDesktopEntry()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("app.zaz.assistant"));
        QCOMPARE(QCoreApplication::applicationName(), QString::fromLatin1(appWindowClass));
        QCOMPARE(QCoreApplication::applicationVersion(), version);
        // Run from the build folder, where no icon theme holds it: the theme's sizes, each
        // drawn, none scaled from another.
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        // Each size must be listed by the icon itself and come back at exactly that size, so no
        // size is made by scaling another.
        for (const int size : appIconSizes) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
        }
    }

    // The window class changed from "assistant": the settings written before stay in use.
    void settingsKeepTheirFile()
    {
        // Writing a value makes the store create its file; the file is still named assistant.conf
        // rather than after the current application name.
        SystemSettingsStore().setValue("characterSize", "large");
        QVERIFY(QFileInfo::exists(m_home.path() + "/.config/zaz/assistant.conf"));
    }

    void aboutShowsIconNameVersionAndLicence()
    {
        QMessageBox *box = createAboutBox(nullptr);
        QVERIFY(!box->iconPixmap().isNull());
        QVERIFY(box->text().contains(u"zaz Assistant"));
        QVERIFY(box->text().contains(version));
        QVERIFY(box->informativeText().contains(u"マスコット"));
        QVERIFY(box->informativeText().contains(u"All rights reserved"));
        box->show();
        // Label widths mean nothing until the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // The heading is not cut: the box is as wide as its texts.
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        for (const QLabel *label : labels)
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
        box->close();
    }

    // Columns are the platform, DISPLAY, WAYLAND_DISPLAY and the expected answer. An empty
    // platform accepts either server; a named one needs its own, so xcb with only wayland-0 is
    // false. Text after a colon is ignored, and in a semicolon list wayland fails without
    // WAYLAND_DISPLAY but xcb finds :0, so the row is true.
    void displayAvailable_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("available");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("X") << ""
                           << ":0"
                           << "" << true;
        QTest::newRow("Wayland") << ""
                                 << ""
                                 << "wayland-0" << true;
        QTest::newRow("xcb without X") << "xcb"
                                       << ""
                                       << "wayland-0" << false;
        QTest::newRow("wayland without Wayland") << "wayland"
                                                 << ":0"
                                                 << "" << false;
        QTest::newRow("xcb with arguments") << "xcb:nograb"
                                            << ":1"
                                            << "" << true;
        QTest::newRow("first of a list that starts") << "wayland;xcb"
                                                     << ":0"
                                                     << "" << true;
        QTest::newRow("offscreen needs none") << "offscreen"
                                              << ""
                                              << "" << true;
    }
    void displayAvailable()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, available);
        // The function gets all three values as arguments and reads no environment, so each row
        // stands alone.
        QCOMPARE(zaz::displayAvailable(platform, display, waylandDisplay), available);
    }

    // Both are answered before a display or a running instance is needed.
    void everyProgramAnswersHelpAndVersion_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("zaz") << ZAZ_PROGRAM;
        QTest::newRow("zaz-data") << ZAZ_DATA_TOOL;
        QTest::newRow("zaz-render") << ZAZ_RENDER_TOOL;
        QTest::newRow("zaz-companion-preview") << ZAZ_COMPANION_PREVIEW;
    }
    void everyProgramAnswersHelpAndVersion()
    {
        QFETCH(QString, program);
        const QString name = QFileInfo(program).fileName();
        // If either option needed a platform, this run without a display would fail instead of
        // printing.
        const ProcessRun versionRun = runProcess(program, {"--version"}, withoutDisplay());
        QCOMPARE(versionRun.exitCode, 0);
        // Exactly the file name, one space, the version and a newline; nothing more on standard
        // output.
        QCOMPARE(QString::fromUtf8(versionRun.out), name + u' ' + version + u'\n');
        const ProcessRun help = runProcess(program, {"--help"}, withoutDisplay());
        QCOMPARE(help.exitCode, 0);
        // Only the start of the help is fixed; the rest may change, but it must mention --version.
        QVERIFY2(help.out.startsWith("Usage: " + name.toUtf8() + " [options]"), help.out.constData());
        QVERIFY(help.out.contains("--version"));
    }

    // What a user typing a command line sees, without a graphical session: the exit code,
    // and the start of standard output and standard error.
    void commandLines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The shared tail of the message each program prints when no platform can start; each row
        // puts the program's file name in front.
        const QString noDisplay =
            ": no display: set DISPLAY or WAYLAND_DISPLAY, or choose a platform with QT_QPA_PLATFORM\n";
        // An unknown option exits with 2, leaves standard output empty, and writes the complaint
        // and then a usage line to standard error.
        QTest::newRow("zaz --bogus") << ZAZ_PROGRAM << QStringList{"--bogus"} << "C.UTF-8" << 2 << ""
                                     << "zaz: unknown option: --bogus\nUsage: zaz [options]\n";
        QTest::newRow("zaz -x") << ZAZ_PROGRAM << QStringList{"-x"} << "C.UTF-8" << 2 << ""
                                << "zaz: unknown option: -x\nUsage: zaz [options]\n";
        // Qt's own options, -platform, --style and -reverse, are accepted beside the program's, so
        // --help still succeeds with exit code 0.
        QTest::newRow("Qt's options are not unknown")
            << ZAZ_PROGRAM << QStringList{"-platform", "xcb", "--style=fusion", "-reverse", "--help"} << "C.UTF-8" << 0
            << "Usage: zaz [options]\n"
            << "";
        QTest::newRow("unknown beside Qt's")
            << ZAZ_PROGRAM << QStringList{"-platform", "xcb", "--bogus"} << "C.UTF-8" << 2 << ""
            << "zaz: unknown option: --bogus\n";
        // With a Japanese LANG the usage line and the error are translated, while the program name
        // and the option stay as typed.
        QTest::newRow("zaz --help in Japanese")
            << ZAZ_PROGRAM << QStringList{"--help"} << "ja_JP.UTF-8" << 0 << "使い方: zaz [オプション]\n"
            << "";
        QTest::newRow("zaz --bogus in Japanese") << ZAZ_PROGRAM << QStringList{"--bogus"} << "ja_JP.UTF-8" << 2 << ""
                                                 << "zaz: 知らないオプションです: --bogus\n使い方: zaz";
        QTest::newRow("zaz without a display") << ZAZ_PROGRAM << QStringList{} << "C.UTF-8" << 2 << ""
                                               << "zaz" + noDisplay;
        QTest::newRow("companion preview --bogus")
            << ZAZ_COMPANION_PREVIEW << QStringList{"--bogus"} << "C.UTF-8" << 2 << ""
            << "zaz-companion-preview: unknown option: --bogus\nUsage: zaz-companion-preview [options]";
        // Adds a no-display row for each preview tool, named after its file name.
        for (const QString program : {ZAZ_COMPANION_PREVIEW, ZAZ_DASHBOARD_PREVIEW, ZAZ_ROOM_PREVIEW}) {
            const QString name = QFileInfo(program).fileName();
            QTest::addRow("%s without a display", qPrintable(name))
                << program << QStringList{} << "C.UTF-8" << 2 << "" << name + noDisplay;
        }
    }
    void commandLines()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, language);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment environment = withoutDisplay();
        // LANGUAGE, LC_ALL and LC_MESSAGES each outrank LANG for messages, so all three are
        // removed and the row's LANG decides the language.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("LANG", language);
        const ProcessRun run = runProcess(program, arguments, environment);
        const QString printed = QString::fromUtf8(run.out);
        const QString said = QString::fromUtf8(run.err);
        // An empty expected text means the stream must be empty; otherwise only its start is
        // compared, so longer text after it does not break the row.
        QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
        QVERIFY2(err.isEmpty() ? said.isEmpty() : said.startsWith(err), qPrintable(said));
        // Ended, not aborted.
        QCOMPARE(run.exitCode, exitCode);
    }
};

QTEST_MAIN(TestAppIdentity)
#include "test_app_identity.moc"
