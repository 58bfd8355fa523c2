/*
 * Turns typed text into cut names and 16-bit field values through functions that keep no state;
 * storing the result is left to the caller.
 */
#include "editor/commit_rules.h"

#include "runtime/base/values.h"

namespace editor {
namespace {

constexpr double kRangeLow = 0.0;
constexpr double kRangeHigh = 32000.0;
constexpr std::string_view kRangeReplacement = "32000";

// Compared before rounding, so that 255.3 is capped and 255.0 stored as itself.
constexpr double kMaxProjCount = 255.0;

}  // namespace

std::string CapLength(std::string_view text, std::size_t width) {
  return rt::TextLength(text) >= width + 1 ? rt::LeftText(text, width) : std::string(text);
}

RangeCommit CommitShipValue(std::string_view text) {
  const double value = rt::TextToNumber(text);
  // Both ends are excluded and tested before rounding: 0.4 passes and is stored as 0 while the box
  // keeps "0.4", but a typed 0 becomes 32000.
  if (value > kRangeLow && value < kRangeHigh) return {std::string(text), rt::RoundToInt16(value)};
  return {std::string(kRangeReplacement), rt::RoundToInt16(rt::TextToNumber(kRangeReplacement))};
}

std::int16_t CommitSlotValue(std::string_view text, bool projectile_count) {
  const double value = rt::TextToNumber(text);
  // Only the upper end is capped: 300 gives 255, while a negative count goes on to the rounding.
  if (projectile_count && value > kMaxProjCount) return static_cast<std::int16_t>(kMaxProjCount);
  return rt::RoundToInt16(value);
}

}  // namespace editor
