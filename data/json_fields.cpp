/*
 * Reads single typed values out of JSON objects, giving nothing when the key is absent or holds
 * another type, and writes UUIDs and dates in the form the records store.
 */
#include "data/json_fields.h"

namespace zaz::json_fields {

void writeUuid(JsonWriter &out, QLatin1StringView key, const QUuid &id)
{
    out.key(key);
    // Qt writes the hex digits in lower case; `toUpper` gives the stored upper-case form.
    out.value(id.toString(QUuid::WithoutBraces).toUpper());
}

void writeDate(JsonWriter &out, QLatin1StringView key, DateTime date)
{
    out.key(key);
    // The raw double goes out, so a date read from a file is written back unchanged.
    out.value(date.sinceReferenceDate);
}

std::optional<QString> string(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> takeString(JsonNode &object, QLatin1StringView key)
{
    JsonNode *const value = object.member(key);
    // An absent key and a value of another type both give nothing.
    QString *const text = value ? value->as<QString>() : nullptr;
    if (!text)
        return std::nullopt;
    // The node's string is moved from, so each key is read once.
    return std::move(*text);
}

std::optional<bool> boolean(const JsonNode &object, QLatin1StringView key)
{
    const JsonNode *const value = object.member(key);
    const bool *const flag = value ? value->as<bool>() : nullptr;
    if (!flag)
        return std::nullopt;
    return *flag;
}

std::optional<DateTime> date(const JsonNode &object, QLatin1StringView key)
{
    const JsonNode *const value = object.member(key);
    // Only a number node counts; a date held as a string is refused.
    const double *const seconds = value ? value->as<double>() : nullptr;
    if (!seconds)
        return std::nullopt;
    return DateTime{*seconds};
}

std::optional<QUuid> uuid(const JsonNode &object, QLatin1StringView key)
{
    const JsonNode *const value = object.member(key);
    const QString *const text = value ? value->as<QString>() : nullptr;
    // The length check comes first, so a braced 38-character form is refused here.
    if (!text || text->size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const char16_t c = text->at(i).unicode();
        // Indexes 8, 13, 18 and 23 are the dashes of 8-4-4-4-12; every other index must be a hex
        // digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(*text);
}

} // namespace zaz::json_fields
