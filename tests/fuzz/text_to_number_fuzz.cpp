// rt::TextToNumber against a model of its grammar written apart from it, then every commit rule
// on the number read. The input is the typed text; its first eight bytes also make a double of
// their own for the rounding functions.
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "editor/commit_rules.h"
#include "runtime/base/values.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "%.*s\n  text (%zu bytes):", static_cast<int>(what.size()), what.data(),
               text.size());
  for (const char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void Expect(bool holds, std::string_view what, std::string_view text) {
  if (!holds) Fail(what, text);
}

// The model. It first cuts out the characters a number can be read from, then reads them with a
// plain scanner; the decimal value itself comes from the C library's strtod, a conversion apart
// from the one TextToNumber uses.

constexpr std::size_t kLookedAt = 128;

bool LeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// After the leading blanks, the first 128 characters, less the blanks among them.
std::string NumberCharacters(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && LeadingBlank(text[start])) ++start;
  std::string kept;
  for (const char c : text.substr(start, kLookedAt))
    if (!LeadingBlank(c) && c != '\r') kept += c;
  return kept;
}

int DigitIn(char c, int base) {
  const char* const digits = "0123456789abcdef";
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int d = 0; d < base; ++d)
    if (digits[d] == lower) return d;
  return -1;
}

// &H and &O numbers: digits while the value stays within 32 bits, then signed 16-bit if it fits
// in 16 bits, else signed 32-bit.
double BasedNumber(std::string_view digits, int base) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int d = DigitIn(c, base);
    if (d < 0 ||
        value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d) > 0xFFFF'FFFFull)
      break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

std::string DigitsAt(std::string_view s, std::size_t& at) {
  std::string digits;
  while (at < s.size() && IsDigit(s[at])) digits += s[at++];
  return digits;
}

double DecimalNumber(std::string_view s, std::string_view text) {
  std::size_t at = 0;
  std::string sign;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) sign = s[at++];
  const std::string whole = DigitsAt(s, at);
  std::string fraction;
  if (at < s.size() && s[at] == '.') {
    ++at;
    fraction = DigitsAt(s, at);
  }
  if (whole.empty() && fraction.empty()) return 0.0;
  std::string exponent = "0";
  if (at < s.size() && IsExponentMark(s[at])) {
    ++at;
    std::string exponent_sign;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) exponent_sign = s[at++];
    const std::string exponent_digits = DigitsAt(s, at);
    if (!exponent_digits.empty()) exponent = exponent_sign + exponent_digits;
  }
  const std::string plain = sign + (whole.empty() ? "0" : whole) + "." + fraction + "e" + exponent;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(plain.c_str(), &end);
  Expect(end == plain.c_str() + plain.size(), "the model composed a number strtod cannot read",
         text);
  if (std::isinf(value)) return std::copysign(DBL_MAX, value);
  return value;
}

double ModelNumber(std::string_view text) {
  const std::string s = NumberCharacters(text);
  if (s.empty() || s[0] != '&') return DecimalNumber(s, text);
  if (s.size() > 1 && (s[1] == 'H' || s[1] == 'h')) return BasedNumber(s.substr(2), 16);
  if (s.size() > 1 && (s[1] == 'O' || s[1] == 'o')) return BasedNumber(s.substr(2), 8);
  return BasedNumber(s.substr(1), 8);
}

// Nearest integer by the floating-point unit's own rounding (to nearest, ties to even), held to
// the type's range; NaN gives 0.
template <class Int>
Int ModelRound(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded <= std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
  if (rounded >= std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void CheckRounding(double value, std::string_view text) {
  Expect(rt::RoundToInt16(value) == ModelRound<std::int16_t>(value), "RoundToInt16", text);
  Expect(rt::RoundToInt32(value) == ModelRound<std::int32_t>(value), "RoundToInt32", text);
}

void CheckLengthCaps(std::string_view text) {
  const std::size_t widths[] = {
      0, 1, 3, 5, 24, text.size(), text.size() + 1, text.empty() ? 0 : text.size() - 1};
  for (const std::size_t width : widths)
    Expect(editor::CapLength(text, width) == text.substr(0, width), "CapLength", text);
}

// A ship value above 0 and below 32000 is stored rounded with the box as typed; any other is
// replaced by "32000". Only 0.5 and less round to 0, so a stored value is 0..32000.
void CheckShipValue(std::string_view text, double number) {
  const editor::RangeCommit commit = editor::CommitShipValue(text);
  if (number > 0.0 && number < 32000.0) {
    Expect(commit.box_text == text, "CommitShipValue changed a value in range", text);
    Expect(commit.value == ModelRound<std::int16_t>(number), "CommitShipValue rounding", text);
    Expect(commit.value >= 0 && commit.value <= 32000, "CommitShipValue stored beyond 0..32000",
           text);
    Expect((commit.value == 0) == (number <= 0.5), "CommitShipValue stored 0 for a value above 0.5",
           text);
  } else {
    Expect(commit.box_text == "32000", "CommitShipValue did not replace a value out of range",
           text);
    Expect(commit.value == 32000, "CommitShipValue stored other than 32000 for its replacement",
           text);
  }
}

// Slot values are rounded and held to 16 bits; a projectile count above 255 is 255.
void CheckSlotValues(std::string_view text, double number) {
  const std::int16_t rounded = ModelRound<std::int16_t>(number);
  Expect(editor::CommitSlotValue(text, false) == rounded, "CommitSlotValue of an axis", text);
  const std::int16_t count = editor::CommitSlotValue(text, true);
  Expect(count == (number > 255.0 ? 255 : rounded), "CommitSlotValue of a projectile count", text);
  Expect(count <= 255, "a projectile count above 255", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const double number = rt::TextToNumber(text);
  const double expected = ModelNumber(text);
  if (!SameDouble(number, expected)) {
    char message[160];
    std::snprintf(message, sizeof message, "TextToNumber gives %.17g, the model %.17g", number,
                  expected);
    Fail(message, text);
  }
  Expect(std::isfinite(number), "TextToNumber gave a value that is not finite", text);

  CheckLengthCaps(text);
  CheckShipValue(text, number);
  CheckSlotValues(text, number);
  CheckRounding(number, text);

  if (size >= sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    CheckRounding(raw, text);
    if (std::isfinite(raw)) {
      const double half = std::trunc(raw) + 0.5;
      CheckRounding(half, text);
      CheckRounding(-half, text);
    }
  }
  return 0;
}
