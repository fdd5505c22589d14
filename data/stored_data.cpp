/*
 * Encodes and decodes the user's three record lists as one JSON object. Each record type writes
 * its fields to a JsonWriter in alphabetical key order, and reads them back by name through the
 * json_fields helpers, failing as a whole when any field is absent or mistyped. StoredData chains
 * these through writeList and list. encodeStoredData and decodeStoredData are the byte-level entry
 * points: encoding presizes the writer from the record texts, and decoding first runs the strict
 * reader, then walks the node it returns.
 */
#include "data/stored_data.h"

#include "base/strict_json.h"
#include "data/json_fields.h"

namespace zaz {

using namespace Qt::StringLiterals;
namespace fields = json_fields;

// The one-argument constructors delegate to the full one with a fresh random UUID and the current
// time.
Note::Note(QString text) : Note(QUuid::createUuid(), std::move(text), DateTime::now())
{
}

Note::Note(QUuid id, QString text, DateTime updated) : id(id), text(std::move(text)), updated(updated)
{
}

void Note::writeJson(JsonWriter &out) const
{
    out.beginObject();
    fields::writeUuid(out, "id"_L1, id);
    out.key("text"_L1);
    out.value(text);
    fields::writeDate(out, "updated"_L1, updated);
    out.endObject();
}

std::optional<Note> Note::fromJson(JsonNode &object)
{
    // Every field is looked up before the check, so one absent or mistyped field rejects the
    // record; no field has a default.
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

void Todo::writeJson(JsonWriter &out) const
{
    out.beginObject();
    // Keys go out alphabetically (created, done, id, text), the order the header sets for every
    // record; moving these lines changes the bytes written.
    fields::writeDate(out, "created"_L1, created);
    out.key("done"_L1);
    out.value(done);
    fields::writeUuid(out, "id"_L1, id);
    out.key("text"_L1);
    out.value(text);
    out.endObject();
}

std::optional<Todo> Todo::fromJson(JsonNode &object)
{
    auto id = fields::uuid(object, "id"_L1);
    auto text = fields::takeString(object, "text"_L1);
    // `!done` below tests whether the field was found, not its value: a stored false still gives
    // an engaged optional and passes.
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

void ClipboardEntry::writeJson(JsonWriter &out) const
{
    out.beginObject();
    // Alphabetical again: date, id, text.
    fields::writeDate(out, "date"_L1, date);
    fields::writeUuid(out, "id"_L1, id);
    out.key("text"_L1);
    out.value(text);
    out.endObject();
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

void StoredData::writeJson(JsonWriter &out) const
{
    out.beginObject();
    fields::writeList(out, "clipboard"_L1, clipboard);
    fields::writeList(out, "notes"_L1, notes);
    fields::writeList(out, "todos"_L1, todos);
    out.endObject();
}

std::optional<StoredData> StoredData::fromJson(JsonNode &object)
{
    // Lists are found by key, so reading order is free; one missing or unreadable list discards
    // the other two as well.
    auto notes = fields::list<Note>(object, "notes"_L1);
    auto todos = fields::list<Todo>(object, "todos"_L1);
    auto clipboard = fields::list<ClipboardEntry>(object, "clipboard"_L1);
    if (!notes || !todos || !clipboard)
        return std::nullopt;
    return StoredData{std::move(*notes), std::move(*todos), std::move(*clipboard)};
}

namespace {
// Each text's UTF-16 length, which is its UTF-8 length for ASCII, plus the fixed part of
// its record: the output is written with few reallocations.
template <typename Record> qsizetype expectedSize(const QList<Record> &records)
{
    // A guess of the fixed bytes per record: two notes of 10 and 30 characters give 110 + 130 =
    // 240.
    constexpr qsizetype perRecord = 100;
    qsizetype size = 0;
    for (const Record &record : records)
        size += record.text.size() + perRecord;
    return size;
}
} // namespace

std::optional<QByteArray> encodeStoredData(const StoredData &data)
{
    // Room for the outer object and its three list keys, so all-empty data starts the writer at 64
    // bytes; the total is only a starting capacity.
    constexpr qsizetype frame = 64;
    JsonWriter out(frame + expectedSize(data.notes) + expectedSize(data.todos) + expectedSize(data.clipboard));
    data.writeJson(out);
    return std::move(out).take();
}

std::optional<StoredData> decodeStoredData(QByteArrayView json)
{
    // Malformed text stops here, before any record is looked at.
    std::optional<JsonNode> value = readStrictJson(json);
    if (!value)
        return std::nullopt;
    return StoredData::fromJson(*value);
}

} // namespace zaz
