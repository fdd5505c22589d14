/*
 * Keeps the to-do tab's data in step with a RemindersStore. refreshAuthorization reads the store's
 * access into m_state and the status line and, with access, calls loadReminders, whose fetch lands
 * in showFetched to be sorted and announced through changed. Adding, completing and undoing write
 * through the store and then load again; a completion's revisions are kept for undo during
 * undoOffered. Outside changes are followed only while shown, through one single-shot timer. The
 * first granted connection moves the older local to-dos from the Model into the store, and
 * migratedKey in the settings records that it is done.
 */
#include "dashboard/todo/todo_list.h"

#include "base/desktop_texts.h"
#include "base/time_source.h"
#include "dashboard/todo/due_words.h"
#include "data/model.h"
#include "platform/settings_store.h"
#include "platform/workspace_factory.h"

#include <algorithm>

namespace zaz {

// Set to true only after a move that worked or when nothing undone was left to move; once true,
// migrateLocalTodosIfNeeded returns at once.
const QString TodoList::migratedKey = QStringLiteral("didMigrateLocalTodosToReminders");

namespace {

const QString addFailed = QStringLiteral("追加できませんでした。リマインダーを開いて確認してください");
const QString addFailedBecause = QStringLiteral("追加できませんでした：%1");
const QString completeFailed = QStringLiteral("完了状態を保存できませんでした");
const QString undoFailed = QStringLiteral("元に戻せませんでした");
const QString completedText = QStringLiteral("「%1」を完了しました");
// More than the undo bar can show of a title.
constexpr int longestUndoTitle = 40;
const QString noList = QStringLiteral("追加先のリマインダーリストがありません");
const QString moved = QStringLiteral("以前のToDoをリマインダーへ移しました");
const QString moveFailed = QStringLiteral("以前のToDoを移せませんでした。内容は端末内に残っています");
const QString fetchFailed = QStringLiteral("リマインダーを読み込めませんでした（%1）");
const QString cannotOpenFolder = QStringLiteral("フォルダを開けるアプリが見つかりません");
const QString cannotOpenAddress = QStringLiteral("アドレスを開けるブラウザが見つかりません");
const QString itemsSkipped = QStringLiteral("読み込めない項目が%1件あります。ファイルはそのまま残しています");
const QString itemsSkippedOnServer =
    QStringLiteral("読み込めない項目が%1件あります。サーバー上の項目はそのまま残しています");

// How long after an outside change the list is read again: one reading for the whole burst
// of changes a sync or another program's save makes.
constexpr std::chrono::milliseconds reloadDelay{300};

} // namespace

TodoList::TodoList(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_status(desktop_texts::remindersConnecting(m_environment.store.displayName()))
{
    // The first change starts the 300 ms timer and changes while it runs add nothing: changes at
    // 0, 100 and 250 ms give a single load at 300 ms. Changes that come while the list is hidden
    // are dropped.
    connect(&m_environment.store, &RemindersStore::changed, this, [this] {
        if (!m_shown)
            return;
        if (!m_reload)
            m_reload = m_environment.time.oneShotTimer();
        // Not restarted by later changes, so that a long burst still shows within moments.
        if (!m_reload->isActive())
            m_reload->start(reloadDelay, [this] { loadReminders(); });
    });
}

TodoList::~TodoList()
{
    // The store stops watching once this list, which reacts to its changes, is gone.
    m_environment.store.watchForChanges(false);
}

bool TodoList::openWithDesktop(const QString &folder)
{
    return openAddressWithDesktop(QUrl::fromLocalFile(folder));
}

bool TodoList::openAddressWithDesktop(const QUrl &address)
{
    return createWorkspace()->openUrl(address);
}

void TodoList::setShown(bool shown)
{
    m_shown = shown;
    if (shown) {
        emit cameIntoView();
        refreshAuthorization();
        // Only a store that needs no question connects on showing; one that asks waits for the
        // connect button.
        if (m_state == State::NotConnected && !m_environment.store.asksForAccess())
            connectReminders();
        return;
    }
    // A reload still pending is cancelled and watching stops, so a hidden list reads nothing until
    // it is shown again.
    if (m_reload)
        m_reload->cancel();
    m_environment.store.watchForChanges(false);
}

QString TodoList::connectTitle() const
{
    return m_state == State::Refused ? QStringLiteral("もう一度確認") : QStringLiteral("リマインダーと連携");
}

void TodoList::refreshAuthorization()
{
    const QString storeName = m_environment.store.displayName();
    // Watching is on only while shown with access, and is set again on each refresh so it follows
    // a change of access.
    m_environment.store.watchForChanges(m_shown && m_environment.store.access() == RemindersAccess::Granted);
    // A store that gives an unavailable reason counts as not connected, whatever its access says,
    // and shows the reason as the status.
    if (const QString unavailable = m_environment.store.unavailableReason(); !unavailable.isEmpty()) {
        m_state = State::NotConnected;
        setStatus(unavailable);
        return;
    }
    switch (m_environment.store.access()) {
    case RemindersAccess::Granted:
        m_state = State::Granted;
        setStatus(desktop_texts::remindersConnected(storeName));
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

void TodoList::storeReplaced()
{
    // A request to the store replaced is never answered.
    m_connecting = false;
    // What the old store wrote cannot be taken back through the new one.
    dropUndo();
    // Showing runs the same refresh and may connect at once; a hidden list only refreshes.
    if (m_shown)
        setShown(true);
    else
        refreshAuthorization();
    // The old store's reminders are not this one's.
    if (m_state != State::Granted)
        loadReminders();
}

void TodoList::connectReminders()
{
    // Beeps and refreshes so the status line tells why connecting is impossible.
    if (!m_environment.store.unavailableReason().isEmpty()) {
        m_environment.beep();
        refreshAuthorization();
        return;
    }
    if (m_environment.store.asksForAccess())
        emit roomSays(QStringLiteral("リマインダーの許可を確認中…"));
    // Stays true until the store answers; storeReplaced clears it for a request that will never be
    // answered.
    m_connecting = true;
    m_environment.store.requestAccess(this, [this](bool granted) {
        m_connecting = false;
        refreshAuthorization();
        if (!granted) {
            emit roomSays(desktop_texts::roomRemindersRefused());
            return;
        }
        // The refresh has loaded the reminders; the move loads them again when it is done.
        emit roomSays(QStringLiteral("リマインダーとつながったよ。"));
        migrateLocalTodosIfNeeded();
    });
}

void TodoList::loadReminders()
{
    // Without access the list is emptied rather than left showing what an earlier access fetched.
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
    const QDateTime now = m_environment.time.now();
    // `now` is taken once so every comparison judges overdue against the same moment; stable_sort
    // keeps the store's order for pairs listedBefore cannot tell apart.
    std::stable_sort(fetch.reminders.begin(), fetch.reminders.end(),
        [&now](const Reminder &a, const Reminder &b) { return due_words::listedBefore(a, b, now); });
    m_reminders = std::move(fetch.reminders);
    // Only trouble changes the status line; a later clean fetch takes its word back.
    if (!fetch.failure.isEmpty()) {
        setFailureStatus(fetchFailed.arg(fetch.failure));
    } else if (!fetch.skipped.isEmpty()) {
        // The server wording needs both a serverAddress function and a valid address from it.
        const bool onServer = m_environment.serverAddress && m_environment.serverAddress().isValid();
        setFailureStatus((onServer ? itemsSkippedOnServer : itemsSkipped).arg(fetch.skipped.size()));
    } else if (m_statusTellsOfFailure && m_state == State::Granted) {
        setStatus(desktop_texts::remindersConnected(m_environment.store.displayName()));
    }
    emit changed();
}

void TodoList::add(const QString &text, std::optional<PlannedDue> due)
{
    const QString title = text.trimmed();
    // Both a missing access and a blank title only beep: "  " trims to empty.
    if (m_state != State::Granted || title.isEmpty()) {
        m_environment.beep();
        return;
    }
    m_environment.store.fetchDefaultList(this, [this, title, due](std::optional<ReminderList> list) {
        // Without a default list there is nowhere to add to; it beeps and the status is left as it
        // was.
        if (!list) {
            m_environment.beep();
            return;
        }
        // The due is set only when one was chosen; otherwise the reminder keeps what
        // createReminder gave it.
        Reminder reminder = RemindersStore::createReminder(*list, title);
        if (due) {
            reminder.due = due->when;
            reminder.dueIsDate = due->isDate;
        }
        m_environment.store.save(reminder, this, [this, title](const WriteResult &result) {
            if (result.failure) {
                setFailureStatus(result.reason.isEmpty() ? addFailed : addFailedBecause.arg(result.reason));
                return;
            }
            emit added(title);
            loadReminders();
        });
    });
}

void TodoList::complete(int row)
{
    // -1, sent when nothing is selected, fails the row check and beeps, as does a row past the end
    // of the list.
    if (m_state != State::Granted || row < 0 || row >= m_reminders.size()) {
        m_environment.beep();
        return;
    }
    Reminder reminder = m_reminders.at(row);
    reminder.markCompleted(m_environment.time.now());
    // Runs of blanks become single spaces and the title is cut at 40 characters for the undo bar.
    const QString title = reminder.title.simplified().left(longestUndoTitle);
    m_environment.store.save(reminder, this, [this, identifier = reminder.identifier, title](WriteResult result) {
        if (result.failure) {
            setFailureStatus(completeFailed);
            return;
        }
        emit completed(identifier);
        // Undo is offered only when the store reported what it changed.
        if (!result.revisions.isEmpty())
            offerUndo(std::move(result.revisions), completedText.arg(title));
        // Deleted elsewhere meanwhile: there is nothing left to complete, and its row goes.
        if (result.gone.contains(identifier)) {
            // The row goes at once instead of waiting for the reload's answer.
            m_reminders.removeIf([&](const Reminder &shown) { return shown.identifier == identifier; });
            emit changed();
        }
        loadReminders();
    });
}

void TodoList::offerUndo(QList<ItemRevision> revisions, const QString &text)
{
    // A new completion replaces any earlier offer, so only the latest can be taken back, and
    // restarting the timer counts the 8 seconds from it.
    m_undo = std::move(revisions);
    m_undoText = text;
    if (!m_undoExpiry)
        m_undoExpiry = m_environment.time.oneShotTimer();
    m_undoExpiry->start(undoOffered, [this] {
        dropUndo();
        emit changed();
    });
    emit changed();
}

void TodoList::dropUndo()
{
    m_undo.clear();
    m_undoText.clear();
    if (m_undoExpiry)
        m_undoExpiry->cancel();
}

void TodoList::undo()
{
    if (m_state != State::Granted || m_undo.isEmpty()) {
        m_environment.beep();
        return;
    }
    // Copied before dropUndo clears m_undo; the bar hides at once, so a second undo press beeps
    // instead of restoring twice.
    const QList<ItemRevision> revisions = m_undo;
    dropUndo();
    emit changed();
    // Last change first; the store serves them in order, so the last answer comes last.
    for (qsizetype i = revisions.size() - 1; i >= 0; --i) {
        // The first revision is restored last and only its answer reloads: with three revisions
        // the order is 2, 1, 0, and the answer for 0 loads the list.
        m_environment.store.restore(revisions[i], this, [this, last = i == 0](const WriteResult &result) {
            // setStatus rather than setFailureStatus, so a later clean fetch leaves this word on
            // the status line.
            if (result.failure)
                setStatus(undoFailed);
            if (last)
                loadReminders();
        });
    }
}

void TodoList::openReminders()
{
    // A valid server address takes the place of the list's folder; a missing openInBrowser counts
    // as a failed opening.
    if (const QUrl server = m_environment.serverAddress ? m_environment.serverAddress() : QUrl(); server.isValid()) {
        if (!m_environment.openInBrowser || !m_environment.openInBrowser(server)) {
            m_environment.beep();
            setStatus(cannotOpenAddress);
        }
        return;
    }
    m_environment.store.fetchDefaultList(this, [this](std::optional<ReminderList> list) {
        // A list without a folder beeps without changing the status.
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
    if (m_environment.settings.readBool(migratedKey, false))
        return;
    Model &model = m_environment.model;
    // The items are in the personal data, which may still wait for the keychain's key.
    if (!model.isLoaded()) {
        // Connected only once however often this runs while waiting; the single-shot connection
        // drops itself after the first `loaded`.
        if (!m_migrationWaits)
            connect(
                &model, &Model::loaded, this, [this] { migrateLocalTodosIfNeeded(); }, Qt::SingleShotConnection);
        m_migrationWaits = true;
        return;
    }
    m_migrationWaits = false;
    // Personal data that could not be read looks empty: moving "nothing" then would
    // mark the move done and hide the real items for good.
    if (model.saveLocked()) {
        setStatus(moveFailed);
        return;
    }
    QStringList texts;
    // Only items not done are moved; the done ones go when the local list is cleared after the
    // move.
    for (const Todo &todo : model.stored().todos) {
        if (!todo.done)
            texts.append(todo.text);
    }
    // With nothing undone to move, any leftover done items are cleared and the move is marked done
    // without touching the store.
    if (texts.isEmpty()) {
        if (!model.stored().todos.isEmpty())
            model.update([](StoredData &data) { data.todos.clear(); });
        m_environment.settings.setValue(migratedKey, true);
        return;
    }
    m_environment.store.fetchDefaultList(this, [this, texts](std::optional<ReminderList> list) {
        if (!list) {
            // The move is not marked done, so a later call tries again.
            setStatus(noList);
            return;
        }
        writeMigration(*list, texts);
    });
}

void TodoList::writeMigration(const ReminderList &list, const QStringList &texts)
{
    // Each item is only staged here; the commit below writes them together.
    for (const QString &text : texts)
        m_environment.store.saveWithoutCommit(RemindersStore::createReminder(list, text));
    // A failed commit takes back what it wrote, so trying again later cannot duplicate.
    m_environment.store.commit(this, [this](const WriteResult &result) {
        if (result.failure) {
            setStatus(moveFailed);
            return;
        }
        // The local items are cleared only after the commit worked, so a failed move leaves them
        // in place.
        m_environment.model.update([](StoredData &data) { data.todos.clear(); });
        m_environment.settings.setValue(migratedKey, true);
        setStatus(moved);
        loadReminders();
    });
}

void TodoList::setStatus(const QString &status)
{
    // Every status starts as not telling of failure; setFailureStatus sets the flag after this,
    // since setting it first would be undone here.
    m_statusTellsOfFailure = false;
    m_status = status;
    emit changed();
}

void TodoList::setFailureStatus(const QString &status)
{
    setStatus(status);
    m_statusTellsOfFailure = true;
}

} // namespace zaz
