#pragma once

#include <string>
#include <string_view>

// The bytes of a patch as text. Spreadsheets save CSV as UTF-8, with or without a byte order
// mark, or as UTF-16 ("Unicode text"); what follows reads only UTF-8 without the mark.
namespace ship {

struct PatchText {
  // The text, byte order marks left out: the bytes themselves where they are that, else decoded.
  std::string_view view;
  std::string decoded;
  bool is_decoded = false;
  std::string_view utf8() const { return is_decoded ? std::string_view(decoded) : view; }
  // Byte order marks left out inside the text, as Gnumeric writes one in each piece of UTF-16.
  std::size_t inner_marks = 0;
  // Why the bytes are not text of an encoding that is read, on which line; empty when they are.
  std::string problem;
  int problem_line = 0;
};

// UTF-8, and UTF-16 of either byte order with its mark, or without one where the first
// character is ASCII (its zero byte shows the order). The text may view the bytes, which must
// then outlive it.
PatchText DecodePatch(std::string_view bytes);

// Where a line ends at `at` in text: 0 when it does not, else the length of the line end (a line
// feed, a carriage return and line feed, or a lone carriage return).
std::size_t LineEndAt(std::string_view text, std::size_t at);

}  // namespace ship
