// Colours as the settings keep them: COLORREF values 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace kvx {

using ColorRef = uint32_t;

constexpr ColorRef Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// The system colours the label controls start with.
inline constexpr ColorRef kWindowTextColor = Rgb(0, 0, 0);
inline constexpr ColorRef kButtonFaceColor = Rgb(240, 240, 240);

}  // namespace kvx
