#include "runtime/base/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

std::string NumberToText(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

namespace {

constexpr std::size_t kCharactersLookedAt = 128;
// Large enough that any exponent beyond it overflows or underflows a double whatever the at most
// 128 digits before it, small enough to keep the arithmetic far from overflow.
constexpr long kExponentCap = 10000;

bool IsLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsInnerBlank(char c) {
  return IsLeadingBlank(c) || c == '\r';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The characters of a number, with the blanks inside it skipped. At the end it shows '\0', which
// fits no part of a number, just as a zero byte in the text does not.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  char Peek() {
    while (at_ < text_.size() && IsInnerBlank(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  char Take() {
    const char c = Peek();
    ++at_;
    return c;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (IsDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

// Hexadecimal or octal digits: a signed 16-bit value if it fits in 16 bits, else a signed 32-bit.
double ReadBasedDigits(Cursor& cursor, unsigned base) {
  std::uint64_t value = 0;
  for (int digit = DigitValue(cursor.Peek(), base); digit >= 0;
       digit = DigitValue(cursor.Peek(), base)) {
    const std::uint64_t next = value * base + static_cast<unsigned>(digit);
    if (next > std::numeric_limits<std::uint32_t>::max()) break;
    value = next;
    cursor.Take();
  }
  if (value <= std::numeric_limits<std::uint16_t>::max()) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string TakeDigits(Cursor& cursor) {
  std::string digits;
  while (IsDigit(cursor.Peek())) digits += cursor.Take();
  return digits;
}

// The decimal order of magnitude m of the digits times ten to the exponent: the value lies in
// [10^(m-1), 10^m). At least one digit is not zero.
long Magnitude(const std::string& whole, const std::string& fraction, long exponent) {
  const auto first_whole = whole.find_first_not_of('0');
  if (first_whole != std::string::npos) {
    return exponent + static_cast<long>(whole.size() - first_whole);
  }
  const auto first_fraction = fraction.find_first_not_of('0');
  return exponent - static_cast<long>(first_fraction);
}

double ReadDecimal(Cursor& cursor) {
  bool negative = false;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') negative = cursor.Take() == '-';
  const std::string whole = TakeDigits(cursor);
  std::string fraction;
  if (cursor.Peek() == '.') {
    cursor.Take();
    fraction = TakeDigits(cursor);
  }
  if (whole.empty() && fraction.empty()) return 0.0;

  long exponent = 0;
  if (const char mark = cursor.Peek(); mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
    cursor.Take();
    bool exponent_negative = false;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') exponent_negative = cursor.Take() == '-';
    for (const char digit : TakeDigits(cursor)) {
      exponent = std::min(exponent * 10 + (digit - '0'), kExponentCap);
    }
    if (exponent_negative) exponent = -exponent;
  }

  // Composed in the one form that std::from_chars reads the same in every locale.
  std::string composed = negative ? "-" : "";
  composed += whole.empty() ? "0" : whole;
  if (!fraction.empty()) composed += "." + fraction;
  composed += "e" + std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(composed.data(), composed.data() + composed.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Only a value that is not zero can be out of range.
    value = Magnitude(whole, fraction, exponent) > 0 ? std::numeric_limits<double>::max() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

template <class Int>
Int RoundTo(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<Int>::min();
  constexpr double kHighest = std::numeric_limits<Int>::max();
  value = std::clamp(value, kLowest - 1, kHighest + 1);
  const double below = std::floor(value);
  const double rest = value - below;
  double rounded = below + 1;
  if (rest < 0.5 || (rest == 0.5 && std::fmod(below, 2.0) == 0)) rounded = below;
  return static_cast<Int>(std::clamp(rounded, kLowest, kHighest));
}

}  // namespace

double TextToNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsLeadingBlank(text[start])) ++start;
  Cursor cursor(text.substr(start, kCharactersLookedAt));

  if (cursor.Peek() != '&') return ReadDecimal(cursor);
  cursor.Take();
  const char kind = cursor.Peek();
  if (kind == 'H' || kind == 'h') {
    cursor.Take();
    return ReadBasedDigits(cursor, 16);
  }
  if (kind == 'O' || kind == 'o') cursor.Take();
  return ReadBasedDigits(cursor, 8);
}

std::int16_t RoundToInt16(double value) {
  return RoundTo<std::int16_t>(value);
}
std::int32_t RoundToInt32(double value) {
  return RoundTo<std::int32_t>(value);
}

}  // namespace rt
