#include "reminders/ical/ical_document.h"

#include "reminders/ical/ical_parse.h"
#include "reminders/ical/zone_rules.h"

#include <libical/ical.h>

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace zaz::ical {

void IcalFree::operator()(icalcomponent *component) const
{
    icalcomponent_free(component);
}

namespace {

IcalDocument skipped(SkipReason reason)
{
    IcalDocument document;
    document.kind = IcalDocument::Kind::Skipped;
    document.reason = reason;
    return document;
}

// libical drops a property with an empty value and leaves an error in its place, though
// an empty DESCRIPTION or SUMMARY is valid iCalendar that many programs write. Such a gap
// is harmless unless the property is one we read or change.
bool isHarmless(const char *error)
{
    // Both are static, built once and shared by later calls; the pattern is anchored at both ends,
    // so any other wording of an error counts as harmful.
    static const QRegularExpression emptyValue(
        QStringLiteral("^No value for ([A-Z0-9-]+) property\\. Removing entire property:$"));
    static const QStringList needed = {QStringLiteral("UID"), QStringLiteral("DUE"), QStringLiteral("STATUS"),
        QStringLiteral("COMPLETED"), QStringLiteral("RECURRENCE-ID"), QStringLiteral("SEQUENCE")};
    const QRegularExpressionMatch match = emptyValue.match(QString::fromUtf8(error));
    // Example: an empty DESCRIPTION captures DESCRIPTION, which is not in the list, so the error
    // is harmless; an empty DUE is harmful because the item's due would be lost without notice.
    return match.hasMatch() && !needed.contains(match.captured(1));
}

// Recursive: the parser keeps the tree shallow.
bool hasHarmfulErrors(icalcomponent *component)
{
    // libical leaves each error as an X-LIC-ERROR property on the component where it arose, so
    // each level is checked before its children.
    for (icalproperty *error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        if (!isHarmless(icalproperty_get_xlicerror(error)))
            return true;
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (hasHarmfulErrors(child))
            return true;
    }
    return false;
}

bool isException(icalcomponent *todo)
{
    return icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

} // namespace

void prepareIcalForThreads()
{
    // The returned zone is not needed; the call makes libical fill its shared zone table now, on
    // one thread, rather than during a parse.
    icaltimezone_get_utc_timezone();
}

IcalDocument readIcalDocument(QByteArrayView bytes)
{
    // One deadline covers both parsing and the zone check, so a slow parse leaves less time for
    // zoneRulesAreBounded.
    const QDeadlineTimer deadline(IcalLimits::budgetMs);
    std::variant<IcalPointer, SkipReason> parsed = parseIcal(bytes, deadline);
    if (const SkipReason *refused = std::get_if<SkipReason>(&parsed))
        return skipped(*refused);
    IcalPointer calendar = std::move(std::get<IcalPointer>(parsed));
    // A top component other than VCALENDAR, a bare VTODO say, is refused as Malformed rather than
    // read as NotTodo.
    if (icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT || hasHarmfulErrors(calendar.get()))
        return skipped(SkipReason::Malformed);
    if (!zoneRulesAreBounded(calendar.get(), deadline))
        return skipped(SkipReason::TooLarge);

    IcalDocument document;
    const char *uid = nullptr;
    int index = 0;
    for (icalcomponent *todo = icalcomponent_get_first_component(calendar.get(), ICAL_VTODO_COMPONENT); todo;
         todo = icalcomponent_get_next_component(calendar.get(), ICAL_VTODO_COMPONENT), ++index) {
        const char *todoUid = icalcomponent_get_uid(todo);
        // An empty UID is treated like a missing one.
        if (!todoUid || !*todoUid)
            return skipped(SkipReason::NoIdentifier);
        // Every VTODO must carry the first one's UID; a second UID refuses the whole file.
        if (uid && std::strcmp(uid, todoUid) != 0)
            return skipped(SkipReason::Malformed);
        uid = todoUid;
        // The first VTODO without RECURRENCE-ID is the item; a later one without it stays in the
        // file but is not chosen.
        if (!document.todo && !isException(todo)) {
            document.todo = todo;
            document.todoIndex = index;
        }
    }
    // No VTODO at all, an event or an empty calendar, makes the document NotTodo.
    if (!uid) {
        document.kind = IcalDocument::Kind::NotTodo;
        return document;
    }
    // VTODOs that are all exceptions, with no master among them, are refused.
    if (!document.todo)
        return skipped(SkipReason::Malformed);
    document.kind = IcalDocument::Kind::Todo;
    document.calendar = std::move(calendar);
    return document;
}

} // namespace zaz::ical
