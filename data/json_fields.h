#pragma once

#include "data/date_time.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Strict readers and canonical writers of single JSON values, shared by the records.
namespace zaz::json_fields {

QJsonValue fromUuid(const QUuid &id);
QJsonValue fromDate(DateTime date);

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> boolean(const QJsonObject &object, QLatin1StringView key);
std::optional<DateTime> date(const QJsonObject &object, QLatin1StringView key);
// Only the 36-character 8-4-4-4-12 form, either letter case.
std::optional<QUuid> uuid(const QJsonObject &object, QLatin1StringView key);

template <typename Record> QJsonArray fromList(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// Every element must decode, or the whole list fails.
template <typename Record> std::optional<QList<Record>> list(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<Record> record = Record::fromJson(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace zaz::json_fields
