#pragma once

#include "base/strict_json.h"
#include "data/date_time.h"

#include "data/json_writer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Strict readers and canonical writers of single JSON values, shared by the records.
namespace zaz::json_fields {

// A UUID in upper case without braces; a date as its seconds.
void writeUuid(JsonWriter &out, QLatin1StringView key, const QUuid &id);
void writeDate(JsonWriter &out, QLatin1StringView key, DateTime date);

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key);

// The same readers on the strict reader's objects, where a string is moved out of it.
std::optional<QString> takeString(JsonNode &object, QLatin1StringView key);
std::optional<bool> boolean(const JsonNode &object, QLatin1StringView key);
std::optional<DateTime> date(const JsonNode &object, QLatin1StringView key);
// Only the 36-character 8-4-4-4-12 form, either letter case.
std::optional<QUuid> uuid(const JsonNode &object, QLatin1StringView key);

template <typename Record> void writeList(JsonWriter &out, QLatin1StringView key, const QList<Record> &records)
{
    out.key(key);
    out.beginArray();
    for (const Record &record : records)
        record.writeJson(out);
    out.endArray();
}

// Every element must decode, or the whole list fails. The records take their strings
// out of `object`.
template <typename Record> std::optional<QList<Record>> list(JsonNode &object, QLatin1StringView key)
{
    JsonNode *const value = object.member(key);
    JsonNode::Array *const array = value ? value->as<JsonNode::Array>() : nullptr;
    if (!array)
        return std::nullopt;
    QList<Record> records;
    records.reserve(qsizetype(array->size()));
    for (JsonNode &element : *array) {
        std::optional<Record> record = Record::fromJson(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace zaz::json_fields
