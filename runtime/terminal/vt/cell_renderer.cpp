/*
 * Turns the difference between two screens into terminal bytes, comparing the lengths of several
 * encodings to choose a short one. Render walks the rows, skips cells that already look right, and
 * for each run to be sent moves the cursor, sets the rendition, picks the character set and writes
 * the glyphs. shown_, rendition_, the cursor fields and in_line_drawing_ mirror the terminal as
 * the bytes produced so far leave it. The returned bytes must therefore reach the terminal
 * complete and in order, or Invalidate must come before the next Render.
 */
#include "runtime/terminal/vt/cell_renderer.h"

#include <string_view>
#include <utility>

#include "runtime/screen/cp437.h"
#include "runtime/screen/monochrome.h"
#include "runtime/terminal/vt/ascii_glyphs.h"
#include "runtime/terminal/vt/escape_sequences.h"

namespace rt {
namespace {

// The palette counts blue as 1 and red as 4; ANSI the other way round: bits 0 and 2 trade places.
constexpr int AnsiColour(int palette) {
  // Palette 1 (blue) becomes 4 and 6 becomes 3; bits 1 and 3 stay in place.
  return (palette & 0b1010) | ((palette & 1) << 2) | ((palette & 4) >> 2);
}

// A blank shows only its background, so its foreground never needs sending.
constexpr bool IsBlank(std::uint8_t glyph) {
  return glyph == ' ' || glyph == 0;
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

CellRenderer::CellRenderer(RenderOptions options) : options_(std::move(options)) {}

// rendition_ and the cursor's place may stay stale here: without shown_ the next Render is a full
// one, which sets them anew along with its clear.
void CellRenderer::Invalidate() {
  shown_.reset();
  cursor_visible_.reset();
}

// With sixteen colours, foreground 9 gives 90 + 4 = 94 and background 12 gives 100 + 1 = 101. With
// eight, foreground 9 gives 34 and bold, while backgrounds 1 and 9 both give 44, so a change
// between those two alone sends nothing.
CellRenderer::Rendition CellRenderer::RenditionOf(const Cell& cell) const {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 15;
  if (options_.depth == ColourDepth::Monochrome) {
    const MonochromeLook look = MonochromeOf(cell);
    return {
        .bold = look.bold, .underline = look.underline, .reverse = look.reverse, .dim = look.dim};
  }
  if (options_.depth == ColourDepth::Eight)
    return {30 + AnsiColour(fg & 7), 40 + AnsiColour(bg & 7), fg >= 8};
  return {fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8),
          bg < 8 ? 40 + AnsiColour(bg) : 100 + AnsiColour(bg - 8), false};
}

bool CellRenderer::BlankLooksTheSame(const Rendition& a, const Rendition& b) {
  return a.bg == b.bg && a.reverse == b.reverse && a.underline == b.underline;
}

bool CellRenderer::LooksTheSame(const Cell& a, const Cell& b) const {
  if (a == b) return true;
  if (IsBlank(a.glyph) && IsBlank(b.glyph))
    return BlankLooksTheSame(RenditionOf(a), RenditionOf(b));
  return a.glyph == b.glyph && RenditionOf(a) == RenditionOf(b);
}

bool CellRenderer::ShowsWithCurrentRendition(const Cell& cell) const {
  const Rendition wanted = RenditionOf(cell);
  return IsBlank(cell.glyph) ? BlankLooksTheSame(wanted, rendition_) : wanted == rendition_;
}

// Outside GlyphSet::LineDrawing the result is 0 for every glyph, so ShowsInCurrentSet holds and
// AppendSetFor never switches sets.
char CellRenderer::LineDrawingChar(std::uint8_t glyph) const {
  return options_.glyphs == GlyphSet::LineDrawing ? options_.line_drawing.CharFor(glyph) : 0;
}

bool CellRenderer::ShowsInCurrentSet(std::uint8_t glyph) const {
  // A blank is a blank in either set.
  return IsBlank(glyph) || (LineDrawingChar(glyph) != 0) == in_line_drawing_;
}

void CellRenderer::AppendGlyph(std::string& out, std::uint8_t glyph) const {
  if (const char line = in_line_drawing_ ? LineDrawingChar(glyph) : 0; line != 0)
    out += line;
  else if (options_.glyphs == GlyphSet::Utf8)
    AppendUtf8(out, Cp437ToUnicode(glyph));
  else
    out += AsciiGlyph(glyph);
}

void CellRenderer::AppendSetFor(std::string& out, std::uint8_t glyph) {
  if (ShowsInCurrentSet(glyph)) return;
  in_line_drawing_ = !in_line_drawing_;
  out += in_line_drawing_ ? options_.line_drawing.enter : options_.line_drawing.leave;
}

void CellRenderer::AppendLeaveLineDrawing(std::string& out) {
  if (!in_line_drawing_) return;
  out += options_.line_drawing.leave;
  in_line_drawing_ = false;
}

// A run may pass over cells that are already right, but ends at the last one that is not: of ten
// cells alike with only 0 and 5 changed, the run is 6 long. Unless `full` is set, shown_ must hold
// a screen of the same size.
int CellRenderer::RunLength(const Screen& screen, int column, int row, bool full) const {
  if (!options_.repeat && !options_.erase) return 1;
  const Cell& first = screen.At(column, row);
  int length = 1;
  for (int c = column + 1; c < screen.columns(); ++c) {
    const Cell& cell = screen.At(c, row);
    // Most runs are of cells alike in every byte, which need no renditions worked out.
    if (!(cell == first) && !LooksTheSame(cell, first)) break;
    if (full || !LooksTheSame(shown_->At(c, row), cell)) length = c - column + 1;
  }
  return length;
}

// AppendRendition and AppendSetFor must have run for this cell: the erase test reads rendition_,
// and the glyph goes out in the current set.
bool CellRenderer::AppendRun(std::string& out, const Cell& cell, int count, int cells_after) {
  if (count == 1) {  // most of a screen's text: nothing to weigh
    AppendGlyph(out, cell.glyph);
    return true;
  }
  const bool to_row_end = cells_after == 0;
  std::string glyph;
  AppendGlyph(glyph, cell.glyph);
  const std::size_t written_out = glyph.size() * static_cast<std::size_t>(count);
  // libvterm, the terminal inside some editors, takes a repeat that stops one short of the last
  // column for one that filled the row, and would wrap the next glyph: that run's last cell goes
  // as itself.
  const int last_alone = cells_after == 1 ? 1 : 0;
  std::string repeat;
  // Ten letters A go as A and CSI 9 b, 5 bytes instead of 10; with one cell left after them, as A,
  // CSI 8 b and A, 6 bytes. At least two cells must be left to the repeat, or its count would be
  // 0.
  if (options_.repeat && count - last_alone > 1) {
    repeat = glyph + esc::Csi(count - 1 - last_alone, esc::kRepeat) +
             (last_alone ? glyph : std::string());
  }
  const bool repeats = !repeat.empty() && repeat.size() < written_out;
  const std::size_t best = repeats ? repeat.size() : written_out;
  // An erase shows neither reverse video nor an underline on the cells it clears.
  if (options_.erase && IsBlank(cell.glyph) && !rendition_.reverse && !rendition_.underline) {
    const std::string erase = esc::Csi(count, esc::kEraseCharacters);
    // The cursor stays at the start, so a cell sent after the run costs a move over it.
    const std::size_t move = to_row_end ? 0 : esc::Csi(count, esc::kCursorForward).size();
    // Five blanks up to the row's end take 4 bytes as an erase against 5 as spaces. With cells
    // after them the move adds 4 more, and the spaces win.
    if (erase.size() + move < best) {
      out += erase;
      return false;
    }
  }
  if (repeats) {
    out += repeat;
  } else {
    for (int i = 0; i < count; ++i) out += glyph;
  }
  return true;
}

// A blank takes over the current foreground, bold and dim, so a difference in those alone sends
// nothing.
void CellRenderer::AppendRendition(std::string& out, const Cell& cell) {
  Rendition wanted = RenditionOf(cell);
  if (IsBlank(cell.glyph)) {
    wanted.fg = rendition_.fg;
    wanted.bold = rendition_.bold;
    wanted.dim = rendition_.dim;
  }
  if (wanted == rendition_) return;
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  // Attributes go off through a reset, which every terminal knows, and the colours follow anew.
  if ((rendition_.bold && !wanted.bold) || (rendition_.underline && !wanted.underline) ||
      (rendition_.reverse && !wanted.reverse) || (rendition_.dim && !wanted.dim)) {
    // Going from bold 31 on 40 to plain 32 on 40 sends 0;32;40: clearing rendition_ makes the
    // unchanged background differ, so it is sent again.
    add(0);
    rendition_ = {};
  }
  if (wanted.bold && !rendition_.bold) add(1);
  if (wanted.dim && !rendition_.dim) add(2);
  if (wanted.underline && !rendition_.underline) add(4);
  if (wanted.reverse && !rendition_.reverse) add(7);
  // A -1 never reaches add: monochrome renditions hold it throughout, and at the other depths only
  // a blank can ask for it, by copying a foreground that is -1 already.
  if (wanted.fg != rendition_.fg) add(wanted.fg);
  if (wanted.bg != rendition_.bg) add(wanted.bg);
  out += esc::Sgr(codes);
  rendition_ = wanted;
}

// Changes no state, so the caller must record the new place.
void CellRenderer::AppendMove(std::string& out, int column, int row, const Screen& screen) const {
  if (cursor_row_ == row && cursor_column_ == column) return;
  std::string best = esc::CursorPosition(column, row);
  if (cursor_row_) {
    const int down = row - *cursor_row_;
    std::string vertical;
    if (down > 0) {
      vertical = esc::Csi(down, esc::kCursorDown);
      // LF wins for up to three rows; at four both forms take 4 bytes and the CSI form stays.
      KeepShorter(vertical, std::string(down, '\n'));
    } else if (down < 0) {
      vertical = down == -1 ? std::string(esc::kReverseIndex) : esc::Csi(-down, esc::kCursorUp);
    }
    // These two forms do not depend on the present column, so they also serve when it is unknown
    // after a write to the row's end.
    std::string horizontal = column == 0 ? "\r" : "\r" + esc::Csi(column, esc::kCursorForward);
    KeepShorter(horizontal, esc::Csi(column + 1, esc::kCursorColumn));
    if (cursor_column_) {
      const int right = column - *cursor_column_;
      if (right > 0) {
        KeepShorter(horizontal, esc::Csi(right, esc::kCursorForward));
        if (down == 0) {
          // Writing two skipped ASCII cells again takes 2 bytes where CSI 2 C takes 4. Cells left
          // of the target already show what `screen` holds, so nothing changes on view.
          std::string rewrite;
          bool possible = true;
          for (int c = *cursor_column_; c < column && possible; ++c) {
            possible = ShowsWithCurrentRendition(screen.At(c, row)) &&
                       ShowsInCurrentSet(screen.At(c, row).glyph);
            AppendGlyph(rewrite, screen.At(c, row).glyph);
          }
          if (possible) KeepShorter(horizontal, std::move(rewrite));
        }
      } else if (right < 0) {
        KeepShorter(horizontal,
                    -right <= 4 ? std::string(-right, '\b') : esc::Csi(-right, esc::kCursorBack));
      } else {
        horizontal.clear();
      }
    }
    KeepShorter(best, vertical + horizontal);
  }
  out += best;
}

std::string CellRenderer::Render(const Screen& screen, std::optional<CellPosition> cursor) {
  std::string out;
  const bool full =
      !shown_ || shown_->columns() != screen.columns() || shown_->rows() != screen.rows();
  if (full) {
    out += esc::kResetAndClear;
    rendition_ = {};
    cursor_row_ = 0;
    cursor_column_ = 0;
  }
  for (int row = 0; row < screen.rows(); ++row) {
    for (int column = 0; column < screen.columns();) {
      const Cell& cell = screen.At(column, row);
      if (!full && LooksTheSame(shown_->At(column, row), cell)) {
        ++column;
        continue;
      }
      const int count = RunLength(screen, column, row, full);
      const int cells_after = screen.columns() - column - count;
      const bool to_row_end = cells_after == 0;
      // The move comes first because it may write skipped cells again, in the rendition and
      // character set still in force from the run before.
      AppendMove(out, column, row, screen);
      AppendRendition(out, cell);
      AppendSetFor(out, cell.glyph);
      const bool passed = AppendRun(out, cell, count, cells_after);
      cursor_row_ = row;
      if (!passed)
        cursor_column_ = column;
      else if (!to_row_end)
        cursor_column_ = column + count;
      else
        cursor_column_.reset();
      column += count;
    }
  }
  // Whatever comes between frames (the size message, the reset at the end) is text.
  AppendLeaveLineDrawing(out);
  shown_ = screen;

  if (cursor && !screen.Inside(cursor->column, cursor->row)) cursor.reset();
  if (cursor) {
    AppendMove(out, cursor->column, cursor->row, screen);
    cursor_row_ = cursor->row;
    cursor_column_ = cursor->column;
    // An unset cursor_visible_ differs from both true and false, so the first Render after
    // Invalidate sends one of the two sequences in either case.
    if (cursor_visible_ != true) out += options_.show_cursor;
    cursor_visible_ = true;
  } else if (cursor_visible_ != false) {
    out += options_.hide_cursor;
    cursor_visible_ = false;
  }

  // The pair adds 16 bytes, so an update of 512 bytes goes without it and one of 513 carries it.
  if (options_.synchronized_output && out.size() > kSynchronizedMinimum)
    out = std::string(esc::kBeginSynchronized) + out + std::string(esc::kEndSynchronized);
  return out;
}

}  // namespace rt
