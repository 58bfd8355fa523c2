#pragma once

#include <cstdint>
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
};

// A whole number as tools write one: "1200", "+1200", " 1200 ", "1200.0", "1.2e3". "1,200",
// "1.200" and "1 200" are taken for thousands separators, which no tool needs to write.
NumberCell ReadNumber(std::string_view cell);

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

// The value in `digits` upper-case hexadecimal digits: HexOf(0xE9, 2) is "E9".
std::string HexOf(unsigned value, int digits);

}  // namespace ship
