/*
 * Feeds the renderer's output for successive screens to an emulated terminal and compares the
 * result with a full repaint. Present passes the screen to the inner terminal, renders it for the
 * emulated one and remembers it in last_. Mismatch then checks last_ cell by cell and describes
 * the first difference.
 */
#include "tests/editor/mirrored_terminal.h"

#include <optional>
#include <utility>

#include "runtime/screen/cp437.h"

namespace editor::testing {
namespace {

std::string Described(const harness::VtCell& cell) {
  return "\"" + cell.text + "\" fg " + std::to_string(cell.fg) + " bg " + std::to_string(cell.bg) +
         (cell.bold ? " bold" : "") + (cell.reverse ? " reverse" : "");
}

// What a whole repaint makes the terminal show for a cell.
harness::VtCell Repainted(const rt::Cell& cell) {
  harness::VtCell shown{.fg = cell.fg, .bg = cell.bg};
  rt::AppendUtf8(shown.text, rt::Cp437ToUnicode(cell.glyph));
  return shown;
}

// A blank shows no ink, so its foreground and bold may differ; background and reverse must still
// match.
bool LookAlike(const harness::VtCell& a, const harness::VtCell& b) {
  if (a.text != b.text || a.bg != b.bg || a.reverse != b.reverse) return false;
  return a.text == " " || (a.fg == b.fg && a.bold == b.bold);
}

}  // namespace

MirroredTerminal::MirroredTerminal(rt::MemoryTerminal& inner, rt::RenderOptions render,
                                   std::string setup)
    : inner_(inner), render_(render), setup_(std::move(setup)), renderer_(render) {
  shown_.Feed(setup_);
}

void MirroredTerminal::Present(const rt::Screen& screen, std::optional<rt::CellPosition> cursor) {
  inner_.Present(screen, cursor);
  shown_.Feed(renderer_.Render(screen, cursor));
  // An equal screen keeps the earlier verdict, which spares a second comparison.
  if (!(screen == last_)) checked_ = false;
  last_ = screen;
}

void MirroredTerminal::RedrawAll() {
  inner_.RedrawAll();
  // The renderer must forget its state along with the inner terminal, or it would leave out cells
  // it believes are already shown.
  renderer_.Invalidate();
}

std::string MirroredTerminal::Mismatch() {
  if (checked_) return "";
  // Set before comparing, so a mismatch is reported once and later calls return empty until the
  // screen changes.
  checked_ = true;
  const bool code_page =
      render_.glyphs == rt::GlyphSet::Utf8 && render_.depth == rt::ColourDepth::Sixteen;
  std::optional<harness::VtScreen> repainted;
  if (!code_page) {
    rt::RenderOptions plain = render_;
    plain.repeat = false;
    plain.erase = false;
    // A fresh terminal carries over nothing from earlier screens, so a leftover in shown_ stands
    // out.
    repainted.emplace(rt::kScreenColumns, rt::kScreenRows);
    repainted->Feed(setup_);
    repainted->Feed(rt::CellRenderer(plain).Render(last_, std::nullopt));
  }
  for (int row = 0; row < rt::kScreenRows; ++row) {
    for (int column = 0; column < rt::kScreenColumns; ++column) {
      const harness::VtCell shown = shown_.At(column, row);
      const harness::VtCell whole =
          code_page ? Repainted(last_.At(column, row)) : repainted->At(column, row);
      if (LookAlike(shown, whole)) continue;
      return "the terminal shows " + Described(shown) + " at column " + std::to_string(column) +
             " row " + std::to_string(row) + " where a whole repaint shows " + Described(whole);
    }
  }
  return "";
}

}  // namespace editor::testing
