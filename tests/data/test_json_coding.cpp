#include "base/strict_json.h"
#include "data/shortcut.h"
#include "data/stored_data.h"

#include <QtTest>

#include <algorithm>
#include <bit>
#include <limits>

using namespace zaz;

using namespace Qt::StringLiterals;

namespace {
const QUuid noteId = QUuid::fromString(u"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab");
const QUuid todoId = QUuid::fromString(u"00000000-0000-0000-0000-00000000000a");
const QUuid clipId = QUuid::fromString(u"ffffffff-eeee-dddd-cccc-bbbbbbbbbbbb");

// A document with one record of each kind, each field valid; cases replace one piece.
QByteArray document(const QByteArray &note = R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":1})",
    const QByteArray &todo = R"({"id":"00000000-0000-0000-0000-00000000000A","text":"t","done":false,"created":2})",
    const QByteArray &clip = R"({"id":"FFFFFFFF-EEEE-DDDD-CCCC-BBBBBBBBBBBB","text":"c","date":3})")
{
    return R"({"notes":[)" + note + R"(],"todos":[)" + todo + R"(],"clipboard":[)" + clip + "]}";
}

// The one note of `json` as Qt's own reader sees it, which is how older versions read the
// store: what is written must read back the same there too.
QJsonObject onlyNoteAsQtReadsIt(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return document.object().value("notes"_L1).toArray().first().toObject();
}
} // namespace

class TestJsonCoding : public QObject {
    Q_OBJECT
private slots:
    void freshDataIsThreeEmptyArrays()
    {
        const std::optional<QByteArray> json = encodeStoredData(StoredData{});
        QVERIFY(json);
        QCOMPARE(*json, R"({"clipboard":[],"notes":[],"todos":[]})");
        const std::optional<StoredData> back = decodeStoredData(*json);
        QVERIFY(back);
        QCOMPARE(*back, StoredData{});
    }

    void encodesCompactWithUpperCaseIdsAndNumericDates()
    {
        StoredData data;
        data.notes.append(Note(noteId, u"say \"hi\"\n日本"_s, DateTime{1.5}));
        data.todos.append(Todo(todoId, u"t"_s, true, DateTime{-0.25}));
        data.clipboard.append(ClipboardEntry(clipId, u"c"_s, DateTime{787000000.123456}));
        // The text holds a quote and a line break, which come out escaped.
        const QByteArray expected = "{\"clipboard\":[{\"date\":787000000.123456,\"id\":\"FFFFFFFF-EEEE-DDDD-CCCC-"
                                    "BBBBBBBBBBBB\",\"text\":\"c\"}],"
                                    "\"notes\":[{\"id\":\"6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB\",\"text\":\"say "
                                    "\\\"hi\\\"\\n日本\",\"updated\":1.5}],"
                                    "\"todos\":[{\"created\":-0.25,\"done\":true,\"id\":\"00000000-0000-0000-0000-"
                                    "00000000000A\",\"text\":\"t\"}]}";
        QCOMPARE(*encodeStoredData(data), expected);
    }

