#pragma once

#include "base/time_source.h"
#include "reminders/reminder.h"
#include "reminders/reminders_store.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zaz {

class Model;
class SettingsStore;

// What the to-do tab does, apart from its widgets: it follows the reminders store's
// access, lists the open reminders by due date (following outside changes while on show), adds and completes them,
// opens the default list's folder, and once moves the older local to-do items into the store. Every store answer
// arrives later on this thread; the status line and the list change only then. A refused action beeps and changes
// nothing. It lives as long as the program's reminders store, with or without a tab to show it: a store the user
// has said yes to (a server account) is connected through it before the dashboard is ever built.
class TodoList : public QObject {
    Q_OBJECT

public:
    struct Environment {
        RemindersStore &store;
        // Where "didMigrateLocalTodosToReminders" is kept.
        SettingsStore &settings;
        // The personal data holding the older local to-do items.
        Model &model;
        TimeSource &time;
        std::function<void()> beep;
        // Opens a folder with the desktop's handler; false when that failed.
        std::function<bool(const QString &folder)> openFolder = openWithDesktop;
        // The address of the server the reminders live on, where they do; the open button
        // shows it in the browser instead of a list's folder.
        std::function<QUrl()> serverAddress = {};
        // Opens a web address with the desktop's browser; false when that failed.
        std::function<bool(const QUrl &address)> openInBrowser = openAddressWithDesktop;
    };

    static bool openWithDesktop(const QString &folder);
    static bool openAddressWithDesktop(const QUrl &address);

    enum class State { NotConnected, Granted, Refused };

    static const QString migratedKey;

    explicit TodoList(Environment environment, QObject *parent = nullptr);
    ~TodoList() override;

    State state() const { return m_state; }
    QString status() const { return m_status; }
    // The connect button's title for the current state.
    QString connectTitle() const;
    // The time the dues on show are told against.
    QDateTime now() const { return m_environment.time.now(); }
    // The open reminders on show, in display order.
    const QList<Reminder> &reminders() const { return m_reminders; }

    // Reads the access state again and, with access, loads the reminders.
    void refreshAuthorization();
    // Whether the list is on show. Each showing reads the access and the reminders again,
    // and connects a store that needs no question, so that its first use is its
    // connection; while shown, changes made by other programs are followed as they come.
    void setShown(bool shown);
    bool shown() const { return m_shown; }
    // The store behind the list was replaced by another: its access and reminders are read
    // afresh, and the old store's reminders go.
    void storeReplaced();
    // Asks for access; once granted, moves the local items and loads the reminders.
    void connectReminders();
    // Whether an access request is on its way to the store in place.
    bool connecting() const { return m_connecting; }
    // When a new reminder is due: a whole day, or a time of day.
    struct PlannedDue {
        QDateTime when;
        bool isDate = false;
    };
    // Adds a reminder titled `text` without the blanks around it, due as `due` says.
    void add(const QString &text, std::optional<PlannedDue> due = std::nullopt);
    // Completes the reminder at `row`; -1 for no selection.
    void complete(int row);
    // How long taking back the last completion is offered.
    static constexpr std::chrono::seconds undoOffered{8};
    // Whether the last completion can still be taken back, and the words that tell of it.
    bool canUndo() const { return !m_undo.isEmpty(); }
    QString undoText() const { return m_undoText; }
    // Takes back the last completion: the item stands again exactly as it was, and a
    // repeating item's next occurrence made by the completion goes.
    void undo();
    // Opens the server's address in the browser, or else the default list's folder.
    void openReminders();
    void loadReminders();
    // Moves the local to-do items into the store, once.
    void migrateLocalTodosIfNeeded();

signals:
    // The state, the status line or the list changed.
    void changed();
    // A reminder titled `title` was added.
    void added(const QString &title);
    // The reminder `identifier` was completed here.
    void completed(const QString &identifier);
    // The list came on show.
    void cameIntoView();
    // A sentence for the room to say, where a room is on show.
    void roomSays(const QString &text);

private:
    void setStatus(const QString &status);
    // A status that tells of a request that went wrong: the next fetch that works takes it back.
    void setFailureStatus(const QString &status);
    void showFetched(ReminderFetch fetch);
    void writeMigration(const ReminderList &list, const QStringList &texts);
    void offerUndo(QList<ItemRevision> revisions, const QString &text);
    void dropUndo();

    Environment m_environment;
    State m_state = State::NotConnected;
    QString m_status;
    // Whether the status line tells of a request that went wrong (a fetch, an add, a
    // completion), to be cleared by a fetch that works.
    bool m_statusTellsOfFailure = false;
    QList<Reminder> m_reminders;
    bool m_shown = false;
    bool m_connecting = false;
    bool m_migrationWaits = false;
    // Gathers a burst of outside changes into one reading of the list.
    std::unique_ptr<Timer> m_reload;
    // What the last completion changed, while taking it back is offered.
    QList<ItemRevision> m_undo;
    QString m_undoText;
    std::unique_ptr<Timer> m_undoExpiry;
};

} // namespace zaz
