#pragma once

#include "base/strict_json.h"
#include "data/date_time.h"
#include "data/json_writer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zaz {

// The user's personal data and its JSON coding. Each record encodes to one JSON object
// whose keys are its field names, in alphabetical order as older versions wrote them; decoding is strict: every key
// present with its JSON type, UUIDs in either letter case, unknown keys ignored. A record decodes from the strict
// reader's value and takes its strings out of it.

struct Note {
    QUuid id;
    QString text;
    DateTime updated;

    // A new note: fresh id, updated now.
    explicit Note(QString text);
    Note(QUuid id, QString text, DateTime updated);

    void writeJson(JsonWriter &out) const;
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

    void writeJson(JsonWriter &out) const;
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

    void writeJson(JsonWriter &out) const;
    static std::optional<ClipboardEntry> fromJson(JsonNode &value);
    friend bool operator==(const ClipboardEntry &, const ClipboardEntry &) = default;
};

// The one value that is stored: three ordered lists, empty when fresh.
struct StoredData {
    QList<Note> notes;
    QList<Todo> todos;
    QList<ClipboardEntry> clipboard;

    void writeJson(JsonWriter &out) const;
    static std::optional<StoredData> fromJson(JsonNode &value);
    friend bool operator==(const StoredData &, const StoredData &) = default;
};

// Compact UTF-8 JSON of `data`, written in one pass at about its own size; nothing when a
// date is not a finite number, which JSON cannot carry (a file written with it could never
// be read back).
std::optional<QByteArray> encodeStoredData(const StoredData &data);
// The value of a JSON text, or nothing when the text is not well-formed JSON or any
// record in it breaks the rules above; no partial result.
std::optional<StoredData> decodeStoredData(QByteArrayView json);

} // namespace zaz
