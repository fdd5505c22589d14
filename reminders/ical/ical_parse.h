#pragma once

#include "reminders/ical/ical_document.h"
#include "reminders/ical/ical_limits.h"
#include "reminders/reminder.h"

#include <QByteArrayView>
#include <QDeadlineTimer>

#include <variant>

namespace zaz::ical {

// Parses the text of one calendar item in linear time within IcalLimits. Lines end
// at LF, CR LF or a lone CR; a line that starts with a blank continues the one before.
// Either the top component or why the item is refused (TooLarge past a size limit or the
// time budget, Malformed when nested too deeply, not iCalendar or more than one calendar).
std::variant<IcalPointer, SkipReason> parseIcal(QByteArrayView text, const QDeadlineTimer &deadline);

} // namespace zaz::ical
