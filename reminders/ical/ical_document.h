#pragma once

#include "reminders/reminder.h"

#include <QByteArrayView>

#include <memory>
#include <optional>

struct icalcomponent_impl;
using icalcomponent = struct icalcomponent_impl;

namespace zaz::ical {

struct IcalFree {
    void operator()(icalcomponent *component) const;
};
using IcalPointer = std::unique_ptr<icalcomponent, IcalFree>;

// One calendar item (a vdir file, a server resource) as libical reads it: a calendar holding one to-do item (the
// VTODO without RECURRENCE-ID; further VTODOs of the same UID are its exceptions).
struct IcalDocument {
    enum class Kind {
        Todo,    // a to-do item, sound enough to show and to write back
        NotTodo, // a valid calendar item of another kind (an event, say): not ours
        Skipped, // a file to leave alone; `reason` says why
    };
    Kind kind = Kind::Skipped;
    SkipReason reason = SkipReason::Malformed;
    IcalPointer calendar;
    // The item's VTODO inside `calendar`, and its position among the file's VTODOs.
    icalcomponent *todo = nullptr;
    int todoIndex = 0;
};

// Sets up libical's shared time zone table, which it otherwise does on first use; call it
// before parsing on several threads at once.
void prepareIcalForThreads();

// Parses the bytes of one file. An error libical reports (other than an empty value of a
// property we neither read nor change), an embedded NUL (libical would stop reading
// there), a missing UID or to-dos of several UIDs in one file make it Skipped: such a
// file is neither shown nor written. So does a file past the reading limits (size, line
// length, nesting, time zone rules, time; see IcalLimits), unread beyond them.
IcalDocument readIcalDocument(QByteArrayView bytes);

} // namespace zaz::ical
