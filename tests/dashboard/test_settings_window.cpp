// The settings window over settings in memory, a login start that is a flag and a folder
// dialog that answers what the test says.

#include "dashboard/focus_settings.h"
#include "dashboard/settings_model.h"
#include "dashboard/settings_window.h"
#include "platform/reminders_store_factory.h"
#include "tests/support/fake_login_start.h"
#include "tests/support/files.h"
#include "tests/support/memory_settings.h"
#include "tests/support/temporary_home.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;

// Each test builds a fresh Run over members that init resets, so a second start within one test
// reads back what the first stored.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    // The settings, the login start and the folder dialog outlive a window and its model,
    // as the user's files outlive a run of the program.
    struct Run {
        // The dialog function passed to the window records the folder each opening starts from,
        // then returns what answer yields at that moment.
        Run(MemorySettings &settings, FakeLoginStart &loginStart, std::function<QString()> answer)
            : model(settings, loginStart), window(model, [this, answer](QWidget *, const QString &start) {
                  starts << start;
                  return answer();
              })
        {
        }
        // Declared before window, so the model exists when the window is built on it and is
        // destroyed after it.
        SettingsModel model;
        SettingsWindow window;
        QStringList starts;
    };

    TemporaryHome m_home;
    MemorySettings m_settings;
    FakeLoginStart m_loginStart;
    QString m_answer;

    std::unique_ptr<Run> start()
    {
        // The lambda reads m_answer on each call, so a test may change the answer after the run
        // has started.
        return std::make_unique<Run>(m_settings, m_loginStart, [this] { return m_answer; });
    }

private slots:
    // Runs before each test; the settings, login start and answer are members and would otherwise
    // carry over between tests.
    void init()
    {
        m_settings.values.clear();
        m_loginStart = FakeLoginStart();
        m_answer.clear();
    }

    // With empty settings both boxes start checked, this computer is chosen and the folder label
    // says no folder is selected.
    void firstOpening()
    {
        const auto run = start();
        QCOMPARE(run->window.windowTitle(), u"設定"_s);
        QVERIFY(run->window.loginStartBox()->isChecked());
        QVERIFY(run->window.soundBox()->isChecked());
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QCOMPARE(run->window.folderLabel()->text(), u"未選択"_s);
        QVERIFY(run->window.problemLabel()->isHidden());
    }

    // Each click is stored at once, and the next run reads it back.
    void changesApplyAtOnceAndLast()
    {
        const QString folder = m_home.path() + u"/calendars"_s;
        // The folder must exist, since only an existing folder is accepted.
        QVERIFY(QDir().mkpath(folder));
        m_answer = folder;
        {
            // This run lives in a block so it is destroyed before the second start reads the
            // stored values back.
            const auto run = start();
            QSignalSpy moved(&run->model, &SettingsModel::remindersFolderChanged);
            run->window.loginStartBox()->click();
            QCOMPARE(m_loginStart.on, false);
            run->window.soundBox()->click();
            QCOMPARE(m_settings.readBool(focusEndSoundKey, true), false);
            run->window.folderButton()->click();
            // With no folder configured, the dialog opens on the home path.
            QCOMPARE(run->starts, QStringList{m_home.path()});
            QCOMPARE(configuredRemindersFolder(m_settings), folder);
            QCOMPARE(moved.count(), 1);
        }
        const auto run = start();
        QVERIFY(!run->window.loginStartBox()->isChecked());
        QVERIFY(!run->window.soundBox()->isChecked());
        QVERIFY(run->window.folderButton()->isChecked());
        QCOMPARE(run->window.folderLabel()->text(), folder);

        // The dialog opens on the folder in use; back to this computer.
        QSignalSpy moved(&run->model, &SettingsModel::remindersFolderChanged);
        // An empty answer is a cancelled dialog: the folder stays chosen and no change is
        // signalled.
        m_answer.clear();
        run->window.chooseFolderButton()->click();
        QCOMPARE(run->starts, QStringList{folder});
        QVERIFY(run->window.folderButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        run->window.thisComputerButton()->click();
        QCOMPARE(configuredRemindersFolder(m_settings), QString());
        QCOMPARE(moved.count(), 1);
    }

    // Choosing another folder and then cancelling the dialog changes nothing.
    void cancelledChoiceKeepsThisComputer()
    {
        const auto run = start();
        QSignalSpy moved(&run->model, &SettingsModel::remindersFolderChanged);
        // Clicking the folder option opens the dialog once; its empty answer leaves this computer
        // checked and writes no folder key.
        run->window.folderButton()->click();
        QCOMPARE(run->starts.size(), 1);
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        QVERIFY(!m_settings.values.contains(remindersFolderKey));
    }

    void onlyAnExistingFolderHoldsReminders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing") << u"/no/such/folder"_s;
        QTest::newRow("a file") << u"file"_s;
        QTest::newRow("the top of the file system") << u"/"_s;
        QTest::newRow("relative") << u"calendars"_s;
    }
    void onlyAnExistingFolderHoldsReminders()
    {
        QFETCH(QString, folder);
        QVERIFY(writeAll(m_home.path() + u"/file"_s, "x"));
        QVERIFY(QDir().mkpath(m_home.path() + u"/calendars"_s));
        // The current directory holds a calendars folder, so the relative row fails for being
        // relative rather than missing.
        QDir::setCurrent(m_home.path());
        // The file row needs the temporary home path, known only here, so it is completed before
        // use.
        if (folder == u"file")
            folder = m_home.path() + u"/file"_s;
        m_answer = folder;
        const auto run = start();
        QSignalSpy moved(&run->model, &SettingsModel::remindersFolderChanged);
        run->window.folderButton()->click();
        QVERIFY(!run->window.problemLabel()->isHidden());
        // The message shown names the rejected folder; on failure its text is printed.
        QVERIFY2(run->window.problemLabel()->text().contains(folder), qPrintable(run->window.problemLabel()->text()));
        QVERIFY(run->window.thisComputerButton()->isChecked());
        QCOMPARE(moved.count(), 0);
        QCOMPARE(configuredRemindersFolder(m_settings), QString());
    }

    // An entry that cannot be written: said so, and the box shows what holds.
    void failedLoginStartIsReported()
    {
        // A non-empty failure makes the login start change fail, so the box stays checked, showing
        // the state that still holds.
        m_loginStart.failure = u"読み取り専用のファイルシステム"_s;
        const auto run = start();
        run->window.loginStartBox()->click();
        QVERIFY(run->window.loginStartBox()->isChecked());
        QCOMPARE(run->window.problemLabel()->text(),
            u"ログイン時の起動を変更できませんでした（読み取り専用のファイルシステム）"_s);
        QVERIFY(!run->window.problemLabel()->isHidden());

        // Clearing the failure lets the next click succeed and hides the earlier problem.
        m_loginStart.failure.clear();
        run->window.loginStartBox()->click();
        QVERIFY(!run->window.loginStartBox()->isChecked());
        QVERIFY(run->window.problemLabel()->isHidden());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