    void datesRoundTripToTheBit_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("reference instant") << 0.0;
        QTest::newRow("half second") << 1.5;
        QTest::newRow("before the reference") << -978307200.125;
        QTest::newRow("today with microseconds") << 787000000.123456;
        QTest::newRow("a third") << 1.0 / 3.0;
        QTest::newRow("tiny") << 1e-7;
        QTest::newRow("huge") << 1e21;
        QTest::newRow("2^60 exactly") << 1152921504606846976.0;
        QTest::newRow("negative whole seconds") << -31536000.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("largest integer a double holds exactly") << 9007199254740993.0 - 1;
        QTest::newRow("just below 2^63") << 9223372036854774784.0;
        QTest::newRow("2^63, past the integers") << 9223372036854775808.0;
        QTest::newRow("-2^63") << -9223372036854775808.0;
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("largest double") << -std::numeric_limits<double>::max();
    }
    void datesRoundTripToTheBit()
    {
        QFETCH(double, seconds);
        StoredData data;
        data.notes.append(Note(noteId, u"x"_s, DateTime{seconds}));
        const QByteArray json = *encodeStoredData(data);
        const std::optional<StoredData> back = decodeStoredData(json);
        QVERIFY(back);
        QCOMPARE(
            std::bit_cast<quint64>(back->notes.first().updated.sinceReferenceDate), std::bit_cast<quint64>(seconds));
        const QJsonValue asQtReadsIt = onlyNoteAsQtReadsIt(json).value("updated"_L1);
        QVERIFY(asQtReadsIt.isDouble());
        QCOMPARE(asQtReadsIt.toDouble(), seconds);
    }

    void referenceInstantIsStartOf2001Utc()
    {
        QCOMPARE(DateTime{0}.toQDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(DateTime::fromQDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC)), DateTime{1.5});
    }

    void textRoundTripsExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("starts with U+FEFF") << u"\uFEFFpasted from a file with a byte-order mark"_s;
        QTest::newRow("U+FEFF after an escape") << u"line\n\uFEFFnext"_s;
        QTest::newRow("control characters and NUL") << QString(u"a\u0001\u001f\0b\t\b\f\r"_s);
        QTest::newRow("escapes between multi-byte characters") << u"日\"本\"\\語\n😀/"_s;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"x"_s;
        QTest::newRow("lone low surrogate before a pair") << QString(QChar(0xDC00)) + u"😀"_s;
        QTest::newRow("high surrogate at the very end") << u"end"_s + QChar(0xDBFF);
        QTest::newRow("surrogates in the wrong order") << QString(QChar(0xDE00)) + QChar(0xD83D);
        QTest::newRow("line and paragraph separators") << u"a b c"_s;
        QTest::newRow("no-break space and DEL") << u"a bc"_s;
        QTest::newRow("emoji with joiner and variation") << u"👩‍💻❤️🇯🇵"_s;
        QTest::newRow("highest code point") << u"􏿿"_s;
        QTest::newRow("backslash before u, as text") << u"\\u0041 \""_s;
        QTest::newRow("every boundary of UTF-8") << u"߿ࠀ￿𐀀"_s;
    }
    void textRoundTripsExactly()
    {
        QFETCH(QString, text);
        StoredData data;
        data.notes.append(Note(noteId, text, DateTime{1}));
        const QByteArray json = *encodeStoredData(data);
        const std::optional<StoredData> back = decodeStoredData(json);
        QVERIFY(back);
        QCOMPARE(back->notes.first().text, text);
        QCOMPARE(onlyNoteAsQtReadsIt(json).value("text"_L1).toString(), text);
        // Raw control characters are not allowed in a JSON string.
        QVERIFY(std::none_of(json.begin(), json.end(), [](char c) { return uchar(c) < 0x20; }));
    }

    void keepsOrderOfEveryList()
    {
        StoredData data;
        for (int i = 0; i < 5; ++i) {
            data.notes.append(Note(QString::number(i)));
            data.todos.append(Todo(QString::number(4 - i)));
            data.clipboard.append(ClipboardEntry(QString::number(i * 7)));
        }
        data.todos[2].done = true;
        const std::optional<StoredData> back = decodeStoredData(*encodeStoredData(data));
        QVERIFY(back);
        QCOMPARE(*back, data);
    }

    void accepts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QUuid>("noteIdAfter");
        QTest::newRow("lower-case id") << document() << noteId;
        QTest::newRow("upper-case id") << document(
                                              R"({"id":"6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB","text":"n","updated":1})")
                                       << noteId;
        QTest::newRow("keys in another order, spaces between tokens")
            << QByteArray(" {\n \"clipboard\" : [ ] ,\t\"todos\":[],\"notes\":[{\"updated\":1.0e0,\"text\":\"n\","
                          "\"id\":\"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\"}]}\r\n")
            << noteId;
        QTest::newRow("unknown keys anywhere")
            << QByteArray(R"({"version":2,"notes":[{"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n",)"
                          R"("updated":1,"pinned":true}],"todos":[],"clipboard":[],"extra":{"a":[null]}})")
            << noteId;
        QTest::newRow("repeated key: the last one counts")
            << document(R"({"id":"not an id","text":"n","updated":1,"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"})")
            << noteId;
    }
    void accepts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QUuid, noteIdAfter);
        const std::optional<StoredData> data = decodeStoredData(json);
        QVERIFY(data);
        QCOMPARE(data->notes.first().id, noteIdAfter);
        // Unknown keys are dropped and ids come out in upper case when written again.
        const QByteArray again = *encodeStoredData(*data);
        QVERIFY(!again.contains("pinned") && !again.contains("extra") && !again.contains("version"));
        QVERIFY(again.contains("6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB"));
    }

    void rejectsTheWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no clipboard key") << QByteArray(R"({"notes":[],"todos":[]})");
        QTest::newRow("no notes key") << QByteArray(R"({"todos":[],"clipboard":[]})");
        QTest::newRow("list is null") << QByteArray(R"({"notes":null,"todos":[],"clipboard":[]})");
        QTest::newRow("list is an object") << QByteArray(R"({"notes":{},"todos":[],"clipboard":[]})");
        QTest::newRow("element not an object") << document("[]");
        QTest::newRow("note without text") << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","updated":1})");
        QTest::newRow("text is null") << document(
            R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":null,"updated":1})");
        QTest::newRow("text is a number")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":5,"updated":1})");
        QTest::newRow("date as a string")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":"1"})");
        QTest::newRow("date as ISO text")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":"2001-01-01T00:00:00Z"})");
        QTest::newRow("done as a number")
            << document({}, R"({"id":"00000000-0000-0000-0000-00000000000A","text":"t","done":0,"created":2})");
        QTest::newRow("done missing") << document(
            {}, R"({"id":"00000000-0000-0000-0000-00000000000A","text":"t","created":2})");
        QTest::newRow("clipboard entry without date")
            << document({}, {}, R"({"id":"FFFFFFFF-EEEE-DDDD-CCCC-BBBBBBBBBBBB","text":"c"})");
        QTest::newRow("id in braces") << document(
            R"({"id":"{6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab}","text":"n","updated":1})");
        QTest::newRow("id without dashes")
            << document(R"({"id":"6f1c2d3e4a5b4c6d8e7f0123456789ab","text":"n","updated":1})");
        QTest::newRow("id one digit short")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789a","text":"n","updated":1})");
        QTest::newRow("id with a non-hex letter")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ag","text":"n","updated":1})");
        QTest::newRow("id is a number") << document(R"({"id":7,"text":"n","updated":1})");
        QTest::newRow("top level is an array") << QByteArray("[]");
        QTest::newRow("empty text") << QByteArray();
        QTest::newRow("trailing comma") << QByteArray(R"({"notes":[],"todos":[],"clipboard":[],})");
        QTest::newRow("text after the document") << QByteArray(R"({"notes":[],"todos":[],"clipboard":[]} x)");
        QTest::newRow("raw tab inside a string")
            << document("{\"id\":\"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\",\"text\":\"a\tb\",\"updated\":1}");
        QTest::newRow("number without leading digit")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":.5})");
        QTest::newRow("number ending in a point")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":1.})");
        QTest::newRow("number out of range")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":1e999})");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + document();
        QTest::newRow("invalid UTF-8") << document(
            "{\"id\":\"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\",\"text\":\"\xff\",\"updated\":1}");
        QTest::newRow("UTF-8 sequence cut by an escape")
            << document("{\"id\":\"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab\",\"text\":\"\xe6\x97\\n\",\"updated\":1}");
        QTest::newRow("number too small for a double")
            << document(R"({"id":"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab","text":"n","updated":1e-400})");
        QTest::newRow("cut short") << document().chopped(1);
    }
    void rejectsTheWholeDocument()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!decodeStoredData(json));
    }

    void grammar_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("scalars in an array")
            << QByteArray(R"([true,false,null,-0,0.5E-3,1e+5,"\u00e9\/\b\f\n\r\t"])") << true;
        QTest::newRow("nested") << QByteArray(R"({"a":[{"b":[[]]},{}]})") << true;
        QTest::newRow("lone minus") << QByteArray("[-]") << false;
        QTest::newRow("leading zero") << QByteArray("[01]") << false;
        QTest::newRow("exponent without digits") << QByteArray("[1e]") << false;
        QTest::newRow("plus sign") << QByteArray("[+1]") << false;
        QTest::newRow("misspelt literal") << QByteArray("[tru]") << false;
        QTest::newRow("unknown escape") << QByteArray(R"(["\x"])") << false;
        QTest::newRow("short unicode escape") << QByteArray(R"(["\u12g4"])") << false;
        QTest::newRow("unterminated string") << QByteArray("[\"abc") << false;
        QTest::newRow("single quotes") << QByteArray("{'a':1}") << false;
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})") << false;
        QTest::newRow("two values") << QByteArray("[] []") << false;
        QTest::newRow("512 levels") << QByteArray(512, '[') + QByteArray(512, ']') << true;
        QTest::newRow("513 levels") << QByteArray(513, '[') + QByteArray(513, ']') << false;
    }
    void grammar()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, wellFormed);
        QCOMPARE(parseStrictJson(text).has_value(), wellFormed);
    }

    // String bodies, read eight bytes at a time where they allow it: each is tried at every
    // position within a word and must read as Qt's reader reads it, well-formed or not.
    void stringsReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("two bytes, lowest") << QByteArray("\xC2\x80");
        QTest::newRow("two bytes, overlong") << QByteArray("\xC1\xBF");
        QTest::newRow("three bytes, lowest") << QByteArray("\xE0\xA0\x80");
        QTest::newRow("three bytes, overlong") << QByteArray("\xE0\x9F\xBF");
        QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF");
        QTest::newRow("four bytes, lowest") << QByteArray("\xF0\x90\x80\x80");
        QTest::newRow("four bytes, overlong") << QByteArray("\xF0\x8F\xBF\xBF");
        QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80");
        QTest::newRow("byte FF") << QByteArray("\xFF");
        QTest::newRow("stray continuation byte") << QByteArray("\x80");
        QTest::newRow("cut short by ASCII") << QByteArray("\xE3\x81"
                                                          "A");
        QTest::newRow("cut short by the closing quote") << QByteArray("\xF0\x9F\x98");
        QTest::newRow("cut short by an escape") << QByteArray("\xE3\x81\\n");
        QTest::newRow("escapes among Japanese") << QByteArray(R"(日\"本\\語\n\u00e9\ud83d\ude00/)");
        QTest::newRow("escaped lone surrogate") << QByteArray(R"(\udc00x)");
        QTest::newRow("a line of a memo")
            << QByteArray(R"(今日のメモ: 牛乳とパンを買う。\nMeeting at 10:00 \"team\" \\)");
    }
    void stringsReadAsQtReadsThem()
    {
        QFETCH(QByteArray, body);
        for (qsizetype before = 0; before <= 8; ++before) {
            const QByteArray text = "[\"" + QByteArray(before, 'a') + body + QByteArray(8 - before, 'z') + "\"]";
            QJsonParseError error{};
            const QJsonDocument asQt = QJsonDocument::fromJson(text, &error);
            const std::optional<QJsonValue> value = parseStrictJson(text);
            QVERIFY2(value.has_value() == (error.error == QJsonParseError::NoError), text.constData());
            if (value)
                QCOMPARE(value->toArray(), asQt.array());
        }
    }

    // Members are gathered and sorted before they go into the object: the order they are
    // written in must not matter, and of repeated keys the last one written counts.
    void objectsReadTheSameInAnyKeyOrder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("descending") << QByteArray(R"({"c":3,"b":2,"a":1})")
                                    << QJsonObject{{"a", 1}, {"b", 2}, {"c", 3}};
        QTest::newRow("repeated key") << QByteArray(R"({"a":1,"b":2,"a":3})") << QJsonObject{{"a", 3}, {"b", 2}};
        QTest::newRow("repeated key, descending")
            << QByteArray(R"({"b":1,"a":2,"b":3,"b":4})") << QJsonObject{{"a", 2}, {"b", 4}};
        QTest::newRow("keys beyond ASCII") << QByteArray(R"({"鍵":1,"é":2,"z":3,"😀":4})")
                                           << QJsonObject{{"z", 3}, {u"é"_s, 2}, {u"鍵"_s, 1}, {u"😀"_s, 4}};
        QByteArray many = "{";
        QJsonObject manyExpected;
        for (int n = 2000; n > 0; --n) {
            many += "\"k" + QByteArray::number(n) + "\":" + QByteArray::number(n) + ',';
            manyExpected.insert(u"k%1"_s.arg(n), n);
        }
        many.back() = '}';
        QTest::newRow("2000 keys, shuffled by their digits") << many << manyExpected;
    }
    void objectsReadTheSameInAnyKeyOrder()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonObject, expected);
        const std::optional<QJsonValue> value = parseStrictJson(text);
        QVERIFY(value && value->isObject());
        QCOMPARE(value->toObject(), expected);
    }

    void refusesToEncodeADateJsonCannotHold_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void refusesToEncodeADateJsonCannotHold()
    {
        QFETCH(double, seconds);
        StoredData data;
        data.todos.append(Todo(todoId, u"t"_s, false, DateTime{seconds}));
        QVERIFY(!encodeStoredData(data));
    }

    void newRecordsGetFreshIdsAndTheCurrentTime()
    {
        const DateTime before = DateTime::now();
        const Todo first(u"a"_s);
        const Todo second(u"a"_s);
        QVERIFY(first.id != second.id);
        QVERIFY(!first.id.isNull());
        QVERIFY(!first.done);
        QVERIFY(first.created.sinceReferenceDate >= before.sinceReferenceDate);
        QVERIFY(first.created.sinceReferenceDate < before.sinceReferenceDate + 60);
    }

    void shortcutRoundTripsAndNeedsEveryKey()
    {
        const Shortcut shortcut{u"copy-1"_s, u"Editor"_s, u"mac"_s, u"編集"_s, u"コピー"_s, u"⌘C"_s, u"copy"_s, u""_s};
        const QJsonObject json = shortcut.toJson();
        QCOMPARE(json.keys(),
            QStringList({u"action"_s, u"app"_s, u"category"_s, u"id"_s, u"keys"_s, u"keywords"_s, u"os"_s, u"tip"_s}));
        QCOMPARE(Shortcut::fromJson(json), shortcut);
        for (const QString &key : json.keys()) {
            QJsonObject missing = json;
            missing.remove(key);
            QVERIFY2(!Shortcut::fromJson(missing), qPrintable(key));
            QJsonObject wrongType = json;
            wrongType.insert(key, 1);
            QVERIFY2(!Shortcut::fromJson(wrongType), qPrintable(key));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonCoding)
#include "test_json_coding.moc"
