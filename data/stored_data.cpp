#include "data/stored_data.h"

#include "base/strict_json.h"
#include "data/json_fields.h"

#include <QJsonDocument>

#include <cmath>

namespace zaz {

using namespace Qt::StringLiterals;
namespace fields = json_fields;

Note::Note(QString text) : Note(QUuid::createUuid(), std::move(text), DateTime::now())
{
}

Note::Note(QUuid id, QString text, DateTime updated) : id(id), text(std::move(text)), updated(updated)
{
}

QJsonObject Note::toJson() const
{
    return {{"id"_L1, fields::fromUuid(id)}, {"text"_L1, text}, {"updated"_L1, fields::fromDate(updated)}};
}

std::optional<Note> Note::fromJson(JsonNode &object)
{
    auto id = fields::uuid(object, "id"_L1);
    auto text = fields::takeString(object, "text"_L1);
    auto updated = fields::date(object, "updated"_L1);
    if (!id || !text || !updated)
        return std::nullopt;
    return Note(*id, std::move(*text), *updated);
}

Todo::Todo(QString text) : Todo(QUuid::createUuid(), std::move(text), false, DateTime::now())
{
}

Todo::Todo(QUuid id, QString text, bool done, DateTime created)
    : id(id), text(std::move(text)), done(done), created(created)
{
}

QJsonObject Todo::toJson() const
{
    return {{"id"_L1, fields::fromUuid(id)}, {"text"_L1, text}, {"done"_L1, done},
        {"created"_L1, fields::fromDate(created)}};
}

std::optional<Todo> Todo::fromJson(JsonNode &object)
{
    auto id = fields::uuid(object, "id"_L1);
    auto text = fields::takeString(object, "text"_L1);
    auto done = fields::boolean(object, "done"_L1);
    auto created = fields::date(object, "created"_L1);
    if (!id || !text || !done || !created)
        return std::nullopt;
    return Todo(*id, std::move(*text), *done, *created);
}

ClipboardEntry::ClipboardEntry(QString text) : ClipboardEntry(QUuid::createUuid(), std::move(text), DateTime::now())
{
}

ClipboardEntry::ClipboardEntry(QUuid id, QString text, DateTime date) : id(id), text(std::move(text)), date(date)
{
}

QJsonObject ClipboardEntry::toJson() const
{
    return {{"id"_L1, fields::fromUuid(id)}, {"text"_L1, text}, {"date"_L1, fields::fromDate(date)}};
}

std::optional<ClipboardEntry> ClipboardEntry::fromJson(JsonNode &object)
{
    auto id = fields::uuid(object, "id"_L1);
    auto text = fields::takeString(object, "text"_L1);
    auto date = fields::date(object, "date"_L1);
    if (!id || !text || !date)
        return std::nullopt;
    return ClipboardEntry(*id, std::move(*text), *date);
}

QJsonObject StoredData::toJson() const
{
    return {{"notes"_L1, fields::fromList(notes)}, {"todos"_L1, fields::fromList(todos)},
        {"clipboard"_L1, fields::fromList(clipboard)}};
}

std::optional<StoredData> StoredData::fromJson(JsonNode &object)
{
    auto notes = fields::list<Note>(object, "notes"_L1);
    auto todos = fields::list<Todo>(object, "todos"_L1);
    auto clipboard = fields::list<ClipboardEntry>(object, "clipboard"_L1);
    if (!notes || !todos || !clipboard)
        return std::nullopt;
    return StoredData{std::move(*notes), std::move(*todos), std::move(*clipboard)};
}

namespace {
bool allDatesFinite(const StoredData &data)
{
    const auto finite = [](DateTime date) { return std::isfinite(date.sinceReferenceDate); };
    return std::all_of(data.notes.begin(), data.notes.end(), [&](const Note &n) { return finite(n.updated); }) &&
        std::all_of(data.todos.begin(), data.todos.end(), [&](const Todo &t) { return finite(t.created); }) &&
        std::all_of(
            data.clipboard.begin(), data.clipboard.end(), [&](const ClipboardEntry &c) { return finite(c.date); });
}
} // namespace

std::optional<QByteArray> encodeStoredData(const StoredData &data)
{
    if (!allDatesFinite(data))
        return std::nullopt;
    return QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact);
}

std::optional<StoredData> decodeStoredData(QByteArrayView json)
{
    std::optional<JsonNode> value = readStrictJson(json);
    if (!value)
        return std::nullopt;
    return StoredData::fromJson(*value);
}

} // namespace zaz
