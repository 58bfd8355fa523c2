/*
 * Turns the text of patch cells into numbers and name bytes, and quotes cells for messages.
 * ReadNumber strips spaces and the sign, rules out thousands separators and leaves the rest to
 * Decimal, which works on the digits in integers, with no floating-point rounding. ReadDecimals
 * keeps a fraction as numerator and scale instead, and ReadName walks a name character by
 * character. What can't be read is told in the result: a kind, an empty optional or a problem
 * text.
 */
#include "ship/mods/cell_text.h"

#include <array>

#include "runtime/base/cp437.h"
#include "runtime/base/utf8.h"

namespace ship {

namespace {

using Kind = NumberCell::Kind;

// Beyond this a value is only known to lie outside every field's range.
constexpr std::size_t kMostDigits = 12;
// Larger than the twelve-digit values that are computed exactly, and small enough to negate in 64
// bits.
constexpr std::int64_t kFarOutside = std::int64_t{1} << 48;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t DigitsFrom(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

// The separators of thousands in the numbers of spreadsheets' locales: no-break spaces too.
constexpr std::array<std::string_view, 5> kThousands = {",", ".", " ", "\xC2\xA0", "\xE2\x80\xAF"};

// "1,200", "12.345.678", "1 200,5": digit groups of three after a first of one to three.
bool HasThousandsSeparator(std::string_view text) {
  const std::size_t first = DigitsFrom(text, 0);
  // A leading zero can't begin a grouped number, so "0.500" stays a decimal; "1200.500" has too
  // long a first group.
  if (first == 0 || first > 3 || text[0] == '0') return false;
  for (const std::string_view separator : kThousands) {
    std::size_t at = first;
    int groups = 0;
    // The digit run must be exactly three long: "1,2345" ends the loop with no group.
    while (text.substr(at).starts_with(separator) && DigitsFrom(text, at + separator.size()) == 3) {
      at += separator.size() + 3;
      ++groups;
    }
    if (groups == 0) continue;
    if (at == text.size()) return true;
    const char decimal = text[at];
    // A decimal part may follow the groups, but with another sign than theirs: "1.200,5" passes,
    // "1.200.5" doesn't.
    if ((decimal == '.' || decimal == ',') && separator != std::string_view(&decimal, 1) &&
        DigitsFrom(text, at + 1) == text.size() - at - 1) {
      return true;
    }
  }
  return false;
}

// digits[.digits][e[+-]digits], whole or not; `points` the characters taken for the point.
NumberCell Decimal(std::string_view text, bool negative, std::string_view points) {
  const std::string_view whole = text.substr(0, DigitsFrom(text, 0));
  std::size_t at = whole.size();
  std::string_view fraction;
  if (at < text.size() && points.find(text[at]) != std::string_view::npos) {
    fraction = text.substr(at + 1, DigitsFrom(text, at + 1));
    at += 1 + fraction.size();
  }
  if (whole.empty() && fraction.empty()) return {};
  std::int64_t exponent = 0;
  bool exponent_form = false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    exponent_form = true;
    ++at;
    const bool down = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t exponent_digits = DigitsFrom(text, at);
    if (exponent_digits == 0) return {};
    for (std::size_t i = 0; i < exponent_digits; ++i) {
      // The cap keeps a long run of exponent digits from overflowing.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[at + i] - '0'), 1'000'000);
    }
    at += exponent_digits;
    if (down) exponent = -exponent;
  }
  if (at != text.size()) return {};

  // The value is the digits of whole and fraction, read as one, times ten to the power `shift`.
  std::int64_t shift = exponent - static_cast<std::int64_t>(fraction.size());
  NumberCell out{Kind::Whole, 0};
  const auto digit = [&](std::size_t i) {
    return i < whole.size() ? whole[i] : fraction[i - whole.size()];
  };
  std::size_t first = 0;
  std::size_t end = whole.size() + fraction.size();
  while (first < end && digit(first) == '0') ++first;
  // Counted before the loop below drops trailing zeros: "5.90E+03" has 3, not 2.
  if (exponent_form)
    out.significant_digits = static_cast<int>(std::min<std::size_t>(end - first, 99));
  // Zero is whole whatever its exponent. Leaving here also means that a nonzero digit remains,
  // which stops the next loop before it runs past the first digit.
  if (first == end) return out;
  // "1.20e1" has digits 120 and shift -1; dropping the 0 gives 12 and shift 0, a whole number.
  // "1.25e1" keeps its 5 and is not whole.
  while (shift < 0 && digit(end - 1) == '0') {
    --end;
    ++shift;
  }
  if (shift < 0) return {Kind::NotWhole};
  out.value = kFarOutside;
  // Digits plus shift is the length of the number written out: "1e11" has 12 digits and is
  // computed, "1e12" has 13 and stays far outside. The test also bounds both loops, so the value
  // can't overflow.
  if (static_cast<std::int64_t>(end - first) + shift <= static_cast<std::int64_t>(kMostDigits)) {
    out.value = 0;
    for (std::size_t i = first; i < end; ++i) out.value = out.value * 10 + (digit(i) - '0');
    for (std::int64_t i = 0; i < shift; ++i) out.value *= 10;
  }
  if (negative) out.value = -out.value;
  return out;
}

// The most digits of a relative change's amount, leading and trailing zeros left out: times any
// 16-bit value, in 64 bits.
constexpr std::size_t kMostAmountDigits = 12;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view WithoutEndSpaces(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);
  return text;
}

std::string HexOf(unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kHex[(value >> shift) & 0xF];
  return text;
}

NumberCell ReadNumber(std::string_view cell, bool decimal_comma) {
  std::string_view text = WithoutEndSpaces(cell);
  bool negative = false;
  // Only one sign is taken; a second one, or a space after it, makes Decimal answer NotANumber.
  if (text.starts_with(kMinusSign)) {
    negative = true;
    text.remove_prefix(kMinusSign.size());
  } else if (text.starts_with('-') || text.starts_with('+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Has to come before Decimal, which would read "1.000" as 1.
  if (HasThousandsSeparator(text)) return {Kind::ThousandsSeparator};
  return Decimal(text, negative, decimal_comma ? ".," : ".");
}

std::optional<Decimals> ReadDecimals(std::string_view text, bool decimal_comma) {
  text = WithoutEndSpaces(text);
  const std::size_t whole = DigitsFrom(text, 0);
  std::size_t fraction = 0;
  const bool point =
      whole < text.size() && (text[whole] == '.' || (decimal_comma && text[whole] == ','));
  if (point) fraction = DigitsFrom(text, whole + 1);
  // Whole part, fraction and point must make up the entire text, so a sign or an exponent is
  // refused.
  if (whole + fraction == 0 || whole + fraction + (point ? 1 : 0) != text.size())
    return std::nullopt;
  std::string_view fraction_digits = text.substr(text.size() - fraction);
  while (fraction_digits.ends_with('0')) fraction_digits.remove_suffix(1);
  std::string_view whole_digits = text.substr(0, whole);
  while (whole_digits.starts_with('0')) whole_digits.remove_prefix(1);
  // Counted after the trimming above: "025.10" leaves 25 and 1, which make numerator 251 and scale
  // 1.
  if (whole_digits.size() + fraction_digits.size() > kMostAmountDigits) return std::nullopt;
  Decimals out{.scale = static_cast<int>(fraction_digits.size())};
  for (const char c : whole_digits) out.numerator = out.numerator * 10 + (c - '0');
  for (const char c : fraction_digits) out.numerator = out.numerator * 10 + (c - '0');
  return out;
}

NameCell ReadName(std::string_view cell) {
  NameCell out;
  out.bytes.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size();) {
    if (cell[i] == '\\') {
      if (cell.substr(i).starts_with("\\\\")) {
        out.bytes += '\\';
        i += 2;
        continue;
      }
      // The bound makes sure that both hex digits are there; a missing or wrong one ends as -1 in
      // `low`.
      const int high = i + 3 < cell.size() && cell[i + 1] == 'x' ? HexDigit(cell[i + 2]) : -1;
      const int low = high >= 0 ? HexDigit(cell[i + 3]) : -1;
      if (low < 0) {
        // On a problem, bytes holds just the part before it, so problem must be tested before
        // bytes is used.
        out.problem = "a backslash that starts neither \\\\ nor \\xHH";
        return out;
      }
      // An escape bypasses the control-character test below, so \x07 can put in a byte that is
      // refused as itself.
      out.bytes += static_cast<char>(high * 16 + low);
      i += 4;
      continue;
    }
    const rt::Utf8Step step = rt::DecodeUtf8(cell.substr(i));
    const std::string_view character = cell.substr(i, step.length);
    if (step.status != rt::Utf8Step::Status::Complete || rt::IsControl(step.code_point)) {
      out.problem = "a control character; write its byte as \\xHH";
      return out;
    }
    const auto byte = rt::UnicodeToCp437(step.code_point);
    if (!byte) {
      out.problem = Quote(character) + " (U+" +
                    HexOf(step.code_point, step.code_point > 0xFFFF ? 5 : 4) +
                    "), a character that code page 437 has not; write its byte as \\xHH";
      return out;
    }
    out.bytes += static_cast<char>(*byte);
    i += step.length;
  }
  return out;
}

std::string Quote(std::string_view cell) {
  return "\"" + rt::TerminalSafe(cell, kQuotedCharacters) + "\"";
}

}  // namespace ship
