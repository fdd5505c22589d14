// Shows the dashboard window alone, on its own throwaway data, for looking at it by eye
// and for screenshots:
//   zaz-dashboard-preview [--tab メモ|ToDo|集中] [--hour H] [--say TEXT] [--memo TEXT]
//                         [--countdown running|finished] [--todo TITLE]...
//                         [--reminders-folder PATH]
// --hour sets the clock to that hour today (the room's light follows it); --say makes the
// mascot speak; --countdown starts the focus timer and shows the window again while it
// runs, or after jumping the clock to its end; --todo lets the program keep reminders in
// a scratch folder and puts one there with that title (repeat it for more);
// --reminders-folder names the folder the setting points at instead (a refused one shows
// its reason in the to-do tab's status line). --settings
// shows the settings window instead; with --caldav ADDRESS its reminders are on that
// server for the user "alice" (the password field is empty, as after a restart), and with
// --password TEXT as well the form connects at once with that password, to show the line
// under it.
#include "app/application_names.h"
#include "app/display_platform.h"
#include "base/accent.h"
#include "base/command_line.h"
#include "base/system_time_source.h"
#include "dashboard/dashboard_controller.h"
#include "dashboard/focus/focus_settings.h"
#include "dashboard/memo/memo_panel.h"
#include "dashboard/room/room_view.h"
#include "dashboard/todo/reminders_access_dialog.h"
#include "dashboard/todo/todo_list.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"
#include "platform/keychain_worker.h"
#include "platform/settings/qsettings/system_settings_store.h"
#include "platform/termination_request.h"
#include "platform/xdg/xdg_login_start.h"
#include "reminders/caldav/server_discovery.h"
#include "reminders/reminders_store_factory.h"
#include "settings/caldav_setup.h"
#include "settings/settings_model.h"
#include "settings/settings_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// The system's clock and timers, with the clock moved by an offset that can jump.
class ShiftedTime final : public zaz::TimeSource {
public:
    QDateTime now() const override { return m_system.now().addMSecs(offsetMsecs); }
    std::chrono::milliseconds steadyTime() const override { return m_system.steadyTime(); }
    std::unique_ptr<zaz::Timer> oneShotTimer() override { return m_system.oneShotTimer(); }
    std::unique_ptr<zaz::Timer> repeatingTimer() override { return m_system.repeatingTimer(); }

