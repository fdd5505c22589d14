#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zaz {

// One keyboard shortcut of some application, as the shortcut guide describes it.
// Coded like the stored records: one JSON object, every key a string, all required.
struct Shortcut {
    QString id; // a text identifier, not a UUID
    QString app;
    QString os;
    QString category;
    QString action;
    QString keys;
    QString keywords;
    QString tip;

    QJsonObject toJson() const;
    static std::optional<Shortcut> fromJson(const QJsonValue &value);
    friend bool operator==(const Shortcut &, const Shortcut &) = default;
};

} // namespace zaz
