#include "reminders/ical/ical_parse.h"

#include <libical/ical.h>

#include <QByteArray>

#include <algorithm>
#include <memory>

namespace zaz::ical {

namespace {

struct ParserFree {
    void operator()(icalparser *parser) const { icalparser_free(parser); }
};

// libical reports bad data as errors inside the tree unless told otherwise; what it does
// while reading is set for the whole process, so it is put back afterwards.
class NonFatalErrors {
public:
    NonFatalErrors() : m_before(icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR))
    {
        icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    }
    ~NonFatalErrors() { icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, m_before); }
    NonFatalErrors(const NonFatalErrors &) = delete;
    NonFatalErrors &operator=(const NonFatalErrors &) = delete;

private:
    icalerrorstate m_before;
};

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Calls `take` with each content line of `text`, unfolded and without trailing white
// space, until it answers false; false then. Each byte is looked at once: libical's own
// reader searches the rest of the text for a line end at every 80 bytes, so a long line
// cost it quadratic time.
template <typename Take> bool forEachContentLine(QByteArrayView text, Take take)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    QByteArray line;
    bool started = false;
    const auto flush = [&] {
        while (!line.isEmpty() &&
            (isBlank(line.back()) || isLineEnd(line.back()) || line.back() == '\v' || line.back() == '\f'))
            line.chop(1);
        return take(line);
    };
    const char *const end = text.data() + text.size();
    for (const char *begin = text.data(); begin < end;) {
        const char *lineEnd = std::find_if(begin, end, isLineEnd);
        const QByteArrayView physical(begin, lineEnd - begin);
        if (started && !physical.isEmpty() && isBlank(physical.front())) {
            line.append(physical.sliced(1));
        } else {
            if (started && !flush())
                return false;
            line = physical.toByteArray();
            started = true;
        }
        begin = lineEnd;
        if (begin < end)
            begin += *begin == '\r' && begin + 1 < end && begin[1] == '\n' ? 2 : 1;
    }
    return !started || flush();
}

} // namespace

std::variant<IcalPointer, SkipReason> parseIcal(QByteArrayView text, const QDeadlineTimer &deadline)
{
    if (text.size() > IcalLimits::largestItem)
        return SkipReason::TooLarge;
    // libical reads C strings: it would stop at a NUL and leave the rest unread.
    if (text.contains('\0'))
        return SkipReason::Malformed;

    const NonFatalErrors nonFatal;
    const std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
    IcalPointer root;
    SkipReason refusal = SkipReason::Malformed;
    int depth = 0;
    qint64 copies = 0;
    const bool read = forEachContentLine(text, [&](QByteArray &line) {
        const qint64 values = qMin<qint64>(line.count(',') + 1, 500);
        const qint64 parameters = qMin<qint64>(line.count(';'), 100);
        copies += values * (parameters + 1);
        if (copies > IcalLimits::mostPropertyCopies || deadline.hasExpired()) {
            refusal = SkipReason::TooLarge;
            return false;
        }
        icalcomponent *finished = icalparser_add_line(parser.get(), line.data());
        // The parser's state tells a component begun or ended: its depth is followed
        // here, so that a deep tree is refused before it is built.
        switch (icalparser_get_state(parser.get())) {
        case ICALPARSER_BEGIN_COMP:
            ++depth;
            break;
        case ICALPARSER_END_COMP:
            --depth;
            break;
        case ICALPARSER_SUCCESS:
            depth = 0;
            break;
        default:
            break;
        }
        if (finished && root) {
            icalcomponent_free(finished);
            return false;
        }
        if (finished)
            root.reset(finished);
        return depth <= IcalLimits::deepestNesting;
    });
    if (!read || !root)
        return refusal;
    return root;
}

} // namespace zaz::ical
