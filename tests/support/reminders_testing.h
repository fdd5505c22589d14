#pragma once

// Helpers shared by the reminders store suites: waiting for the stores' answers, and
// writing item files as other programs would.

#include "reminders/reminders_store.h"
#include "tests/support/files.h"

#include <QTest>

#include <optional>

namespace zaz::testing {

// Makes a request whose answer arrives on the event loop and waits for it.
template <typename Answer, typename Request> Answer answerOf(Request request)
{
    QObject receiver;
    std::optional<Answer> answer;
    request(&receiver, [&](Answer value) { answer = std::move(value); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000))
        qFatal("the reminders store never answered");
    return std::move(*answer);
}

inline ReminderFetch fetchIncomplete(RemindersStore &store, std::optional<DueWindow> window = std::nullopt)
{
    return answerOf<ReminderFetch>(
        [&](QObject *receiver, auto done) { store.fetchIncomplete(window, receiver, std::move(done)); });
}

inline std::optional<ReminderList> defaultList(RemindersStore &store)
{
    return answerOf<std::optional<ReminderList>>(
        [&](QObject *receiver, auto done) { store.fetchDefaultList(receiver, std::move(done)); });
}

inline bool requestAccess(RemindersStore &store)
{
    return answerOf<bool>([&](QObject *receiver, auto done) { store.requestAccess(receiver, std::move(done)); });
}

inline WriteResult saveReporting(RemindersStore &store, const Reminder &reminder)
{
    return answerOf<WriteResult>(
        [&](QObject *receiver, auto done) { store.save(reminder, receiver, std::move(done)); });
}

// The failure of saving `reminder`, if any.
inline std::optional<QString> save(RemindersStore &store, const Reminder &reminder)
{
    return saveReporting(store, reminder).failure;
}

inline std::optional<QString> commit(RemindersStore &store)
{
    return answerOf<WriteResult>([&](QObject *receiver, auto done) {
        store.commit(receiver, std::move(done));
    }).failure;
}

inline WriteResult restore(RemindersStore &store, const ItemRevision &revision)
{
    return answerOf<WriteResult>(
        [&](QObject *receiver, auto done) { store.restore(revision, receiver, std::move(done)); });
}

inline QStringList titles(const QList<Reminder> &reminders)
{
    QStringList result;
    for (const Reminder &reminder : reminders)
        result.append(reminder.title);
    return result;
}

// A calendar file holding one to-do item with `lines` (each ending in CRLF) after its UID.
inline QByteArray todoFile(const QByteArray &uid, const QByteArray &lines = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other Program//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
        "\r\nDTSTAMP:20240101T000000Z\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

} // namespace zaz::testing
