#include "runtime/terminal/vt/cell_renderer.h"

#include <string_view>
#include <utility>

#include "runtime/screen/cp437.h"
#include "runtime/terminal/vt/ascii_glyphs.h"

namespace rt {
namespace {

// The palette counts blue as 1 and red as 4; ANSI the other way round: bits 0 and 2 trade places.
constexpr int AnsiColour(int palette) {
  return (palette & 0b1010) | ((palette & 1) << 2) | ((palette & 4) >> 2);
}

// A blank shows only its background, so its foreground never needs sending.
constexpr bool IsBlank(std::uint8_t glyph) {
  return glyph == ' ' || glyph == 0;
}

// CSI n <final>, leaving out n where it is 1, the default.
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string CursorPosition(int column, int row) {
  if (column == 0) return row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(row + 1) + "H";
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

CellRenderer::CellRenderer(RenderOptions options) : options_(std::move(options)) {}

void CellRenderer::Invalidate() {
  shown_.reset();
  cursor_visible_.reset();
}

CellRenderer::Rendition CellRenderer::RenditionOf(const Cell& cell) const {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 15;
  if (options_.depth == ColourDepth::Eight)
    return {30 + AnsiColour(fg & 7), 40 + AnsiColour(bg & 7), fg >= 8};
  return {fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8),
          bg < 8 ? 40 + AnsiColour(bg) : 100 + AnsiColour(bg - 8), false};
}

bool CellRenderer::LooksTheSame(const Cell& a, const Cell& b) const {
  if (IsBlank(a.glyph) && IsBlank(b.glyph)) return RenditionOf(a).bg == RenditionOf(b).bg;
  return a.glyph == b.glyph && RenditionOf(a) == RenditionOf(b);
}

bool CellRenderer::ShowsWithCurrentRendition(const Cell& cell) const {
  const Rendition wanted = RenditionOf(cell);
  return IsBlank(cell.glyph) ? wanted.bg == rendition_.bg : wanted == rendition_;
}

void CellRenderer::AppendGlyph(std::string& out, std::uint8_t glyph) const {
  if (options_.glyphs == GlyphSet::Ascii)
    out += AsciiGlyph(glyph);
  else
    AppendUtf8(out, Cp437ToUnicode(glyph));
}

void CellRenderer::AppendRendition(std::string& out, const Cell& cell) {
  Rendition wanted = RenditionOf(cell);
  if (IsBlank(cell.glyph)) {
    wanted.fg = rendition_.fg;
    wanted.bold = rendition_.bold;
  }
  if (wanted == rendition_) return;
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  // Bold goes off through a reset, which every terminal knows, and the colours follow anew.
  if (rendition_.bold && !wanted.bold) {
    add(0);
    rendition_ = {};
  }
  if (wanted.bold && !rendition_.bold) add(1);
  if (wanted.fg != rendition_.fg) add(wanted.fg);
  if (wanted.bg != rendition_.bg) add(wanted.bg);
  out += "\x1b[" + codes + 'm';
  rendition_ = wanted;
}

void CellRenderer::AppendMove(std::string& out, int column, int row, const Screen& screen) const {
  if (cursor_row_ == row && cursor_column_ == column) return;
  std::string best = CursorPosition(column, row);
  if (cursor_row_) {
    const int down = row - *cursor_row_;
    std::string vertical;
    if (down > 0) {
      vertical = Csi(down, 'B');
      KeepShorter(vertical, std::string(down, '\n'));
    } else if (down < 0) {
      vertical = down == -1 ? "\x1bM" : Csi(-down, 'A');
    }
    std::string horizontal = column == 0 ? "\r" : "\r" + Csi(column, 'C');
    KeepShorter(horizontal, Csi(column + 1, 'G'));
    if (cursor_column_) {
      const int right = column - *cursor_column_;
      if (right > 0) {
        KeepShorter(horizontal, Csi(right, 'C'));
        if (down == 0) {
          std::string rewrite;
          bool possible = true;
          for (int c = *cursor_column_; c < column && possible; ++c) {
            possible = ShowsWithCurrentRendition(screen.At(c, row));
            AppendGlyph(rewrite, screen.At(c, row).glyph);
          }
          if (possible) KeepShorter(horizontal, std::move(rewrite));
        }
      } else if (right < 0) {
        KeepShorter(horizontal, -right <= 4 ? std::string(-right, '\b') : Csi(-right, 'D'));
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
  const bool full = !shown_;
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    rendition_ = {};
    cursor_row_ = 0;
    cursor_column_ = 0;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (!full && LooksTheSame(shown_->At(column, row), cell)) continue;
      AppendMove(out, column, row, screen);
      AppendRendition(out, cell);
      AppendGlyph(out, cell.glyph);
      cursor_row_ = row;
      if (column + 1 < kScreenColumns)
        cursor_column_ = column + 1;
      else
        cursor_column_.reset();
    }
  }
  shown_ = screen;

  if (cursor && !Screen::Inside(cursor->column, cursor->row)) cursor.reset();
  if (cursor) {
    AppendMove(out, cursor->column, cursor->row, screen);
    cursor_row_ = cursor->row;
    cursor_column_ = cursor->column;
    if (cursor_visible_ != true) out += options_.show_cursor;
    cursor_visible_ = true;
  } else if (cursor_visible_ != false) {
    out += options_.hide_cursor;
    cursor_visible_ = false;
  }

  if (options_.synchronized_output && out.size() > kSynchronizedMinimum)
    out = "\x1b[?2026h" + out + "\x1b[?2026l";
  return out;
}

}  // namespace rt
