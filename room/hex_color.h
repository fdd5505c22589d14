#pragma once

#include "pixel/rgb.h"

#include <string_view>

namespace zaz {

// A "#rrggbb" colour read at compile time, so that the room's many fixed colours cost
// nothing per rendering. Gives the same channels as RGB's text constructor.
consteval RGB hexColor(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        throw "hexColor expects #rrggbb";
    auto digit = [](char ch) {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        throw "hexColor: not a hexadecimal digit";
    };
    auto channel = [&](std::size_t i) { return digit(text[i]) * 16 + digit(text[i + 1]); };
    return RGB(channel(1), channel(3), channel(5));
}

} // namespace zaz
