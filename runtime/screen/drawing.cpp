/*
 * Paints frames, title bars, shadows and captions straight into the screen's cells, relying on its
 * clipping for whatever falls outside. Nothing is kept between calls, so order matters: a shadow
 * recolours the cells it finds, so what lies beneath must be drawn first, and a title bar replaces
 * the top edge that a box leaves. The measured shadow area and the darkened cells share one width
 * constant and must stay in step.
 */
#include "runtime/screen/drawing.h"

#include <algorithm>

namespace rt {
namespace {

constexpr int kShadowWidth = 2;  // columns right of the box; one row below it

}  // namespace

void DrawBox(Screen& screen, const Rect& box, Colours c) {
  // With a side under two cells there is no room for separate corners, so the area is only
  // blanked.
  if (box.width < 2 || box.height < 2) {
    screen.Fill(box.left, box.top, box.width, box.height, Cell{' ', c.fg, c.bg});
    return;
  }
  const int right = box.left + box.width - 1;
  const int bottom = box.top + box.height - 1;
  screen.Fill(box.left + 1, box.top + 1, box.width - 2, box.height - 2, Cell{' ', c.fg, c.bg});
  screen.Fill(box.left + 1, box.top, box.width - 2, 1, Cell{glyph::kHorizontal, c.fg, c.bg});
  screen.Fill(box.left + 1, bottom, box.width - 2, 1, Cell{glyph::kHorizontal, c.fg, c.bg});
  screen.Fill(box.left, box.top + 1, 1, box.height - 2, Cell{glyph::kVertical, c.fg, c.bg});
  screen.Fill(right, box.top + 1, 1, box.height - 2, Cell{glyph::kVertical, c.fg, c.bg});
  screen.Put(box.left, box.top, Cell{glyph::kTopLeft, c.fg, c.bg});
  screen.Put(right, box.top, Cell{glyph::kTopRight, c.fg, c.bg});
  screen.Put(box.left, bottom, Cell{glyph::kBottomLeft, c.fg, c.bg});
  screen.Put(right, bottom, Cell{glyph::kBottomRight, c.fg, c.bg});
}

void DrawTitleBar(Screen& screen, const Rect& outer, std::string_view caption, Colours bar,
                  int free_left) {
  const int right = outer.left + outer.width - 1;  // the corner, one past the last free cell
  screen.Fill(outer.left + 1, outer.top, outer.width - 2, 1, Cell{' ', bar.fg, bar.bg});
  screen.Put(outer.left, outer.top, Cell{glyph::kTopLeft, bar.fg, bar.bg});
  screen.Put(right, outer.top, Cell{glyph::kTopRight, bar.fg, bar.bg});
  const int length = std::min(static_cast<int>(caption.size()), std::max(right - free_left, 0));
  const int centred = outer.left + (outer.width - length) / 2;
  // With left 0, width 20, a 10-byte caption and free_left 6, the centred start 5 moves to 6; 9 is
  // the last start that clears the corner.
  const int start = std::clamp(centred, free_left, right - length);
  screen.PutText(start, outer.top, caption.substr(0, static_cast<std::size_t>(length)), bar.fg,
                 bar.bg);
}

Rect WithShadow(const Rect& box) {
  return {box.left, box.top, box.width + kShadowWidth, box.height + 1};
}

void DrawShadow(Screen& screen, const Rect& box, const ColourScheme& scheme) {
  auto darken = [&](int column, int row) {
    // At does not check its position, so cells off the screen must be skipped before the read.
    if (!screen.Inside(column, row)) return;
    Cell cell = screen.At(column, row);
    cell.fg = scheme[Role::ShadowFg];
    cell.bg = 0;
    screen.Put(column, row, cell);
  };
  const int right = box.left + box.width;
  const int bottom = box.top + box.height;
  // Starting a row below the top, and the bottom strip two columns in, makes the shadow look
  // offset. The corner cells belong to this loop.
  for (int row = box.top + 1; row <= bottom; ++row)
    for (int column = right; column < right + kShadowWidth; ++column) darken(column, row);
  for (int column = box.left + 2; column < right; ++column) darken(column, bottom);
}

void DrawCaption(Screen& screen, int column, int row, const Caption& caption, int max_width,
                 Colours c, std::uint8_t key_fg) {
  const int shown = std::min(static_cast<int>(caption.text.size()), max_width);
  for (int i = 0; i < shown; ++i) {
    const auto byte = static_cast<std::uint8_t>(caption.text[static_cast<std::size_t>(i)]);
    // An access of -1 matches no cell, so a caption without a key is plain throughout.
    const bool key = i == caption.access;
    screen.Put(column + i, row, Cell{byte, key ? key_fg : c.fg, c.bg, !key});
  }
}

}  // namespace rt
