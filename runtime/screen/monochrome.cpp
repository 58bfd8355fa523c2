/*
 * Maps a cell's two colours to terminal attributes by table lookup, without regard to its
 * neighbours.
 */
#include "runtime/screen/monochrome.h"

#include <array>

namespace rt {
namespace {

constexpr int kDarkGrey = 8;

// By palette colour: 0 black .. 7 white, 8..15 their bright forms.
constexpr std::array<bool, 16> kReversedBackground = {
    true,  true,  false, false, false, false, false, false,
    false, false, false, false, false, false, false, false,
};
constexpr std::array<bool, 16> kUnderlinedForeground = {
    false, false, false, false, true, false, false, false,
    false, false, false, false, true, false, true,  false,
};

}  // namespace

MonochromeLook MonochromeOf(const Cell& cell) {
  // The mask keeps both table indexes within 0..15.
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 15;
  // Dark grey text is dim and nothing else: 8 blocks the reverse, bold begins at 9, and its
  // underline entry is false.
  return {.reverse = kReversedBackground[bg] && fg != kDarkGrey,
          .bold = fg > kDarkGrey,
          .underline = kUnderlinedForeground[fg] && !cell.plain,
          .dim = fg == kDarkGrey};
}

}  // namespace rt
