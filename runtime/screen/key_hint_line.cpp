/*
 * Lays out one row of key hints, giving the status text its cells first and the hints what is
 * left. The returned rectangles match the hints by index and end at the first hint that does not
 * fit, even if a later one would, so there may be fewer of them than hints.
 */
#include "runtime/screen/key_hint_line.h"

#include <algorithm>

namespace rt {
namespace {

constexpr Colours kLine = {0, 7};
constexpr int kMargin = 1;  // blank cells at either end of the line
constexpr int kGap = 2;     // blank cells between two hints, and before the status text

int Width(std::string_view text) {
  return static_cast<int>(text.size());
}

}  // namespace

std::vector<Rect> DrawKeyHintLine(Screen& screen, int row, const std::vector<KeyHintText>& hints,
                                  std::string_view status, const ColourScheme& scheme) {
  const int width = screen.columns();
  screen.Fill(0, row, width, 1, Cell{' ', kLine.fg, kLine.bg});
  const int status_width = std::min(Width(status), std::max(width - 2 * kMargin, 0));
  const int status_left = width - kMargin - status_width;
  screen.PutText(status_left, row, status.substr(0, static_cast<std::size_t>(status_width)),
                 kLine.fg, kLine.bg);
  // The column that hints must end before: 80 columns and a 10-byte status give status_left 69 and
  // room 67.
  const int room = status_width > 0 ? status_left - kGap : width - kMargin;
  std::vector<Rect> drawn;
  int column = kMargin;
  for (const KeyHintText& hint : hints) {
    const int hint_width = Width(hint.keys) + 1 + Width(hint.action);
    if (column + hint_width > room) break;
    screen.PutText(column, row, hint.keys, scheme[Role::AccessKey], kLine.bg);
    screen.PutText(column + Width(hint.keys) + 1, row, hint.action, kLine.fg, kLine.bg);
    drawn.push_back({column, row, hint_width, 1});
    column += hint_width + kGap;
  }
  return drawn;
}

}  // namespace rt
