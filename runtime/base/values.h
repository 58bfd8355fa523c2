#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Number and text conversions, and fixed-length text fields. A text is a byte string: one byte a
// character, any byte value, zero bytes included.
namespace rt {

// A space for zero and positive values, "-" for negative ones, then the decimal digits without
// leading zeros: 0 gives " 0", -5 gives "-5", 255 gives " 255".
std::string NumberToText(std::int32_t value);

// Reads a typed number, never failing:
// - Spaces, TABs and line feeds before the number are skipped; of what follows, at most 128
//   characters are looked at.
// - "&H" or "&h" introduces hexadecimal digits; "&O", "&o" or "&" followed by a digit octal ones.
//   A value that fits in 16 bits is taken as a signed 16-bit number (&HFFFF gives -1), a larger
//   one as a signed 32-bit number (&HFFFFFFFF gives -1, &H10000 gives 65536). A digit that
//   would take the value beyond 32 bits ends the number, as any character that does not fit
//   does (&H123456789 gives &H12345678).
// - Otherwise: an optional sign, digits with at most one decimal point, and an optional exponent
//   (E or D in either case, an optional sign, digits). An exponent without digits counts as 0.
// - Spaces, TABs, line feeds and carriage returns inside the number are skipped ("32 000" reads
//   as 32000), from just after the leading blanks on; this holds for "&H" numbers too.
// - Reading stops at the first character that does not fit; no digits give 0.
// - A type mark after the number (!, #, %, &, @) ends it like any other character: the value is
//   the number as read, whether or not the mark suits it ("1.5%" gives 1.5, "70000%" 70000).
// - A number beyond the range of a double gives the largest finite double of its sign; one too
//   small to be told from zero gives 0.
double TextToNumber(std::string_view text);

// To the nearest integer, a half to the even neighbour (2.5 gives 2, 3.5 gives 4). A value
// beyond the target type saturates to its nearest bound (40000 gives 32767, -1e300 gives
// -32768); NaN gives 0.
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

// The number of characters (bytes).
inline std::size_t TextLength(std::string_view text) {
  return text.size();
}

// The first n characters; the whole text if it is shorter.
inline std::string LeftText(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

// True when both texts have the same length and the same bytes; case counts.
inline bool TextEqual(std::string_view a, std::string_view b) {
  return a == b;
}

// A field that always holds exactly N characters, with no terminator and no length. A new field
// holds N spaces.
template <std::size_t N>
struct FixedText {
  static constexpr std::size_t kWidth = N;
  std::array<char, N> bytes = Spaces();

  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  static constexpr std::array<char, N> Spaces() {
    std::array<char, N> spaces{};
    spaces.fill(' ');
    return spaces;
  }
};

// Stores the first N characters of the text; the rest of the field is filled with spaces.
template <std::size_t N>
void StoreFixedText(FixedText<N>& field, std::string_view text) {
  const std::size_t kept = text.size() < N ? text.size() : N;
  for (std::size_t i = 0; i < N; ++i) field.bytes[i] = i < kept ? text[i] : ' ';
}

// All N characters of the field, whatever bytes they are; nothing is trimmed.
template <std::size_t N>
std::string ReadFixedText(const FixedText<N>& field) {
  return std::string(field.bytes.data(), N);
}

}  // namespace rt
