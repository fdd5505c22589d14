/*
 * Converts a Shortcut to and from a JSON object through one table of keys paired with string
 * members, so writing and reading always use the same eight keys in the same order.
 */
#include "data/shortcut.h"

#include "data/json_fields.h"

#include <array>
#include <utility>

namespace zaz {

using namespace Qt::StringLiterals;

namespace {
// The keys in field order, paired with the member each one codes.
const std::array<std::pair<QLatin1StringView, QString Shortcut::*>, 8> shortcutFields{{
    {"id"_L1, &Shortcut::id},
    {"app"_L1, &Shortcut::app},
    {"os"_L1, &Shortcut::os},
    {"category"_L1, &Shortcut::category},
    {"action"_L1, &Shortcut::action},
    {"keys"_L1, &Shortcut::keys},
    {"keywords"_L1, &Shortcut::keywords},
    {"tip"_L1, &Shortcut::tip},
}};
} // namespace

QJsonObject Shortcut::toJson() const
{
    QJsonObject object;
    for (const auto &[key, member] : shortcutFields)
        object.insert(key, this->*member);
    return object;
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Shortcut shortcut;
    // Each key must yield a string from json_fields::string; the first that does not rejects the
    // whole shortcut instead of leaving that member empty.
    for (const auto &[key, member] : shortcutFields) {
        std::optional<QString> text = json_fields::string(object, key);
        if (!text)
            return std::nullopt;
        shortcut.*member = std::move(*text);
    }
    return shortcut;
}

} // namespace zaz
