#pragma once

#include "reminders/ical/ical_document.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zaz::ical {

// What a reminder needs of one to-do item.
struct TodoItem {
    QString uid;
    QString title;
    std::optional<QDateTime> due;
    bool dueIsDate = false;
    std::optional<QDateTime> created;
    // Completed or cancelled: either status, or a COMPLETED time, as other programs count it.
    bool done = false;

    bool operator==(const TodoItem &) const = default;
};

// The to-do item of a document of kind Todo. A due DATE counts as local midnight (and
// dueIsDate tells so); a due time with TZID is read in the time zone the file describes,
// else in the system's zone of that name, else as local time; a floating time is local.
TodoItem readTodoItem(const IcalDocument &document);

} // namespace zaz::ical
