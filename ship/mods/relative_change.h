#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A number cell that says how to change the value rather than what it becomes: "*1.1" (times),
// "+10%" and "-10%" (by a percentage), "+=25" and "-=25" (plus and minus). "+1200" is the
// whole number 1200, as spreadsheets write it, and no change of this kind.
namespace ship {

struct RelativeChange {
  // The value v becomes (v * times + plus) / over, rounded as the editor's boxes round.
  std::int64_t times = 1;
  std::int64_t plus = 0;
  std::int64_t over = 1;

  // The value the change makes of `value`: to the nearest whole number, halves to even.
  std::int64_t Of(std::int64_t value) const;
};

struct RelativeCell {
  std::optional<RelativeChange> change;  // when the cell is one
  std::string problem;  // when it has the form of one but not a number that can be read
};

// What the cell says; neither a change nor a problem for a cell of any other form. A comma may
// be the decimal point where the patch's separator is ";".
RelativeCell ReadRelative(std::string_view cell, bool decimal_comma);

}  // namespace ship
