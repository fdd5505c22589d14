#pragma once

#include <cstdint>
#include <string_view>

namespace zaz {

// An 8-bit colour without alpha. Arithmetic is done in doubles and brought back by
// clamping to 0–255 and truncating towards zero, never by rounding.
struct RGB {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr RGB() = default;
    // Callers pass components in 0–255; they are stored as they are.
    constexpr RGB(int red, int green, int blue)
        : r(static_cast<std::uint8_t>(red)), g(static_cast<std::uint8_t>(green)), b(static_cast<std::uint8_t>(blue))
    {
    }
    // "#rrggbb", "rrggbb", "#rgb", optionally "0x…"; unreadable text gives black.
    explicit RGB(std::string_view hex);

    // Blend towards `other` by t, clamped to 0–1 (NaN counts as 0).
    [[nodiscard]] RGB mix(RGB other, double t) const;
    // Scale every channel by f (the factor itself is not clamped).
    [[nodiscard]] RGB mul(double f) const;
};

// Clamps a channel value to 0–255 and truncates it towards zero.
std::uint8_t clampChannel(double v);

} // namespace zaz
