#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>

namespace zaz {

// Compact UTF-8 JSON written straight from the caller's values into one growing buffer,
// with no document built in between: a store of large texts is written in one pass at
// about the size of its output. Commas are placed by the writer; the caller nests
// objects and arrays and gives each member its key first.
class JsonWriter {
public:
    // `expectedSize` is a guess at the output's length, kept so the buffer grows rarely.
    explicit JsonWriter(qsizetype expectedSize = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // `name` is plain ASCII without quotes or backslashes.
    void key(QLatin1StringView name);
    // Control characters, quotes and backslashes are escaped; an unpaired surrogate,
    // which UTF-8 cannot carry, is written as its \u escape and so reads back as itself;
    // so is U+FEFF, which Qt's reader would drop at the start of a string.
    void value(QStringView text);
    // Read back to the bit by any reader that rounds correctly. Integral values are
    // written without a fraction. A NaN or an infinity, which JSON cannot carry, fails
    // the whole text.
    void value(double number);
    void value(bool flag);

    // The text, or nothing when a value could not be written.
    std::optional<QByteArray> take() &&;

private:
    void separate();

    QByteArray m_out;
    bool m_needsComma = false;
    bool m_failed = false;
};

} // namespace zaz
