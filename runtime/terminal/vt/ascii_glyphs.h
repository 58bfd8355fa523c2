#pragma once

#include <cstdint>

namespace rt {

// The ASCII character that stands in for a code page 437 glyph on a terminal that cannot show
// UTF-8: frames become + - | (= for double lines), accented letters their base letter, the rest
// the closest ASCII look or '?'. The shades keep their order from light to dark below the full
// block, so that a scroll bar's track and thumb, and the desktop, stay apart.
char AsciiGlyph(std::uint8_t byte);

}  // namespace rt
