// The to-do tab as the user meets it: on a real vdir store in a scratch folder (the fake
// only where a store must fail), with the personal data in a scratch file.

#include "dashboard/todo/due_chooser.h"
#include "dashboard/todo/todo_list.h"
#include "dashboard/todo/todo_tab.h"
#include "data/model.h"
#include "data/secure_store.h"
#include "reminders/fake/fake_reminders_store.h"
#include "reminders/reminders_store_factory.h"
#include "reminders/vdir/vdir_reminders_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/label_testing.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "tests/support/reminders_testing.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;
using namespace zaz::testing;

namespace {

// Both the folder store and the fake carry this name, and the connection status texts begin with
// it.
const QString storeName = u"この端末のリマインダー"_s;

QByteArray dueLine(const QDateTime &due)
{
    // Writes the due in UTC in the basic iCalendar form with a trailing Z. For example, 10:30
    // local at UTC+9 becomes a line ending in T013000Z.
    return "DUE:" + due.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() + "\r\n";
}

// Reads each row's displayed text in table order, marker included.
QStringList rows(const QListWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->count(); ++row)
        texts.append(table->item(row)->text());
    return texts;
}

QStringList rowsOf(const QStringList &titles)
{
    QStringList texts;
    for (const QString &title : titles)
        texts.append(u"○  "_s + title);
    return texts;
}

} // namespace

// init gives every test a fresh scratch directory, stores, model and clock, and cleanup destroys
// them. m_settings lives as long as the test object and is only emptied in init.
class TestTodoTab : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scratch;
    // The store's settings hold its access answers. They are kept apart from m_settings, which the
    // list itself writes, such as migratedKey.
    std::unique_ptr<MemorySettings> m_storeSettings;
    std::unique_ptr<VdirRemindersStore> m_vdir;
    std::unique_ptr<FakeRemindersStore> m_fake;
    std::unique_ptr<SecureStore> m_dataStore;
    std::unique_ptr<Model> m_model;
    std::unique_ptr<ManualTime> m_time;
    MemorySettings m_settings;
    std::unique_ptr<TodoList> m_list;
    std::unique_ptr<TodoTab> m_tab;
    // Answer given to the folder store's access question. The next three members count questions
    // and beeps and record the room's words.
    bool m_userSaysYes = true;
    int m_questions = 0;
    int m_beeps = 0;
    QStringList m_roomSaid;
    // Records each folder or address the list asked to open. m_openWorks decides what those open
    // callbacks report back.
    QStringList m_opened;
    bool m_openWorks = true;
    // The server the reminders live on; none for a folder.
    QUrl m_server;

    // Once useFakeStore has run, the fake wins over the folder store. The cast gives the
    // conditional one common type.
    RemindersStore &store() { return m_fake ? static_cast<RemindersStore &>(*m_fake) : *m_vdir; }

    // Replaces the list and the tab together. The tab goes first because it refers to the list
    // being replaced. Every callback records into the test's members, so tests can check beeps,
    // questions and opened places.
    void makeTab()
    {
        m_tab.reset();
        m_list = std::make_unique<TodoList>(TodoList::Environment{
            store(),
            m_settings,
            *m_model,
            *m_time,
            [this] { ++m_beeps; },
            [this](const QString &folder) {
                m_opened.append(folder);
                return m_openWorks;
            },
            [this] { return m_server; },
            [this](const QUrl &address) {
                m_opened.append(address.toString());
                return m_openWorks;
            },
        });
        // The room's words are collected for tests that compare what was said.
        connect(m_list.get(), &TodoList::roomSays, this, [this](const QString &text) { m_roomSaid.append(text); });
        m_tab = std::make_unique<TodoTab>(*m_list);
        // The same width as the benchmark; longTitlesShowOnOneRow checks the tab's minimum width
        // against it.
        m_tab->resize(440, 260);
    }

    // The personal data with older local to-do items in it.
    void storeLocalTodos(const QList<Todo> &todos)
    {
        // Changes only the to-do items and writes the whole record back through the model.
        StoredData data = m_model->stored();
        data.todos = todos;
        m_model->setStored(data);
    }

    // Must run before makeTab, because store() is read when the list is built.
    void useFakeStore()
    {
        m_fake = std::make_unique<FakeRemindersStore>();
        m_fake->name = storeName;
    }

    void connectGranted()
    {
        m_tab->reminderConnect()->click();
        // QTRY_COMPARE keeps running the event loop until the state matches or the wait runs out.
        QTRY_COMPARE(m_list->state(), TodoList::State::Granted);
    }

    // Resolves the store's default list each time, so the folder follows whichever store is
    // active.
    QString listFolder() { return defaultList(store())->folder; }

    void writeItem(const QByteArray &uid, const QByteArray &lines)
    {
        // The file is named after the uid, so file names and titles can be set apart, as
        // listedByDueDate does.
        QVERIFY(writeAll(listFolder() + u"/"_s + QString::fromLatin1(uid) + u".ics"_s, todoFile(uid, lines)));
    }

    // The fetched result is thrown away. Tests call this before reading files or settings
    // directly.
    void waitForStore() { fetchIncomplete(store()); }

    // Only .ics files, sorted by name, so the store's displayname file never appears here.
    QStringList itemFiles() { return QDir(listFolder()).entryList({u"*.ics"_s}, QDir::Files, QDir::Name); }

    // Shows the tab with the items written so far and completes the one titled `title`.
    void showAndComplete(const QString &title)
    {
        m_list->loadReminders();
        m_tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
        QTRY_VERIFY(rows(m_tab->todoTable()).contains(u"○  "_s + title));
        // The row is looked up by its text in the current table, since the order depends on dues
        // and titles, not on how the items were written.
        m_list->complete(int(rows(m_tab->todoTable()).indexOf(u"○  "_s + title)));
        QTRY_VERIFY(m_tab->undoBar()->isVisible());
    }

