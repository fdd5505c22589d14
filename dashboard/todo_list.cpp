/*
 * Keeps the open reminders the to-do tab shows and carries out the tab's actions against the
 * reminders store in `m_environment`. `refreshAuthorization` sets `m_state` from the store's
 * availability and access, and only the granted state makes `loadReminders` fetch. Each fetch,
 * save and commit answers later through a callback on this object, which sets the status or
 * fetches the list again, and `changed` is emitted for every new list or status. Local to-dos from
 * the model are moved into the store once, guarded by a settings flag that is set only after the
 * move has succeeded.
 */
#include "dashboard/todo_list.h"

#include "base/desktop_texts.h"
#include "base/time_source.h"
#include "data/model.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace zaz {

// The settings flag recording that the one-time move of local to-dos has finished; once it is
// true, `migrateLocalTodosIfNeeded` returns at once.
const QString TodoList::migratedKey = QStringLiteral("didMigrateLocalTodosToReminders");

namespace {

const QString addFailed = QStringLiteral("追加できませんでした。リマインダーを開いて確認してください");
const QString completeFailed = QStringLiteral("完了状態を保存できませんでした");
const QString noList = QStringLiteral("追加先のリマインダーリストがありません");
const QString moved = QStringLiteral("以前のToDoをリマインダーへ移しました");
const QString moveFailed = QStringLiteral("以前のToDoを移せませんでした。内容は端末内に残っています");
const QString fetchFailed = QStringLiteral("リマインダーを読み込めませんでした（%1）");
const QString cannotOpenFolder = QStringLiteral("フォルダを開けるアプリが見つかりません");
const QString itemsSkipped = QStringLiteral("読み込めない項目が%1件あります。ファイルはそのまま残しています");

// An undated reminder sorts after every dated one.
bool dueEarlier(const Reminder &a, const Reminder &b)
{
    // A due that is absent or invalid counts as undated.
    const bool aDated = a.due && a.due->isValid();
    const bool bDated = b.due && b.due->isValid();
    // When exactly one is dated, that one comes first: (dated, undated) gives true and (undated,
    // dated) gives false.
    if (aDated != bDated)
        return aDated;
    // Two undated reminders compare equal, so `stable_sort` keeps their fetched order.
    return aDated && *a.due < *b.due;
}

} // namespace

