/*
 * Writes iCalendar text for to-do items. A new item is built whole through libical. Completing an
 * item instead patches the file's own text line by line, so everything it does not change stays
 * byte for byte. The patch is parsed again and checked before it is returned.
 */
#include "platform/reminders/vdir/todo_text.h"

#include "platform/reminders/vdir/ical_document.h"
#include "platform/reminders/vdir/todo_item.h"

#include <libical/ical.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace zaz::vdir {

namespace {

icaltimetype utcTime(const QDateTime &when)
{
    // The time is expressed in UTC and whole seconds; anything below a second is dropped.
    return icaltime_from_timet_with_zone(when.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// Takes ownership of `property` and gives its text, folded, each line ending in CRLF.
QByteArray propertyText(icalproperty *property)
{
    // The _r variant returns a string the caller owns, which is released with free.
    char *text = icalproperty_as_ical_string_r(property);
    QByteArray result(text);
    std::free(text);
    icalproperty_free(property);
    return result;
}

QString withoutControlCharacters(QString text)
{
    // Line endings are joined first: otherwise "a\r\nb" would become "a \nb", with its CR turned
    // into a space.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        // Tab and newline survive; every other C0 control character and DEL becomes a space.
        if ((code < 0x20 && code != u'\t' && code != u'\n') || code == 0x7f)
            c = u' ';
    }
    return text;
}

// One content line of a file: its bytes, continuation lines and line ending included.
struct ContentLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    // The property name in upper case, and for BEGIN and END the component's name.
    QByteArray name;
    QByteArray component;
};

// Splits text into content lines, each running through the continuation lines that start with a
// space or tab. For example, "SUMMARY:ab\r\n c\r\n" is one line, unfolded to "SUMMARY:abc".
QList<ContentLine> contentLines(QByteArrayView text)
{
    QList<ContentLine> lines;
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = begin;
        do {
            const qsizetype newline = text.indexOf('\n', end);
            end = newline < 0 ? text.size() : newline + 1;
        } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
        QByteArray unfolded = text.sliced(begin, end - begin).toByteArray();
        unfolded.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
        ContentLine line{begin, end, {}, {}};
        const qsizetype nameEnd = unfolded.indexOf(':');
        const qsizetype parametersStart = unfolded.indexOf(';');
        // A ';' before the ':' ends the name, so "DUE;TZID=X:..." is named "DUE". A line with no
        // ':' gets no name at all.
        const qsizetype cut = parametersStart >= 0 && parametersStart < nameEnd ? parametersStart : nameEnd;
        if (cut >= 0) {
            line.name = unfolded.first(cut).trimmed().toUpper();
            if (line.name == "BEGIN" || line.name == "END")
                line.component = unfolded.sliced(nameEnd + 1).trimmed().toUpper();
        }
        lines.append(line);
        begin = end;
    }
    return lines;
}

// Where the index-th VTODO of the calendar lies in `lines`: its BEGIN and END lines.
std::optional<std::pair<qsizetype, qsizetype>> todoBlock(const QList<ContentLine> &lines, int index)
{
    // Keeps a stack of open components. Only a VTODO directly inside the VCALENDAR is counted; the
    // short-circuit keeps `seen` from counting nested ones. An END that does not match the
    // innermost open component makes the text unusable.
    QList<QByteArray> open;
    int seen = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ContentLine &line = lines[i];
        if (line.name == "BEGIN") {
            if (line.component == "VTODO" && open == QList<QByteArray>{"VCALENDAR"} && seen++ == index)
                start = i;
            open.append(line.component);
        } else if (line.name == "END") {
            if (open.isEmpty() || open.last() != line.component)
                return std::nullopt;
            open.removeLast();
            // Only the VTODO's own END brings the stack back to the VCALENDAR alone; the END of an
            // alarm inside it leaves two or more open.
            if (start >= 0 && open.size() == 1)
                return std::pair{start, i};
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray newTodoText(const Reminder &reminder, const QDateTime &now)
{
    // The property list ends with a null pointer. The VTODO becomes the calendar's child below,
    // and only the calendar is held by IcalPointer.
    icalcomponent *todo = icalcomponent_vanew(ICAL_VTODO_COMPONENT,
        icalproperty_new_uid(reminder.identifier.toUtf8().constData()), icalproperty_new_dtstamp(utcTime(now)),
        icalproperty_new_created(utcTime(now)), icalproperty_new_lastmodified(utcTime(now)), (void *)nullptr);
    const QString title = withoutControlCharacters(reminder.title);
    // libical reads an empty SUMMARY back as an error.
    if (!title.isEmpty())
        icalcomponent_add_property(todo, icalproperty_new_summary(title.toUtf8().constData()));
    if (reminder.due)
        icalcomponent_add_property(todo, icalproperty_new_due(utcTime(*reminder.due)));
    // A completed reminder gets both the COMPLETED status and its completion time; any other gets
    // NEEDS-ACTION.
    if (reminder.completed) {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(*reminder.completed)));
    } else {
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
    IcalPointer calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
        icalproperty_new_prodid("-//app.zaz.assistant//zaz//JA"), todo, (void *)nullptr));
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray result(text);
    std::free(text);
    return result;
}

