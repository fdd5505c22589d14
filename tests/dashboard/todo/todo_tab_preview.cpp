// Shows the to-do tab on an in-memory store for a look or a screenshot under a display:
//   todo_tab_preview [granted|empty|undo|new|refused]
// Reminders past due, due today, tomorrow, later this year and next year, without a due,
// with a very long title and with line breaks; "empty" has none, and "undo" shows the bar
// that offers to take back a completion.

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
#include <QTimer>

using namespace zaz;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString state = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("granted");

    FakeRemindersStore store;
    store.name = QStringLiteral("この端末のリマインダー");
    const bool connected = state == u"granted" || state == u"empty" || state == u"undo";
    store.accessState = connected ? RemindersAccess::Granted
        : state == u"refused"     ? RemindersAccess::Refused
                                  : RemindersAccess::NotDetermined;
    const QDateTime now = QDateTime::currentDateTime();
    const auto add = [&](const QString &title, std::optional<QDateTime> due, bool isDate = false) {
        Reminder reminder = RemindersStore::createReminder(*store.defaultList, title);
        reminder.due = due;
        reminder.dueIsDate = isDate;
        store.items.append(reminder);
    };
    if (state != u"empty") {
        add(QStringLiteral("牛乳を買う"), now.addDays(1).date().startOfDay(), true);
        add(QStringLiteral("いつか読む本を選ぶ"), std::nullopt);
        add(QStringLiteral("水道屋さんに電話"), now.addSecs(3600));
        add(QStringLiteral("請求書を払う"), now.addSecs(-2 * 3600));
        add(QStringLiteral("年賀状を書く"), now.addDays(9).date().startOfDay(), true);
        add(QStringLiteral("パスポートの更新"), QDateTime(now.date().addYears(1), QTime(10, 0)));
        add(QStringLiteral("一行目\n二行目\n三行目"), std::nullopt);
        add(QString(400, QChar(u'長')), now.date().startOfDay(), true);
    }

    QTemporaryDir scratch;
    SecureStore data(std::make_unique<DummyKeychain>(), scratch.filePath(QStringLiteral("data.bin")));
    Model model(data);
    ManualTime time(now);
    MemorySettings settings;
    TodoList list(TodoList::Environment{
        store, settings, model, time, [] { QApplication::beep(); }, [](const QString &) { return false; }});
    TodoTab tab(list);
    tab.setWindowTitle(QStringLiteral("ToDo"));
    tab.resize(440, 330);
    tab.show();
    if (state == u"undo")
        QTimer::singleShot(200, &list, [&list] { list.complete(1); });
    return app.exec();
}
