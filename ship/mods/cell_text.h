#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a cell of a patch holds, as a spreadsheet or a data tool writes it, and a cell as a
// problem shows it.
namespace ship {

struct NumberCell {
  enum class Kind : std::uint8_t { Whole, NotANumber, NotWhole, ThousandsSeparator };
  Kind kind = Kind::NotANumber;
  // For a whole number; one too large for 64 bits stands as a value far outside 16 bits.
  std::int64_t value = 0;
  // Of a number in exponent form: how many significant digits it is written with ("5.95E+03":
  // 3), by which a value that a spreadsheet rounded to its display format can be told.
  std::optional<int> significant_digits;
};

// The minus sign of Unicode, U+2212, which some spreadsheets write for "-".
inline constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// A whole number as tools write one: "1200", "+1200", " 1200 ", "1200.0", "1.2e3", "−1200" (the
// Unicode minus); with a decimal comma too ("1200,0") where the patch's separator is ";".
// "1,200", "1.200" and "1 200" are taken for thousands separators, which no tool needs to write.
NumberCell ReadNumber(std::string_view cell, bool decimal_comma = false);

// A number with at most a few decimals, as a relative change writes its amount ("1.1", "25"):
// `numerator` over 10 to the power `scale`. nullopt for any other text.
struct Decimals {
  std::int64_t numerator = 0;
  int scale = 0;
};
std::optional<Decimals> ReadDecimals(std::string_view text, bool decimal_comma);

struct NameCell {
  std::string bytes;    // the field's bytes
  std::string problem;  // empty when the cell holds a name
};

// A name in the form of the dump: \\ and \xHH, printable ASCII as itself, and each other
// character that code page 437 has as its byte there, as the editor stores a typed one.
NameCell ReadName(std::string_view cell);

// A cell in quotes, as a problem shows it: terminal-safe (rt::TerminalSafe), and only up to
// kQuotedCharacters characters, then "…".
std::string Quote(std::string_view cell);
inline constexpr std::size_t kQuotedCharacters = 60;

// The text without the spaces at its ends, as tools pad cells and header names.
std::string_view WithoutEndSpaces(std::string_view text);

// The value in `digits` upper-case hexadecimal digits: HexOf(0xE9, 2) is "E9".
std::string HexOf(unsigned value, int digits);

}  // namespace ship
