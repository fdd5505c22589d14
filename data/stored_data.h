#pragma once

#include "base/strict_json.h"
#include "data/date_time.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zaz {

// The user's personal data and its JSON coding. Each record encodes to one JSON object
// whose keys are its field names; decoding is strict: every key present with its JSON
// type, UUIDs in either letter case, unknown keys ignored. A record decodes from the
// strict reader's value and takes its strings out of it.

struct Note {
    QUuid id;
    QString text;
    DateTime updated;

    // A new note: fresh id, updated now.
    explicit Note(QString text);
    Note(QUuid id, QString text, DateTime updated);

    QJsonObject toJson() const;
    static std::optional<Note> fromJson(JsonNode &value);
    friend bool operator==(const Note &, const Note &) = default;
};

// An item of the older file-based to-do list; kept only until it moves elsewhere.
struct Todo {
    QUuid id;
    QString text;
    bool done = false;
    DateTime created;

    // A new item: fresh id, not done, created now.
    explicit Todo(QString text);
    Todo(QUuid id, QString text, bool done, DateTime created);

    QJsonObject toJson() const;
    static std::optional<Todo> fromJson(JsonNode &value);
    friend bool operator==(const Todo &, const Todo &) = default;
};

struct ClipboardEntry {
    QUuid id;
    QString text;
    DateTime date;

    // A new entry: fresh id, taken now.
    explicit ClipboardEntry(QString text);
    ClipboardEntry(QUuid id, QString text, DateTime date);

    QJsonObject toJson() const;
    static std::optional<ClipboardEntry> fromJson(JsonNode &value);
    friend bool operator==(const ClipboardEntry &, const ClipboardEntry &) = default;
};

// The one value that is stored: three ordered lists, empty when fresh.
struct StoredData {
    QList<Note> notes;
    QList<Todo> todos;
    QList<ClipboardEntry> clipboard;

    QJsonObject toJson() const;
    static std::optional<StoredData> fromJson(JsonNode &value);
    friend bool operator==(const StoredData &, const StoredData &) = default;
};

// Compact UTF-8 JSON of `data`; nothing when a date is not a finite number, which JSON
// cannot carry (a file written with it could never be read back).
std::optional<QByteArray> encodeStoredData(const StoredData &data);
// The value of a JSON text, or nothing when the text is not well-formed JSON or any
// record in it breaks the rules above; no partial result.
std::optional<StoredData> decodeStoredData(QByteArrayView json);

} // namespace zaz
