// Shows the to-do tab on an in-memory store for a look or a screenshot under a display:
//   todo_tab_preview [granted|new|refused]
// Reminders with a date, without one, with a very long title and with line breaks.

#include "dashboard/todo/todo_list.h"
#include "dashboard/todo/todo_tab.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace zaz;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString state = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("granted");

    FakeRemindersStore store;
    store.name = QStringLiteral("この端末のリマインダー");
    store.accessState = state == u"granted" ? RemindersAccess::Granted
        : state == u"refused"               ? RemindersAccess::Refused
                                            : RemindersAccess::NotDetermined;
    const QDateTime now = QDateTime::currentDateTime();
    const auto add = [&](const QString &title, std::optional<QDateTime> due) {
        Reminder reminder = RemindersStore::createReminder(*store.defaultList, title);
        reminder.due = due;
        store.items.append(reminder);
    };
    add(QStringLiteral("牛乳を買う"), now.addDays(1));
    add(QStringLiteral("いつか読む本を選ぶ"), std::nullopt);
    add(QStringLiteral("水道屋さんに電話"), now.addSecs(3600));
    add(QStringLiteral("一行目\n二行目\n三行目"), std::nullopt);
    add(QString(400, QChar(u'長')), std::nullopt);

    QTemporaryDir scratch;
    SecureStore data(std::make_unique<DummyKeychain>(), scratch.filePath(QStringLiteral("data.bin")));
    Model model(data);
    ManualTime time(now);
    MemorySettings settings;
    TodoList list(TodoList::Environment{
        store, settings, model, time, [] { QApplication::beep(); }, [](const QString &) { return false; }});
    TodoTab tab(list);
    tab.setWindowTitle(QStringLiteral("ToDo"));
    tab.resize(440, 230);
    tab.show();
    return app.exec();
}