TodoList::TodoList(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_status(desktop_texts::remindersConnecting(m_environment.store.displayName()))
{
}

QString TodoList::connectTitle() const
{
    // Once access was refused the button offers to check again; in every other state it offers the
    // first connect.
    return m_state == State::Refused ? QStringLiteral("もう一度確認") : QStringLiteral("リマインダーと連携");
}

void TodoList::refreshAuthorization()
{
    const QString storeName = m_environment.store.displayName();
    // An unavailability reason outranks the access answer: the state becomes not connected and the
    // reason becomes the status line.
    if (const QString unavailable = m_environment.store.unavailableReason(); !unavailable.isEmpty()) {
        m_state = State::NotConnected;
        setStatus(unavailable);
        return;
    }
    switch (m_environment.store.access()) {
    case RemindersAccess::Granted:
        m_state = State::Granted;
        setStatus(desktop_texts::remindersConnected(storeName));
        // Granted is the only case that loads; the refused and undetermined cases leave
        // `m_reminders` as it was.
        loadReminders();
        return;
    case RemindersAccess::Refused:
        m_state = State::Refused;
        setStatus(desktop_texts::remindersRefused());
        return;
    case RemindersAccess::NotDetermined:
        m_state = State::NotConnected;
        setStatus(desktop_texts::remindersNotConnected(storeName));
        return;
    }
}

void TodoList::tabShown()
{
    refreshAuthorization();
    // When the store does not ask the user for access, showing the tab starts connecting at once,
    // without waiting for the button.
    if (m_state == State::NotConnected && !m_environment.store.asksForAccess())
        connectReminders();
}

void TodoList::connectReminders()
{
    // With the store unavailable no request is made; the refresh puts its reason back on the
    // status line.
    if (!m_environment.store.unavailableReason().isEmpty()) {
        m_environment.beep();
        refreshAuthorization();
        return;
    }
    if (m_environment.store.asksForAccess())
        m_environment.roomSay(QStringLiteral("リマインダーの許可を確認中…"));
    // The callback refreshes first so that `m_state` matches the new answer before anything else
    // runs.
    m_environment.store.requestAccess(this, [this](bool granted) {
        refreshAuthorization();
        if (!granted) {
            m_environment.roomSay(desktop_texts::roomRemindersRefused());
            return;
        }
        // The refresh has loaded the reminders; the move loads them again when it is done.
        m_environment.roomSay(QStringLiteral("リマインダーとつながったよ。"));
        migrateLocalTodosIfNeeded();
    });
}

void TodoList::loadReminders()
{
    // Outside the granted state the list is emptied instead of fetched, so the tab shows no rows.
    if (m_state != State::Granted) {
        m_reminders.clear();
        emit changed();
        return;
    }
    m_environment.store.fetchIncomplete(
        std::nullopt, this, [this](ReminderFetch fetch) { showFetched(std::move(fetch)); });
}

void TodoList::showFetched(ReminderFetch fetch)
{
    // Sorted before it replaces the list, so the rows on the tab and the row numbers `complete`
    // receives follow the same order.
    std::stable_sort(fetch.reminders.begin(), fetch.reminders.end(), dueEarlier);
    m_reminders = std::move(fetch.reminders);
    // Only trouble changes the status line; a later clean fetch takes its word back.
    if (!fetch.failure.isEmpty()) {
        setStatus(fetchFailed.arg(fetch.failure));
        // `setStatus` has just cleared the flag, so it is set again after the call.
        m_statusTellsOfFetch = true;
    } else if (!fetch.skipped.isEmpty()) {
        setStatus(itemsSkipped.arg(fetch.skipped.size()));
        m_statusTellsOfFetch = true;
    } else if (m_statusTellsOfFetch && m_state == State::Granted) {
        setStatus(desktop_texts::remindersConnected(m_environment.store.displayName()));
    }
    emit changed();
}

void TodoList::add(const QString &text)
{
    // Surrounding whitespace is dropped, so an entry of only spaces counts as empty and just
    // beeps.
    const QString title = text.trimmed();
    if (m_state != State::Granted || title.isEmpty()) {
        m_environment.beep();
        return;
    }
    // The default list is looked up again for each add; without one the add beeps and nothing is
    // saved.
    m_environment.store.fetchDefaultList(this, [this, title](std::optional<ReminderList> list) {
        if (!list) {
            m_environment.beep();
            return;
        }
        m_environment.store.save(
            RemindersStore::createReminder(*list, title), this, [this, title](std::optional<QString> failure) {
                if (failure) {
                    setStatus(addFailed);
                    return;
                }
                // Emitted only after the save succeeded, before the list is fetched again.
                emit added(title);
                loadReminders();
            });
    });
}

void TodoList::complete(int row)
{
    // `row` indexes `m_reminders` in its sorted order; a row out of range, or any row while not
    // granted, only beeps.
    if (m_state != State::Granted || row < 0 || row >= m_reminders.size()) {
        m_environment.beep();
        return;
    }
    // A copy is marked completed; `m_reminders` keeps the row until the reload that follows a
    // successful save.
    Reminder reminder = m_reminders.at(row);
    reminder.markCompleted(m_environment.time.now());
    m_environment.store.save(reminder, this, [this](std::optional<QString> failure) {
        if (failure) {
            setStatus(completeFailed);
            return;
        }
        loadReminders();
    });
}

void TodoList::openReminders()
{
    m_environment.store.fetchDefaultList(this, [this](std::optional<ReminderList> list) {
        // A missing list or one without a folder beeps and leaves the status; only a failed open
        // also sets it.
        if (!list || list->folder.isEmpty()) {
            m_environment.beep();
            return;
        }
        if (!m_environment.openFolder(list->folder)) {
            m_environment.beep();
            setStatus(cannotOpenFolder);
        }
    });
}

void TodoList::migrateLocalTodosIfNeeded()
{
    // With no flag stored the default false means the move has not happened yet.
    if (m_environment.settings.readBool(migratedKey, false))
        return;
    Model &model = m_environment.model;
    // Personal data that could not be read looks empty: moving "nothing" then would
    // mark the move done and hide the real items for good.
    if (model.saveLocked()) {
        setStatus(moveFailed);
        return;
    }
    QStringList texts;
    // Only unfinished to-dos are moved; done ones are dropped with the rest once the move
    // succeeds.
    for (const Todo &todo : model.stored().todos) {
        if (!todo.done)
            texts.append(todo.text);
    }
    if (texts.isEmpty()) {
        // With nothing unfinished the store is not touched: say two done to-dos and no open one,
        // both are cleared and the flag is set.
        if (!model.stored().todos.isEmpty())
            model.update([](StoredData &data) { data.todos.clear(); });
        m_environment.settings.setValue(migratedKey, true);
        return;
    }
    m_environment.store.fetchDefaultList(this, [this, texts](std::optional<ReminderList> list) {
        if (!list) {
            // Nothing is written and the flag stays unset, so the move is tried again after the
            // next grant.
            setStatus(noList);
            return;
        }
        writeMigration(*list, texts);
    });
}

void TodoList::writeMigration(const ReminderList &list, const QStringList &texts)
{
    // Each reminder is staged first and all go out in one commit, so the store gets all of them or
    // none.
    for (const QString &text : texts)
        m_environment.store.saveWithoutCommit(RemindersStore::createReminder(list, text));
    // A failed commit takes back what it wrote, so trying again later cannot duplicate.
    m_environment.store.commit(this, [this](std::optional<QString> failure) {
        if (failure) {
            setStatus(moveFailed);
            return;
        }
        // Local to-dos are cleared and the flag set only after the commit succeeded; a failed
        // commit leaves both for another try.
        m_environment.model.update([](StoredData &data) { data.todos.clear(); });
        m_environment.settings.setValue(migratedKey, true);
        setStatus(moved);
        loadReminders();
    });
}

void TodoList::setStatus(const QString &status)
{
    // Any status set here ends the fetch report, so a later clean fetch does not overwrite this
    // message.
    m_statusTellsOfFetch = false;
    m_status = status;
    emit changed();
}

} // namespace zaz