std::optional<QByteArray> completedTodoText(QByteArrayView original, const QDateTime &completedAt, const QDateTime &now)
{
    // Parsing tells which VTODO in the file is the item and gives its current sequence.
    const IcalDocument document = readIcalDocument(original);
    if (document.kind != IcalDocument::Kind::Todo)
        return std::nullopt;
    const QList<ContentLine> lines = contentLines(original);
    const auto block = todoBlock(lines, document.todoIndex);
    if (!block)
        return std::nullopt;
    const auto [first, last] = *block;

    // libical renders each new value folded, with every line ending in CRLF.
    const std::array<std::pair<QByteArray, QByteArray>, 5> changes = {{
        {"STATUS", propertyText(icalproperty_new_status(ICAL_STATUS_COMPLETED))},
        {"COMPLETED", propertyText(icalproperty_new_completed(utcTime(completedAt)))},
        {"LAST-MODIFIED", propertyText(icalproperty_new_lastmodified(utcTime(now)))},
        {"DTSTAMP", propertyText(icalproperty_new_dtstamp(utcTime(now)))},
        {"SEQUENCE", propertyText(icalproperty_new_sequence(icalcomponent_get_sequence(document.todo) + 1))},
    }};
    // The file's line-ending style is read from the VTODO's BEGIN line. In a file that uses bare
    // LF, the new lines are converted to match.
    const bool crlf = original.sliced(lines[first].begin, lines[first].end - lines[first].begin).endsWith("\r\n");
    const auto inFileStyle = [crlf](QByteArray text) { return crlf ? text : text.replace("\r\n", "\n"); };

    // The item's own property lines (not those of its alarms), and where its properties
    // end: before its first subcomponent, else before its END line.
    QList<bool> direct(lines.size(), false);
    qsizetype insertAt = last;
    int depth = 0;
    // Depth counts nesting inside the VTODO. Lines at depth 0 belong to the item itself, and the
    // first BEGIN marks where new properties must go. For example, with a VALARM, insertAt is that
    // VALARM's BEGIN line.
    for (qsizetype i = first + 1; i < last; ++i) {
        if (lines[i].name == "BEGIN" && depth++ == 0)
            insertAt = qMin(insertAt, i);
        else if (lines[i].name == "END")
            --depth;
        else
            direct[i] = depth == 0;
    }
    const auto changeOf = [&](qsizetype i) -> qsizetype {
        // Only the item's own lines can match, so a property of the same name inside an alarm is
        // left as it was.
        for (size_t c = 0; direct[i] && c < changes.size(); ++c) {
            if (lines[i].name == changes[c].first)
                return qsizetype(c);
        }
        return -1;
    };
    std::array<bool, changes.size()> present{};
    for (qsizetype i = first + 1; i < last; ++i) {
        if (const qsizetype c = changeOf(i); c >= 0)
            present[c] = true;
    }

    // Each changed property goes where its first line was; repeats of it are dropped.
    QByteArray result;
    std::array<bool, changes.size()> written{};
    // Properties the item lacks are inserted just before insertAt. For one it has, the first
    // occurrence is replaced in place and later repeats are dropped. Two STATUS lines thus become
    // a single new STATUS line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == insertAt) {
            for (size_t c = 0; c < changes.size(); ++c) {
                if (!present[c])
                    result += inFileStyle(changes[c].second);
            }
        }
        const qsizetype c = changeOf(i);
        if (c < 0)
            result += original.sliced(lines[i].begin, lines[i].end - lines[i].begin);
        else if (!std::exchange(written[c], true))
            result += inFileStyle(changes[c].second);
    }

    // The patch is returned only if it still reads as a to-do that is done and has the original
    // UID; otherwise the caller gets nothing to write.
    const IcalDocument patched = readIcalDocument(result);
    if (patched.kind != IcalDocument::Kind::Todo)
        return std::nullopt;
    const TodoItem item = readTodoItem(patched);
    if (!item.done || item.uid != readTodoItem(document).uid)
        return std::nullopt;
    return result;
}

} // namespace zaz::vdir
