#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// A terminal's line-drawing set as terminfo gives it: the sequences that enter and leave it
// (smacs, rmacs) and, for each character of the VT100 line-drawing set, the character the
// terminal shows it by once in the set (the pairs of acsc), or 0 where it has none.
struct LineDrawing {
  std::string enter;
  std::string leave;
  std::array<char, 128> chars{};

  // Reads acsc: pairs of a VT100 line-drawing character and the terminal's own for it.
  static LineDrawing From(std::string_view acsc, std::string enter, std::string leave);

  // The character that shows a code page 437 glyph in this terminal's set, or 0 where the glyph
  // is none of the set's or the terminal lacks it.
  char CharFor(std::uint8_t glyph) const;

  // Drops the characters that the VT100's set lacks (the arrows and the block), for a set that
  // cannot be trusted to show them.
  void ForgetBeyondVt100();

  friend bool operator==(const LineDrawing&, const LineDrawing&) = default;
};

// The VT100 line-drawing character for a code page 437 glyph, or 0 for a glyph the set does not
// draw. The set has single lines only, so a double or mixed frame piece becomes its single form.
char Vt100LineDrawingOf(std::uint8_t glyph);

}  // namespace rt
