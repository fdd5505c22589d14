// Fuzz entry over the reader of reminder items: the bytes of one .ics item, as a list
// folder or a server hands it over. Besides crashes and hangs it checks that an open item
// it reads can be completed into an item that reads back as completed, or not at all.

#include "reminders/ical/ical_document.h"
#include "reminders/ical/todo_item.h"
#include "reminders/ical/todo_text.h"

#include <cstdint>
#include <cstdlib>

using namespace zaz::ical;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    const IcalDocument document = readIcalDocument(input);
    if (document.kind != IcalDocument::Kind::Todo)
        return 0;
    const TodoItem item = readTodoItem(document);
    if (item.done)
        return 0;
    const QDateTime when(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    if (const std::optional<QByteArray> completed = completedTodoText(input, when, when)) {
        const IcalDocument again = readIcalDocument(*completed);
        if (again.kind != IcalDocument::Kind::Todo || !readTodoItem(again).done)
            std::abort();
    }
    return 0;
}
