#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rt {

// The glyph that code page 437 shows for a byte, as a Unicode code point. Byte 0 shows blank and
// bytes 1..31 and 127 their pictures, so no byte of a text ever reaches a terminal as a control.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is this code point, if code page 437 has one (byte 0 excepted).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace rt
