#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/screen/caption.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"

namespace rt {

// Code page 437 bytes of the single-line box glyphs and the other pictures the runtime draws.
namespace glyph {
inline constexpr std::uint8_t kTopLeft = 0xDA;
inline constexpr std::uint8_t kTopRight = 0xBF;
inline constexpr std::uint8_t kBottomLeft = 0xC0;
inline constexpr std::uint8_t kBottomRight = 0xD9;
inline constexpr std::uint8_t kHorizontal = 0xC4;
inline constexpr std::uint8_t kVertical = 0xB3;
inline constexpr std::uint8_t kTeeRight = 0xC3;  // ├
inline constexpr std::uint8_t kTeeLeft = 0xB4;   // ┤
inline constexpr std::uint8_t kLightShade = 0xB0;
inline constexpr std::uint8_t kArrowUp = 0x1E;
inline constexpr std::uint8_t kArrowDown = 0x1F;
inline constexpr std::uint8_t kBlock = 0xDB;
inline constexpr std::uint8_t kMenuSign = 0xF0;  // ≡
inline constexpr std::uint8_t kCheck = 0xFB;     // √
}  // namespace glyph

struct Colours {
  std::uint8_t fg = 0;
  std::uint8_t bg = 7;
};

// A single-line frame around the rectangle, its inside filled with blanks.
void DrawBox(Screen& screen, const Rect& box, Colours colours);

// The top row of a window's frame as a title bar: filled in the bar's colours between its
// corners, the caption centred on the whole row but kept right of free_left and clipped.
void DrawTitleBar(Screen& screen, const Rect& outer, std::string_view caption, Colours bar,
                  int free_left);

// Darkens the cells right of and below the rectangle, keeping their glyphs.
void DrawShadow(Screen& screen, const Rect& box, const ColourScheme& scheme);
// The rectangle and the cells its shadow darkens.
Rect WithShadow(const Rect& box);

// Writes the caption from (column, row), at most max_width cells, the access key in key_fg.
void DrawCaption(Screen& screen, int column, int row, const Caption& caption, int max_width,
                 Colours colours, std::uint8_t key_fg);

}  // namespace rt
