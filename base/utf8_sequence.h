#pragma once

namespace zaz::utf8 {

// Decodes the sequence of two to four bytes that starts at `in`, whose first byte is not
// ASCII, to UTF-16 at `out`, and moves both past it. Nothing is written and false comes
// back when the bytes are not well-formed UTF-8: a stray continuation byte, an overlong
// form, an encoded surrogate, a code point beyond U+10FFFF, or a sequence cut short by
// `stop`. Always inline, as a text in a non-Latin script calls it for nearly every
// character.
[[gnu::always_inline]] inline bool decodeSequence(const unsigned char *&in, const unsigned char *stop, char16_t *&out)
{
    const auto continues = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    const unsigned lead = in[0];
    if (lead >= 0xC2 && lead < 0xE0) {
        if (stop - in < 2 || !continues(in[1]))
            return false;
        *out++ = char16_t((lead & 0x1F) << 6 | (in[1] & 0x3F));
        in += 2;
        return true;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        if (stop - in < 3 || !continues(in[1]) || !continues(in[2]))
            return false;
        const unsigned codePoint = (lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
        if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        *out++ = char16_t(codePoint);
        in += 3;
        return true;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        if (stop - in < 4 || !continues(in[1]) || !continues(in[2]) || !continues(in[3]))
            return false;
        const unsigned codePoint = (lead & 0x07) << 18 | (in[1] & 0x3F) << 12 | (in[2] & 0x3F) << 6 | (in[3] & 0x3F);
        if (codePoint < 0x10000 || codePoint > 0x10FFFF)
            return false;
        *out++ = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + (codePoint & 0x3FF));
        in += 4;
        return true;
    }
    return false; // a continuation byte, C0 or C1 (always overlong), or F5 to FF
}

} // namespace zaz::utf8
