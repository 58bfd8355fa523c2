#pragma once

#include <cstdint>

namespace rt {

// The ASCII character that stands in for a code page 437 glyph on a terminal that cannot show
// UTF-8: frames become + - | (= for double lines), accented letters their base letter, the rest
// the closest ASCII look or '?'.
char AsciiGlyph(std::uint8_t byte);

}  // namespace rt