    qint64 offsetMsecs = 0;

private:
    zaz::SystemTimeSource m_system;
};

} // namespace

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    parser.addOption({"tab", "メモ, ToDo or 集中", "tab"});
    parser.addOption({"hour", "the hour of the day (0 to 23) the clock shows", "hour"});
    parser.addOption({"say", "words for the mascot", "text"});
    parser.addOption({"memo", "the memo's text", "text"});
    parser.addOption({"countdown", "running or finished", "state"});
    parser.addOption({"todo", "a reminder's title (repeatable)", "title"});
    parser.addOption({"reminders-folder", "the folder the reminders setting names", "path"});
    parser.addOption({"settings", "the settings window instead, on throwaway settings"});
    parser.addOption({"caldav", "with --settings: reminders on this CalDAV server", "address"});
    parser.addOption({"password", "with --caldav: connect at once with this password", "text"});
    if (const std::optional<int> answered =
            zaz::answerHelpOrVersion(parser, argc, argv, zaz::CommandLineAnswers::refusing()))
        return *answered;
    if (zaz::saidNoDisplay("zaz-dashboard-preview"))
        return 2;

    zaz::preferXWayland();
    QApplication app(argc, argv);
    zaz::setApplicationNames();
    zaz::setApplicationIcon();
    QApplication::setPalette(zaz::withAccentHighlight(QApplication::palette()));
    zaz::onTerminationRequest(&QApplication::quit);
    parser.process(app);

    // The clock: now, or now moved to the chosen hour.
    ShiftedTime time;
    if (parser.isSet("hour")) {
        bool ok = false;
        const int hour = parser.value("hour").toInt(&ok);
        if (!ok || hour < 0 || hour > 23) {
            std::fprintf(stderr, "--hour takes 0 to 23\n");
            return 2;
        }
        const QDateTime now = QDateTime::currentDateTime();
        time.offsetMsecs = now.msecsTo(QDateTime(now.date(), QTime(hour, 30)));
    }

    QTemporaryDir folder;
    zaz::SecureStore store(
        std::make_unique<zaz::KeyFileKeychain>(folder.filePath("keys")), folder.filePath("data.bin"));
    zaz::Model model(store);
    zaz::SystemSettingsStore settings(folder.filePath("settings.ini"));
    if (parser.isSet("reminders-folder"))
        settings.setValue(zaz::remindersFolderKey, parser.value("reminders-folder"));
    QWidget *dialogParent = nullptr;
    const std::unique_ptr<zaz::VdirRemindersStore> reminders = zaz::createVdirRemindersStore(
        settings, folder.path(), [&](const QString &where, std::function<void(bool)> answer) {
            zaz::askRemindersAccess(dialogParent, where, std::move(answer));
        });
    const QStringList todos = parser.values("todo");
    if (!todos.isEmpty()) {
        settings.setValue(zaz::VdirRemindersStore::accessKey, "granted");
        settings.setValue(zaz::VdirRemindersStore::accessFolderKey, reminders->folder());
        QEventLoop written;
        reminders->fetchDefaultList(&written, [&](std::optional<zaz::ReminderList> list) {
            if (!list)
                return written.quit();
            for (const QString &title : todos)
                reminders->saveWithoutCommit(zaz::RemindersStore::createReminder(*list, title));
            reminders->commit(&written, [&](const zaz::WriteResult &) { written.quit(); });
        });
        written.exec();
    }
    zaz::TodoList todoList({*reminders, settings, model, time, &QApplication::beep, zaz::TodoList::openWithDesktop,
        [&] { return zaz::remindersWebAddress(settings); }});
    zaz::DashboardController dashboard({model, settings, time, todoList, zaz::focusScale()});
    dialogParent = dashboard.window();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);

    // Starting at login is read from and written to the throwaway folder too.
    zaz::XdgLoginStart loginStart(
        QStringLiteral("zaz.desktop"), QCoreApplication::applicationFilePath(), folder.path(), {});
    zaz::SettingsModel settingsModel(settings, loginStart);
    zaz::KeychainWorker keychain(std::make_unique<zaz::KeyFileKeychain>(folder.filePath("keys")));
    zaz::CalDavServerDiscovery discovery(time);
    zaz::CalDavSetup calDav(settings, keychain,
        [&](const QString &address, const QString &user, const QString &password, zaz::CalDavDiscovery::Done done) {
            discovery.start(address, user, password, std::move(done));
        });
    if (parser.isSet("caldav")) {
        const QString address = parser.value("caldav");
        settings.setValue(zaz::calDavAddressKey, address);
        settings.setValue(zaz::calDavUserKey, QStringLiteral("alice"));
        settings.setValue(zaz::calDavCollectionKey,
            zaz::CalDavAccount::normalisedAddress(address).resolved(QUrl(QStringLiteral("alice/tasks/"))).toString());
        settings.setValue(zaz::CalDavSetup::collectionNameKey, QStringLiteral("やること"));
        zaz::setRemindersPlace(settings, zaz::RemindersPlace::CalDav);
    }
    zaz::SettingsWindow settingsWindow(settingsModel, calDav, zaz::SettingsWindow::systemFolderDialog());
    if (parser.isSet("settings")) {
        settingsWindow.show();
        if (parser.isSet("caldav") && parser.isSet("password")) {
            settingsWindow.passwordField()->setText(parser.value("password"));
            settingsWindow.connectButton()->click();
        }
        return QApplication::exec();
    }

    if (parser.isSet("memo"))
        dashboard.memo()->editor()->setPlainText(parser.value("memo"));
    const std::optional<QString> tab = parser.isSet("tab") ? std::optional(parser.value("tab")) : std::nullopt;
    dashboard.present(tab);
    const QString countdown = parser.value("countdown");
    if (!countdown.isEmpty()) {
        dashboard.toggleFocus();
        if (countdown == u"finished")
            time.offsetMsecs += dashboard.focus().selectedSeconds() * 1000;
        else
            time.offsetMsecs += (7 * 60 + 21) * 1000;
        // The window steps aside after a start; bring it back to be seen.
        QTimer::singleShot(1500ms, &dashboard, [&] { dashboard.present(); });
    }
    if (parser.isSet("say"))
        QTimer::singleShot(
            countdown.isEmpty() ? 0ms : 1600ms, &dashboard, [&] { dashboard.room()->say(parser.value("say"), 600); });
    return QApplication::exec();
}
