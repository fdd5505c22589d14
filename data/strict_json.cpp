/*
 * A recursive-descent recogniser that checks bytes against the JSON grammar without building any
 * value. Grammar walks one pointer from the start of the text towards its end. Each rule advances
 * it past what it accepts, and it returns false at the first mismatch, leaving the pointer
 * wherever it stopped. document accepts one value with only whitespace around it, and a depth
 * counter carried through value, object and array caps the nesting.
 */
#include "strict_json.h"

namespace {

// Counts open containers: 512 nested brackets pass, and a 513th fails because value is then called
// with depth 512.
constexpr int maxDepth = 512;

class Grammar {
public:
    explicit Grammar(QByteArrayView text) : p(text.data()), end(text.data() + text.size()) {}

    bool document()
    {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        // Anything left after the value fails, e.g. "1 2" or "{}x".
        return p == end;
    }

private:
    const char *p;
    const char *end;

    bool atEnd() const { return p == end; }
    // At the end, peek gives '\0', which no rule starts with, so callers need no separate end
    // check.
    char peek() const { return atEnd() ? '\0' : *p; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    void skipSpace()
    {
        while (!atEnd() && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char *word)
    {
        // p advances with each matched letter, so a mismatch leaves it mid-word; the whole parse
        // fails then anyway.
        for (; *word; ++word, ++p)
            if (atEnd() || *p != *word)
                return false;
        return true;
    }

    bool value(int depth)
    {
        switch (peek()) {
        // The depth test comes before the descent, so recursion never exceeds the cap.
        case '{': return depth < maxDepth && object(depth + 1);
        case '[': return depth < maxDepth && array(depth + 1);
        case '"': return string();
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        // Everything else is tried as a number, which fails on any byte other than '-' or a digit,
        // and on the end of the input.
        default: return number();
        }
    }

    bool object(int depth)
    {
        ++p; // '{'
        skipSpace();
        if (peek() == '}')
            return ++p, true;
        for (;;) {
            skipSpace();
            // The '"' test is needed because string() skips its first byte unchecked.
            if (peek() != '"' || !string())
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++p;
            skipSpace();
            if (!value(depth))
                return false;
            skipSpace();
            if (peek() == '}')
                return ++p, true;
            if (peek() != ',')
                return false;
            ++p;
        }
    }

    bool array(int depth)
    {
        ++p; // '['
        skipSpace();
        // After a comma value must parse, so "[1,]" reaches number() on ']' and fails.
        if (peek() == ']')
            return ++p, true;
        for (;;) {
            skipSpace();
            if (!value(depth))
                return false;
            skipSpace();
            if (peek() == ']')
                return ++p, true;
            if (peek() != ',')
                return false;
            ++p;
        }
    }

    bool string()
    {
        ++p; // opening quote
        while (!atEnd()) {
            // Read as unsigned so that UTF-8 bytes from 0x80 up pass the control-character test
            // even where char is signed.
            const auto c = static_cast<unsigned char>(*p++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\' && !escape())
                return false;
        }
        return false;
    }

    bool escape()
    {
        if (atEnd())
            return false;
        const char c = *p++;
        if (c == 'u') {
            for (int i = 0; i < 4; ++i, ++p)
                if (atEnd() || !isHex(*p))
                    return false;
            return true;
        }
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    bool digits()
    {
        if (!isDigit(peek()))
            return false;
        while (isDigit(peek()))
            ++p;
        return true;
    }

    bool number()
    {
        if (peek() == '-')
            ++p;
        // A leading 0 is taken alone, so in "01" the '1' is left over and the caller fails on it.
        if (peek() == '0')
            ++p;
        else if (!digits())
            return false;
        // Fraction and exponent each need at least one digit: "1." and "1e" fail.
        if (peek() == '.') {
            ++p;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p;
            if (peek() == '+' || peek() == '-')
                ++p;
            if (!digits())
                return false;
        }
        return true;
    }
};

} // namespace

bool isStrictJson(QByteArrayView text)
{
    // The Grammar holds only pointers into text and lives for this call.
    return Grammar(text).document();
}
