/*
 * Reads cells that state a change instead of a value, and works such a change out in whole
 * numbers. ReadRelative tells the forms apart by "*", "=", "%" and the sign, and turns each into
 * one fraction of times, plus and over, so that Of needs a single rule for them. A cell of no such
 * form leaves both change and problem empty, and the patch reader goes on to read it as a plain
 * number.
 */
#include "ship/mods/relative_change.h"

#include "ship/mods/cell_text.h"

namespace ship {

namespace {

std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// The sign in front of a percentage or of "=": +1, -1 (a hyphen or U+2212), or 0 for none.
int SignOf(std::string_view& text) {
  if (text.starts_with('+') || text.starts_with('-')) {
    const int sign = text[0] == '+' ? 1 : -1;
    text.remove_prefix(1);
    return sign;
  }
  if (text.starts_with(kMinusSign)) {
    text.remove_prefix(kMinusSign.size());
    return -1;
  }
  return 0;
}

constexpr const char* kForms = "write *1.1, +10%, -10%, +=25 or -=25";

}  // namespace

std::int64_t RelativeChange::Of(std::int64_t value) const {
  const std::int64_t exact = value * times + plus;
  std::int64_t quotient = exact / over;
  std::int64_t remainder = exact % over;
  // Division cuts towards zero; this makes it a floor, so that the test for halves holds for
  // negative values too. -25 by *1.1 is -275 / 10: -27 rest -5 becomes -28 rest 5, a half on an
  // even number, and stays -28.
  if (remainder < 0) {
    remainder += over;
    --quotient;
  }
  if (2 * remainder > over || (2 * remainder == over && quotient % 2 != 0)) ++quotient;
  return quotient;
}

RelativeCell ReadRelative(std::string_view cell, bool decimal_comma) {
  std::string_view text = WithoutEndSpaces(cell);
  RelativeCell out;
  const auto amount = [&](std::string_view digits) {
    const std::optional<Decimals> read = ReadDecimals(digits, decimal_comma);
    if (!read) out.problem = Quote(cell) + " is not a change that can be read; " + kForms;
    return read;
  };
  if (text.starts_with('*')) {
    if (const auto factor = amount(text.substr(1))) {
      out.change = RelativeChange{.times = factor->numerator, .over = PowerOfTen(factor->scale)};
    }
    return out;
  }
  std::string_view rest = text;
  const int sign = SignOf(rest);
  if (rest.starts_with('=') && sign != 0) {
    if (const auto step = amount(rest.substr(1))) {
      // Scaled so that the step is whole: +=2.5 becomes (v * 10 + 25) / 10.
      const std::int64_t over = PowerOfTen(step->scale);
      out.change = RelativeChange{.times = over, .plus = sign * step->numerator, .over = over};
    }
    return out;
  }
  if (text.ends_with('%')) {
    if (sign == 0) {
      out.problem = Quote(cell) +
                    " is a percentage without a sign (a spreadsheet's 0.1 shown as a percentage?); "
                    "write +10% or -10%, in a column formatted as text";
      return out;
    }
    rest.remove_suffix(1);
    if (const auto percent = amount(rest)) {
      // -12.5% has numerator 125 and scale 1, so over is 1000 and times 875.
      const std::int64_t over = 100 * PowerOfTen(percent->scale);
      out.change = RelativeChange{.times = over + sign * percent->numerator, .over = over};
    }
  }
  return out;
}

}  // namespace ship