private slots:
    void init()
    {
        m_scratch = std::make_unique<QTemporaryDir>();
        m_storeSettings = std::make_unique<MemorySettings>();
        // The ask callback answers at once with m_userSaysYes and counts every question, so tests
        // can prove when nobody was asked.
        m_vdir = std::make_unique<VdirRemindersStore>(
            m_scratch->filePath(u"reminders"_s), storeName, *m_storeSettings, [this](const QString &, auto answer) {
                ++m_questions;
                answer(m_userSaysYes);
            });
        auto keychain = std::make_unique<DummyKeychain>();
        m_dataStore = std::make_unique<SecureStore>(std::move(keychain), m_scratch->filePath(u"personal-data.bin"_s));
        m_model = std::make_unique<Model>(*m_dataStore);
        // All dues in these tests are measured from 09:30 local time on the manual clock.
        m_time = std::make_unique<ManualTime>(QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::LocalTime));
        // m_settings is not rebuilt per test, so its values are cleared here.
        m_settings.values.clear();
        m_userSaysYes = true;
        m_questions = 0;
        m_beeps = 0;
        m_roomSaid.clear();
        m_opened.clear();
        m_server.clear();
        m_openWorks = true;
    }

    void cleanup()
    {
        // Tab before list and list before stores, since each refers to the next. The model goes
        // before its data store, and the scratch directory goes last, after every object that uses
        // its files.
        m_tab.reset();
        m_list.reset();
        m_fake.reset();
        m_vdir.reset();
        m_model.reset();
        m_dataStore.reset();
        m_storeSettings.reset();
        m_scratch.reset();
    }

    // Not yet connected, refused, asked again and granted, then remembered.
    void threeStatesOfAccess()
    {
        makeTab();
        QCOMPARE(m_tab->reminderStatus()->text(), u"この端末のリマインダーをそのまま使います"_s);
        QCOMPARE(m_tab->reminderConnect()->text(), u"リマインダーと連携"_s);
        QVERIFY(!m_tab->reminderConnect()->isHidden());
        QVERIFY(!m_tab->todoField()->isEnabled());
        QVERIFY(!m_tab->reminderAdd()->isEnabled());
        QVERIFY(!m_tab->reminderDone()->isEnabled());

        // A no leaves the list Refused with the question-again button. The room speaks twice: once
        // while asking, once after the refusal.
        m_userSaysYes = false;
        m_tab->reminderConnect()->click();
        QTRY_COMPARE(m_list->state(), TodoList::State::Refused);
        QCOMPARE(m_tab->reminderStatus()->text(), u"許可されていません。「もう一度確認」から許可できます"_s);
        QCOMPARE(m_tab->reminderConnect()->text(), u"もう一度確認"_s);
        QVERIFY(!m_tab->todoField()->isEnabled());
        QCOMPARE(m_roomSaid,
            (QStringList{u"リマインダーの許可を確認中…"_s, u"「もう一度確認」で許可すると、ここで使えるよ。"_s}));

        m_userSaysYes = true;
        connectGranted();
        // Two questions: the refusal and the grant. A later makeTab with the same store settings
        // must ask nothing more.
        QCOMPARE(m_questions, 2);
        QCOMPARE(m_tab->reminderStatus()->text(), u"この端末のリマインダーを使用中"_s);
        QVERIFY(m_tab->reminderConnect()->isHidden());
        QVERIFY(m_tab->todoField()->isEnabled());
        QVERIFY(m_tab->reminderAdd()->isEnabled());
        QVERIFY(m_tab->reminderDone()->isEnabled());
        QCOMPARE(m_roomSaid.last(), u"リマインダーとつながったよ。"_s);

        makeTab();
        QCOMPARE(m_list->state(), TodoList::State::Granted);
        QCOMPARE(m_questions, 2);
    }

    // The program's own folder: nobody is asked. The first showing of the tab connects it,
    // with the room's words and the move of the older local items; a no given before the
    // question went away does not stand.
    void ownFolderConnectsWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("earlierAnswer");
        QTest::newRow("never asked") << QString();
        QTest::newRow("refused before") << u"refused"_s;
    }
    void ownFolderConnectsWithoutAQuestion()
    {
        QFETCH(QString, earlierAnswer);
        if (!earlierAnswer.isEmpty()) {
            // A stored refusal tied to this very folder; grantWithoutAsking must win over it.
            m_storeSettings->setValue(VdirRemindersStore::accessKey, earlierAnswer);
            m_storeSettings->setValue(VdirRemindersStore::accessFolderKey, m_vdir->folder());
        }
        m_vdir->grantWithoutAsking();
        storeLocalTodos({Todo(u"Older"_s)});
        makeTab();
        // Building the tab connects nothing. Only the first showing does.
        QCOMPARE(m_list->state(), TodoList::State::NotConnected);

        m_list->setShown(true);
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"以前のToDoをリマインダーへ移しました"_s);
        QCOMPARE(m_list->state(), TodoList::State::Granted);
        QCOMPARE(m_questions, 0);
        QCOMPARE(m_roomSaid, QStringList{u"リマインダーとつながったよ。"_s});
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"Older"_s}));
        QVERIFY(m_model->stored().todos.isEmpty());

        // Shown again, and after a restart, it is simply in use.
        m_list->setShown(true);
        makeTab();
        m_list->setShown(true);
        QCOMPARE(m_list->state(), TodoList::State::Granted);
        QCOMPARE(m_tab->reminderStatus()->text(), u"この端末のリマインダーを使用中"_s);
        QCOMPARE(m_roomSaid.size(), 1);
    }

    // Dated first, earliest first; undated last in the order they were made (those that do
    // not say first), then by title, whatever their files are called.
    void listedByDueDate()
    {
        makeTab();
        connectGranted();
        // One hour after 09:30 is still today and not yet past, so "Today" is not overdue.
        const QDateTime today = m_time->now().addSecs(3600);
        writeItem("u1", "SUMMARY:Made last\r\nCREATED:20260303T000000Z\r\n");
        writeItem("t", "SUMMARY:Tomorrow\r\n" + dueLine(today.addDays(1)));
        writeItem("u2", "SUMMARY:Made first\r\nCREATED:20260301T000000Z\r\n");
        writeItem("u3", "SUMMARY:B, made second\r\nCREATED:20260302T000000Z\r\n");
        writeItem("u4", "SUMMARY:A, made second\r\nCREATED:20260302T000000Z\r\n");
        writeItem("u5", "SUMMARY:Not saying\r\n");
        writeItem("d", "SUMMARY:Today\r\n" + dueLine(today));
        // A completed item is not listed at all.
        writeItem("x", "SUMMARY:Done\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260301T000000Z\r\n");

        m_list->loadReminders();
        // u4 and u3 share a creation time and are ordered by title, A before B, although their
        // file names say the opposite.
        QTRY_COMPARE(rows(m_tab->todoTable()),
            rowsOf({u"Today"_s, u"Tomorrow"_s, u"Not saying"_s, u"Made first"_s, u"A, made second"_s,
                u"B, made second"_s, u"Made last"_s}));
    }

    void addingTrimsTheTitle()
    {
        makeTab();
        connectGranted();
        // Leading spaces and a trailing tab are trimmed before the item is written.
        m_tab->todoField()->setText(u"  牛乳を買う \t"_s);
        QTest::keyClick(m_tab->todoField(), Qt::Key_Return);
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"牛乳を買う"_s}));
        QCOMPARE(m_tab->todoField()->text(), QString());
        // Reads the store itself, so the trimmed title is checked in the stored item and not only
        // in the row.
        QCOMPARE(fetchIncomplete(store()).reminders.first().title, u"牛乳を買う"_s);
        QCOMPARE(m_beeps, 0);
    }

    void refusedAddsBeep_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << true << true << QString();
        // The blank case includes an ideographic space, which trimming also removes, leaving an
        // empty title.
        QTest::newRow("blank") << true << true << u" \t　"_s;
        QTest::newRow("no access") << false << true << u"牛乳"_s;
        QTest::newRow("no list") << true << false << u"牛乳"_s;
    }

    void refusedAddsBeep()
    {
        QFETCH(bool, granted);
        QFETCH(bool, hasList);
        QFETCH(QString, typed);
        useFakeStore();
        // NotDetermined stands for a store not yet connected in the "no access" row.
        m_fake->accessState = granted ? RemindersAccess::Granted : RemindersAccess::NotDetermined;
        if (!hasList)
            m_fake->defaultList.reset();
        makeTab();
        m_tab->todoField()->setText(typed);
        // The button works even where the field would not take a Return.
        m_list->add(typed);
        QTRY_COMPARE(m_beeps, 1);
        // The short wait catches a second, late beep.
        QTest::qWait(20);
        QCOMPARE(m_beeps, 1);
        QVERIFY(m_fake->items.isEmpty());
        // A refused add leaves whatever was typed in the field.
        QCOMPARE(m_tab->todoField()->text(), typed);
    }

    // The text stays in the field for another try, and the status line says why where the
    // store can tell; the word of the failure goes once a try works.
    void failedAddKeepsTheText_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        QTest::newRow("a store that cannot tell")
            << QString() << u"追加できませんでした。リマインダーを開いて確認してください"_s;
        QTest::newRow("a server out of reach")
            << u"サーバーに接続できません（接続が拒否されました）"_s
            << u"追加できませんでした：サーバーに接続できません（接続が拒否されました）"_s;
    }
    void failedAddKeepsTheText()
    {
        QFETCH(QString, reason);
        QFETCH(QString, status);
        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        // The first write fails. The test then expects the second click to succeed without
        // touching the counter.
        m_fake->writesUntilFailure = 0;
        m_fake->writeFailureReason = reason;
        makeTab();
        // The status before the failure, which must come back once an add succeeds.
        const QString connected = m_tab->reminderStatus()->text();
        m_tab->todoField()->setText(u"牛乳"_s);
        m_tab->reminderAdd()->click();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), status);
        QCOMPARE(m_tab->todoField()->text(), u"牛乳"_s);

        m_tab->reminderAdd()->click();
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"牛乳"_s}));
        QCOMPARE(m_tab->reminderStatus()->text(), connected);
        QVERIFY(m_tab->todoField()->text().isEmpty());
    }

    // The due chosen beside the field is written as the day or the moment it is, shows in the
    // row as a calendar says it, and is forgotten once the item is added.
    void addingWithADue_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QByteArray>("dueLine");
        QTest::addColumn<QString>("words");
        // The same moment the manual clock starts at, so "today" and "tomorrow" are written as
        // whole days.
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 30), Qt::LocalTime);
        QTest::newRow("today") << now << true << QByteArray("DUE;VALUE=DATE:20260310\r\n") << u"今日"_s;
        QTest::newRow("tomorrow") << now.addDays(1) << true << QByteArray("DUE;VALUE=DATE:20260311\r\n") << u"明日"_s;
        const QDateTime picked(QDate(2026, 3, 12), QTime(15, 0), Qt::LocalTime);
        // A timed choice is written in UTC through dueLine, and its words show weekday and time.
        QTest::newRow("a picked time") << picked << false << dueLine(picked) << u"3月12日(木) 15:00"_s;
    }

    void addingWithADue()
    {
        QFETCH(QDateTime, when);
        QFETCH(bool, isDate);
        QFETCH(QByteArray, dueLine);
        QFETCH(QString, words);
        makeTab();
        connectGranted();
        // Sets the chooser's value directly rather than through its menu.
        m_tab->dueChooser()->setChoice(TodoList::PlannedDue{when, isDate});
        QCOMPARE(m_tab->dueChooser()->text(), words);
        m_tab->todoField()->setText(u"歯医者"_s);
        QTest::keyClick(m_tab->todoField(), Qt::Key_Return);
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"歯医者"_s}));
        QCOMPARE(m_tab->dueText(0), words);
        QVERIFY(!m_tab->showsOverdue(0));
        QCOMPARE(itemFiles().size(), 1);
        // QVERIFY2 prints the expected line if the file does not contain it.
        QVERIFY2(readAll(listFolder() + u'/' + itemFiles().first()).contains(dueLine), dueLine.constData());
        // After the add the chooser is back to no due, so the next item starts without one.
        QCOMPARE(m_tab->dueChooser()->choice().has_value(), false);
        QCOMPARE(m_tab->dueChooser()->text(), u"期限なし"_s);
    }

    // Rows that are past due come first and say so; a day due today is not past due yet.
    void overdueRowsComeFirst()
    {
        makeTab();
        connectGranted();
        // One hour later (10:30) and one hour earlier (08:30) on the manual clock. Only 08:30 is
        // past, and it lists first.
        writeItem("later", "SUMMARY:Later today\r\n" + dueLine(m_time->now().addSecs(3600)));
        writeItem("day", "SUMMARY:Today\r\nDUE;VALUE=DATE:20260310\r\n");
        writeItem("late", "SUMMARY:This morning\r\n" + dueLine(m_time->now().addSecs(-3600)));
        writeItem("none", "SUMMARY:Some day\r\n");
        m_list->loadReminders();
        QTRY_COMPARE(
            rows(m_tab->todoTable()), rowsOf({u"This morning"_s, u"Today"_s, u"Later today"_s, u"Some day"_s}));
        const QList<std::pair<QString, bool>> shown = {
            {u"今日 08:30"_s, true}, {u"今日"_s, false}, {u"今日 10:30"_s, false}, {QString(), false}};
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(m_tab->dueText(row), shown[row].first);
            QCOMPARE(m_tab->showsOverdue(row), shown[row].second);
        }
    }

    // The list says so when there is nothing to do, and only then.
    void emptyListExplainsItself()
    {
        makeTab();
        m_tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
        // Before connecting, the note stays hidden even though the table is empty.
        QVERIFY(!m_tab->emptyNote()->isVisible());
        connectGranted();
        QTRY_VERIFY(m_tab->emptyNote()->isVisible());
        QVERIFY(m_tab->emptyNote()->text().startsWith(u"やることはありません"_s));
        writeItem("a", "SUMMARY:Something\r\n");
        m_list->loadReminders();
        QTRY_COMPARE(m_tab->todoTable()->count(), 1);
        QVERIFY(!m_tab->emptyNote()->isVisible());
    }

    // Taking a completion back, by the button or Ctrl+Z, puts the item's file back byte for
    // byte and removes the next occurrence a repeating item's completion wrote.
    void undoingACompletion_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QByteArray>("lines");
        // A property with a parameter the list does not know, to prove the restored file matches
        // byte for byte.
        QTest::newRow("button") << false << QByteArray("SUMMARY:Finish\r\nX-OTHER-PROGRAM;X-A=1:kept\r\n");
        QTest::newRow("Ctrl+Z") << true << QByteArray("SUMMARY:Finish\r\nX-OTHER-PROGRAM;X-A=1:kept\r\n");
        // A repeating item's completion writes a further occurrence. The file check below proves
        // that undo removes it again.
        QTest::newRow("repeating") << false
                                   << QByteArray("SUMMARY:Finish\r\nDUE:20260310T100000Z\r\nRRULE:FREQ=DAILY\r\n");
    }

    void undoingACompletion()
    {
        QFETCH(bool, byKey);
        QFETCH(QByteArray, lines);
        makeTab();
        connectGranted();
        writeItem("b", lines);
        const QByteArray original = readAll(listFolder() + u"/b.ics"_s);
        showAndComplete(u"Finish"_s);
        QVERIFY(readAll(listFolder() + u"/b.ics"_s).contains("STATUS:COMPLETED"));
        QVERIFY(m_tab->undoBar()->findChild<QLabel *>()->text().contains(u"Finish"_s));

        if (byKey) {
            // Ctrl+Z only reaches the list when the table has focus.
            m_tab->todoTable()->setFocus();
            QTest::keyClick(m_tab->todoTable(), Qt::Key_Z, Qt::ControlModifier);
        } else {
            m_tab->undoButton()->click();
        }
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"Finish"_s}));
        QVERIFY(!m_tab->undoBar()->isVisible());
        QCOMPARE(readAll(listFolder() + u"/b.ics"_s), original);
        QCOMPARE(itemFiles(), QStringList{u"b.ics"_s});
        QCOMPARE(m_beeps, 0);
    }

    // The offer lasts eight seconds; after that the completion stands and Ctrl+Z beeps.
    void undoIsOfferedForEightSeconds()
    {
        makeTab();
        connectGranted();
        writeItem("b", "SUMMARY:Finish\r\n");
        showAndComplete(u"Finish"_s);
        // 7.9 seconds on the manual clock keeps the offer. Another 0.2 seconds, 8.1 in all, ends
        // it.
        m_time->advance(std::chrono::milliseconds(7900));
        QVERIFY(m_tab->undoBar()->isVisible());
        m_time->advance(std::chrono::milliseconds(200));
        QVERIFY(!m_tab->undoBar()->isVisible());
        m_tab->todoTable()->setFocus();
        QTest::keyClick(m_tab->todoTable(), Qt::Key_Z, Qt::ControlModifier);
        // Compared without waiting: the beep is expected within the key press itself.
        QCOMPARE(m_beeps, 1);
        waitForStore();
        QVERIFY(readAll(listFolder() + u"/b.ics"_s).contains("STATUS:COMPLETED"));
    }

    // A double-click completes the row; the button without a selection beeps.
    void completing()
    {
        makeTab();
        connectGranted();
        writeItem("a", "SUMMARY:Keep\r\n");
        writeItem("b", "SUMMARY:Finish\r\nX-OTHER-PROGRAM:kept\r\n");
        m_list->loadReminders();
        m_tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
        QTRY_COMPARE(m_tab->todoTable()->count(), 2);

        // No row is selected yet, so the done button beeps and completes nothing.
        m_tab->reminderDone()->click();
        QCOMPARE(m_beeps, 1);

        const int row = int(rows(m_tab->todoTable()).indexOf(u"○  Finish"_s));
        QListWidget *table = m_tab->todoTable();
        const QPoint centre = table->visualItemRect(table->item(row)).center();
        // The first click selects the row and the double-click completes it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(rows(table), rowsOf({u"Keep"_s}));
        const QByteArray written = readAll(listFolder() + u"/b.ics"_s);
        QVERIFY(written.contains("STATUS:COMPLETED"));
        // The other program's property survives the completion write.
        QVERIFY(written.contains("X-OTHER-PROGRAM:kept"));
        QCOMPARE(m_beeps, 1);
    }

    // An item deleted elsewhere after it was listed: completing it drops its row, writes
    // nothing and reports nothing.
    void completingAnItemDeletedElsewhere()
    {
        makeTab();
        connectGranted();
        writeItem("a", "SUMMARY:Deleted\r\n");
        writeItem("b", "SUMMARY:Stays\r\n");
        m_list->loadReminders();
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"Deleted"_s, u"Stays"_s}));
        const QString status = m_tab->reminderStatus()->text();
        QVERIFY(QFile::remove(listFolder() + u"/a.ics"_s));

        // Row 0 is "Deleted": both items are undated and uncreated, so they are ordered by title.
        m_tab->todoTable()->setCurrentRow(0);
        m_tab->reminderDone()->click();
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"Stays"_s}));
        QCOMPARE(m_tab->reminderStatus()->text(), status);
        // Only the remaining item and the folder's displayname file are left, so the completion
        // did not write a new file.
        QCOMPARE(filesIn(listFolder()), (QStringList{u"b.ics"_s, u"displayname"_s}));
        QCOMPARE(m_beeps, 0);
    }

    // On show the list follows outside changes within moments, and each showing reads it
    // again; hidden, it neither watches nor reads.
    void followsOutsideChangesWhileShown()
    {
        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        // Adds an item behind the list's back and emits the store's own changed signal, as an
        // outside change would.
        const auto addElsewhere = [this](const QString &title) {
            m_fake->items.append(RemindersStore::createReminder(*m_fake->defaultList, title));
            emit m_fake->changed();
        };
        addElsewhere(u"A"_s);
        makeTab();
        // The store is watched only while the tab is shown.
        QVERIFY(!m_fake->watching);
        m_tab->show();
        QVERIFY(m_fake->watching);
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"A"_s}));

        addElsewhere(u"B"_s);
        addElsewhere(u"C"_s);
        // Two quick changes must give a single fetch once 300 ms of manual time have passed.
        const int fetches = m_fake->fetches;
        m_time->advance(std::chrono::milliseconds(300));
        QTRY_COMPARE(rows(m_tab->todoTable()), rowsOf({u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(m_fake->fetches, fetches + 1);

        m_tab->hide();
        QVERIFY(!m_fake->watching);
        addElsewhere(u"D"_s);
        // With the tab hidden, neither manual time nor real waiting brings the new item in.
        m_time->advance(std::chrono::seconds(2));
        QTest::qWait(10);
        QCOMPARE(m_tab->todoTable()->count(), 3);
        m_tab->show();
        // Showing the tab again reads the store, so the fourth item appears.
        QTRY_COMPARE(m_tab->todoTable()->count(), 4);
    }

    // Said until a completion works.
    void failedCompletionIsReported()
    {
        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        m_fake->items.append(RemindersStore::createReminder(*m_fake->defaultList, u"Finish"_s));
        makeTab();
        QTRY_COMPARE(m_tab->todoTable()->count(), 1);
        const QString connected = m_tab->reminderStatus()->text();
        // Set after the first listing, so only the completion's write fails.
        m_fake->writesUntilFailure = 0;
        m_tab->todoTable()->setCurrentRow(0);
        m_tab->reminderDone()->click();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"完了状態を保存できませんでした"_s);
        QCOMPARE(rows(m_tab->todoTable()), rowsOf({u"Finish"_s}));

        // The same click is expected to succeed with the counter left as it is. The status must
        // then return to the connected text.
        m_tab->reminderDone()->click();
        QTRY_VERIFY(rows(m_tab->todoTable()).isEmpty());
        QCOMPARE(m_tab->reminderStatus()->text(), connected);
    }

    void openingTheListFolder()
    {
        makeTab();
        // Unconnected and without a server, opening beeps and asks to open nothing.
        m_tab->openButton()->click();
        QTRY_COMPARE(m_beeps, 1);
        QVERIFY(m_opened.isEmpty());

        connectGranted();
        m_tab->openButton()->click();
        QTRY_COMPARE(m_opened, QStringList{listFolder()});
        QCOMPARE(m_beeps, 1);

        // Nothing on the desktop opens folders: the status line says so.
        m_openWorks = false;
        m_tab->openButton()->click();
        QTRY_COMPARE(m_beeps, 2);
        QCOMPARE(m_tab->reminderStatus()->text(), u"フォルダを開けるアプリが見つかりません"_s);
    }

    // Reminders on a server open as its web address, whatever the store's state.
    void openingTheServer()
    {
        // With a server the address opens even before connecting, and with no beep.
        m_server = QUrl(u"https://dav.example.org/"_s);
        makeTab();
        m_tab->openButton()->click();
        QCOMPARE(m_opened, QStringList{m_server.toString()});
        QCOMPARE(m_beeps, 0);

        m_openWorks = false;
        m_tab->openButton()->click();
        QCOMPARE(m_beeps, 1);
        QCOMPARE(m_tab->reminderStatus()->text(), u"アドレスを開けるブラウザが見つかりません"_s);
    }

    // Open items A and C move into the store (written in that order, as the fake shows
    // below); the done B goes with the rest. The folder lists undated items by file name.
    void localItemsMoveOnce()
    {
        // The middle item is created already done, with a completion time, so it must not move.
        storeLocalTodos({Todo(u"A"_s), Todo(QUuid::createUuid(), u"B"_s, true, DateTime::now()), Todo(u"C"_s)});
        makeTab();
        connectGranted();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"以前のToDoをリマインダーへ移しました"_s);
        QTRY_COMPARE(m_tab->todoTable()->count(), 2);
        QStringList moved = titles(fetchIncomplete(store()).reminders);
        moved.sort();
        QCOMPARE(moved, (QStringList{u"A"_s, u"C"_s}));
        QVERIFY(m_model->stored().todos.isEmpty());
        // The flag recording that the move happened is set in the list's own settings.
        QCOMPARE(m_settings.readBool(TodoList::migratedKey, false), true);

        // Later connections move nothing again.
        storeLocalTodos({Todo(u"D"_s)});
        // Called again after the flag is set, the move writes nothing. "D" stays in the personal
        // data.
        m_list->migrateLocalTodosIfNeeded();
        waitForStore();
        QCOMPARE(fetchIncomplete(store()).reminders.size(), 2);
        QCOMPARE(m_model->stored().todos.size(), 1);
    }

    void onlyDoneItemsAreDropped()
    {
        // Only a done item: it is dropped, nothing is written, and the status is the plain
        // connected one rather than the move message.
        storeLocalTodos({Todo(QUuid::createUuid(), u"B"_s, true, DateTime::now())});
        makeTab();
        connectGranted();
        waitForStore();
        QVERIFY(m_model->stored().todos.isEmpty());
        QCOMPARE(m_settings.readBool(TodoList::migratedKey, false), true);
        QCOMPARE(m_tab->reminderStatus()->text(), u"この端末のリマインダーを使用中"_s);
        QVERIFY(fetchIncomplete(store()).reminders.isEmpty());
    }

    // Whatever goes wrong, the local items stay and a later try can still move them, once.
    void failedMoveKeepsEverything_data()
    {
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QString>("status");
        QTest::newRow("second write fails") << true << u"以前のToDoを移せませんでした。内容は端末内に残っています"_s;
        QTest::newRow("no list") << false << u"追加先のリマインダーリストがありません"_s;
    }

    void failedMoveKeepsEverything()
    {
        QFETCH(bool, hasList);
        QFETCH(QString, status);
        useFakeStore();
        // Kept so the default list can be put back for the second try.
        const std::optional<ReminderList> list = m_fake->defaultList;
        if (!hasList)
            m_fake->defaultList.reset();
        // One write succeeds before the next fails, yet the test expects the fake to hold no items
        // afterwards.
        m_fake->writesUntilFailure = 1;
        const QList<Todo> local{Todo(u"A"_s), Todo(QUuid::createUuid(), u"B"_s, true, DateTime::now()), Todo(u"C"_s)};
        storeLocalTodos(local);
        makeTab();
        connectGranted();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), status);
        QCOMPARE(m_model->stored().todos, local);
        QVERIFY(!m_settings.values.contains(TodoList::migratedKey));
        QVERIFY(m_fake->items.isEmpty());

        m_fake->defaultList = list;
        m_fake->writesUntilFailure = -1;
        // Access is set back to NotDetermined so connectGranted's click connects again, which
        // triggers a new try at the move.
        m_fake->accessState = RemindersAccess::NotDetermined;
        connectGranted();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"以前のToDoをリマインダーへ移しました"_s);
        // The retried move writes A before C, skipping the done B.
        QCOMPARE(titles(m_fake->items), (QStringList{u"A"_s, u"C"_s}));
    }

    // Personal data that could not be read must not count as "nothing to move".
    void unreadablePersonalDataIsNotMoved()
    {
        storeLocalTodos({Todo(u"A"_s)});
        m_model.reset();
        auto keychain = std::make_unique<DummyKeychain>();
        // The data store is rebuilt over a keychain with readFailure set, over the same file that
        // holds item A.
        keychain->readFailure = 7;
        m_dataStore = std::make_unique<SecureStore>(std::move(keychain), m_scratch->filePath(u"personal-data.bin"_s));
        m_model = std::make_unique<Model>(*m_dataStore);
        // The model now shows no items, but the list must report a failed move and must not set
        // the flag.
        QVERIFY(m_model->stored().todos.isEmpty());
        makeTab();
        connectGranted();
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"以前のToDoを移せませんでした。内容は端末内に残っています"_s);
        QVERIFY(!m_settings.values.contains(TodoList::migratedKey));
    }

    // Files other programs wrote badly: a clear status, the files untouched, the rest listed.
    void badFilesAreReported()
    {
        makeTab();
        connectGranted();
        // The file has no END lines and an unreadable DUE value.
        const QByteArray malformed = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:soon\r\n";
        QVERIFY(writeAll(listFolder() + u"/broken.ics"_s, malformed));
        writeItem("a", "SUMMARY:Fine\r\n");
        m_list->loadReminders();
        QTRY_COMPARE(
            m_tab->reminderStatus()->text(), u"読み込めない項目が1件あります。ファイルはそのまま残しています"_s);
        QCOMPARE(rows(m_tab->todoTable()), rowsOf({u"Fine"_s}));
        // The unreadable file is left exactly as written.
        QCOMPARE(readAll(listFolder() + u"/broken.ics"_s), malformed);

        QVERIFY(QFile::remove(listFolder() + u"/broken.ics"_s));
        m_list->loadReminders();
        // Once the bad file is gone, a reload brings back the plain connected status.
        QTRY_COMPARE(m_tab->reminderStatus()->text(), u"この端末のリマインダーを使用中"_s);
    }

    // Items a server sends that cannot be read are the server's, not files.
    void badServerItemsAreReported()
    {
        m_server = QUrl(u"https://dav.example.org/"_s);
        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        // A skipped server item is counted in the status with the server wording rather than the
        // file wording.
        m_fake->skipped = {{u"https://dav.example.org/alice/todo/broken.ics"_s, SkipReason::Malformed}};
        makeTab();
        m_list->loadReminders();
        QTRY_COMPARE(m_tab->reminderStatus()->text(),
            u"読み込めない項目が1件あります。サーバー上の項目はそのまま残しています"_s);
    }

    // A status longer than the line, such as a server's reason, wraps and shows whole.
    void longStatusWraps()
    {
        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        m_fake->fetchFailure = u"サーバーに接続できません（『dav.example.org』への接続が拒否されました。"
                               u"サーバーが動いているか、アドレスとポート番号が正しいかを確かめてください）"_s;
        makeTab();
        m_tab->show();
        m_list->loadReminders();
        QTRY_VERIFY(m_tab->reminderStatus()->text().contains(*m_fake->fetchFailure));
        // hiddenText is expected to be empty, meaning no part of the label's text is cut off.
        QTRY_COMPARE(hiddenText(m_tab->reminderStatus()), QString());
    }

    void unreadableStoreIsReported()
    {
        // A plain file stands where the store expects a folder.
        const QString notAFolder = m_scratch->filePath(u"not-a-folder"_s);
        QVERIFY(writeAll(notAFolder, "text"));
        m_vdir = std::make_unique<VdirRemindersStore>(
            notAFolder, storeName, *m_storeSettings, [](const QString &, auto answer) { answer(true); });
        makeTab();
        connectGranted();
        QTRY_VERIFY(m_tab->reminderStatus()->text().startsWith(u"リマインダーを読み込めませんでした（"_s));
        QVERIFY(m_tab->todoTable()->count() == 0);
    }

    // A folder the store refuses (the top of the file system here) is named in the status
    // line; connecting beeps, asks nothing and makes nothing.
    void refusedFolderIsSaid()
    {
        // The folder setting points at the file system root, which the store's factory is given to
        // refuse.
        m_storeSettings->setValue(remindersFolderKey, u"/"_s);
        m_vdir = createVdirRemindersStore(*m_storeSettings, m_scratch->path(), [this](const QString &, auto answer) {
            ++m_questions;
            answer(true);
        });
        makeTab();
        // Compared without waiting, so the refusal must be in the status as soon as
        // refreshAuthorization returns.
        m_list->refreshAuthorization();
        const QString said = u"「/」はシステムかホームのフォルダーなので、リマインダーには使えません"_s;
        QCOMPARE(m_tab->reminderStatus()->text(), said);
        m_tab->reminderConnect()->click();
        QCOMPARE(m_beeps, 1);
        QCOMPARE(m_questions, 0);
        QCOMPARE(m_tab->reminderStatus()->text(), said);
        QVERIFY(!m_tab->todoField()->isEnabled());
        // Nothing is created in the scratch directory.
        QCOMPARE(QDir(m_scratch->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // However long, however many lines: one row of the usual height, cut at the tail.
    void longTitlesShowOnOneRow()
    {
        // Each newline, tab or control character becomes one space, so a CR LF pair becomes two
        // spaces.
        QCOMPARE(TodoTab::rowText(u"one\ntwo\r\nthree\tfour\x01"_s), u"○  one two  three four "_s);
        // A 10,000-character title is cut to fewer than 1,000 characters.
        QVERIFY(TodoTab::rowText(QString(10000, u'x')).size() < 1000);

        useFakeStore();
        m_fake->accessState = RemindersAccess::Granted;
        m_fake->items.append(RemindersStore::createReminder(*m_fake->defaultList, u"one\ntwo\nthree"_s));
        m_fake->items.append(RemindersStore::createReminder(*m_fake->defaultList, QString(10000, u'長')));
        makeTab();
        m_tab->show();
        QTRY_COMPARE(m_tab->todoTable()->count(), 2);
        QListWidget *table = m_tab->todoTable();
        for (int row = 0; row < 2; ++row)
            QCOMPARE(table->visualItemRect(table->item(row)).height(), 36);
        // Long titles must not make the tab ask for more than the 440 pixels makeTab gives it.
        QVERIFY(m_tab->minimumSizeHint().width() < 440);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(TestTodoTab)
#include "test_todo_tab.moc"
