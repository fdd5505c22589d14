#include "reminders/ical/todo_text.h"

#include "reminders/ical/ical_document.h"
#include "reminders/ical/ical_values.h"
#include "reminders/ical/todo_item.h"

#include <libical/ical.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace zaz::ical {

namespace {

// Takes ownership of `property` and gives its text, folded, each line ending in CRLF.
QByteArray propertyText(icalproperty *property)
{
    char *text = icalproperty_as_ical_string_r(property);
    QByteArray result(text);
    std::free(text);
    icalproperty_free(property);
    return result;
}

QString withoutControlCharacters(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : text) {
        const char16_t code = c.unicode();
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

// Where the line starting at `from` ends, past its line ending: CRLF, LF or a bare CR,
// as programs write either.
qsizetype endOfLine(QByteArrayView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '\n')
            return i + 1;
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    }
    return text.size();
}

QList<ContentLine> contentLines(QByteArrayView text)
{
    QList<ContentLine> lines;
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = begin;
        do
            end = endOfLine(text, end);
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
        QByteArray unfolded = text.sliced(begin, end - begin).toByteArray();
        for (const char *fold : {"\r\n ", "\r\n\t", "\n ", "\n\t", "\r ", "\r\t"})
            unfolded.replace(fold, "");
        ContentLine line{begin, end, {}, {}};
        const qsizetype nameEnd = unfolded.indexOf(':');
        const qsizetype parametersStart = unfolded.indexOf(';');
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

// The line ending `line` is written with.
QByteArray lineEndingOf(QByteArrayView text, const ContentLine &line)
{
    const QByteArrayView whole = text.sliced(line.begin, line.end - line.begin);
    if (whole.endsWith("\r\n"))
        return "\r\n";
    if (whole.endsWith('\r'))
        return "\r";
    return "\n";
}

// Where the index-th VTODO of the calendar lies in `lines`: its BEGIN and END lines.
std::optional<std::pair<qsizetype, qsizetype>> todoBlock(const QList<ContentLine> &lines, int index)
{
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
            if (start >= 0 && open.size() == 1)
                return std::pair{start, i};
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray newTodoText(const Reminder &reminder, const QDateTime &now)
{
    icalcomponent *todo = icalcomponent_vanew(ICAL_VTODO_COMPONENT,
        icalproperty_new_uid(reminder.identifier.toUtf8().constData()), icalproperty_new_dtstamp(utcTime(now)),
        icalproperty_new_created(utcTime(now)), icalproperty_new_lastmodified(utcTime(now)), (void *)nullptr);
    const QString title = withoutControlCharacters(reminder.title);
    // libical reads an empty SUMMARY back as an error.
    if (!title.isEmpty())
        icalcomponent_add_property(todo, icalproperty_new_summary(title.toUtf8().constData()));
    if (reminder.due) {
        icalcomponent_add_property(
            todo, icalproperty_new_due(reminder.dueIsDate ? dateValue(*reminder.due) : utcTime(*reminder.due)));
    }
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
    const IcalDocument document = readIcalDocument(original);
    if (document.kind != IcalDocument::Kind::Todo)
        return std::nullopt;
    const QList<ContentLine> lines = contentLines(original);
    const auto block = todoBlock(lines, document.todoIndex);
    if (!block)
        return std::nullopt;
    const auto [first, last] = *block;

    // How each property of the item changes. The repeat rule goes: the item stands for the
    // occurrence completed now, and whoever completes it writes the next one as an item of
    // its own.
    enum class When { Always, IfPresent, Remove };
    struct Change {
        QByteArray name;
        QByteArray text;
        When when;
    };
    const std::array<Change, 7> changes = {{
        {"STATUS", propertyText(icalproperty_new_status(ICAL_STATUS_COMPLETED)), When::Always},
        {"COMPLETED", propertyText(icalproperty_new_completed(utcTime(completedAt))), When::Always},
        {"LAST-MODIFIED", propertyText(icalproperty_new_lastmodified(utcTime(now))), When::Always},
        {"DTSTAMP", propertyText(icalproperty_new_dtstamp(utcTime(now))), When::Always},
        {"SEQUENCE", propertyText(icalproperty_new_sequence(icalcomponent_get_sequence(document.todo) + 1)),
            When::Always},
        {"PERCENT-COMPLETE", propertyText(icalproperty_new_percentcomplete(100)), When::IfPresent},
        {"RRULE", {}, When::Remove},
    }};
    const QByteArray lineEnding = lineEndingOf(original, lines[first]);
    const auto inFileStyle = [&lineEnding](QByteArray text) { return text.replace("\r\n", lineEnding); };

    // The item's own property lines (not those of its alarms), and where its properties
    // end: before its first subcomponent, else before its END line.
    QList<bool> direct(lines.size(), false);
    qsizetype insertAt = last;
    int depth = 0;
    for (qsizetype i = first + 1; i < last; ++i) {
        if (lines[i].name == "BEGIN" && depth++ == 0)
            insertAt = qMin(insertAt, i);
        else if (lines[i].name == "END")
            --depth;
        else
            direct[i] = depth == 0;
    }
    const auto changeOf = [&](qsizetype i) -> qsizetype {
        for (size_t c = 0; direct[i] && c < changes.size(); ++c) {
            if (lines[i].name == changes[c].name)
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == insertAt) {
            for (size_t c = 0; c < changes.size(); ++c) {
                if (!present[c] && changes[c].when == When::Always)
                    result += inFileStyle(changes[c].text);
            }
        }
        const qsizetype c = changeOf(i);
        if (c < 0)
            result += original.sliced(lines[i].begin, lines[i].end - lines[i].begin);
        else if (!std::exchange(written[c], true))
            result += inFileStyle(changes[c].text);
    }

    const IcalDocument patched = readIcalDocument(result);
    if (patched.kind != IcalDocument::Kind::Todo)
        return std::nullopt;
    const TodoItem item = readTodoItem(patched);
    if (!item.done || item.uid != readTodoItem(document).uid)
        return std::nullopt;
    return result;
}

} // namespace zaz::ical
