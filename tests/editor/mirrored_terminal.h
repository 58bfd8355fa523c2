#pragma once

#include <optional>
#include <string>

#include "runtime/screen/screen.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "runtime/terminal/terminal.h"
#include "runtime/terminal/vt/cell_renderer.h"
#include "tests/harness/vt_screen.h"

namespace editor::testing {

// A terminal that hands everything to a memory terminal and also shows each presented screen
// as the Unix driver does, through the cell renderer's output of changes only, on an emulated
// terminal: what a user would see, step by step.
class MirroredTerminal final : public rt::Terminal {
 public:
  explicit MirroredTerminal(rt::MemoryTerminal& inner) : inner_(inner) {}
  // Through the renderer as the Unix driver has it for a kind of terminal: its options, on an
  // emulated terminal sent the driver's setup first.
  MirroredTerminal(rt::MemoryTerminal& inner, rt::RenderOptions render, std::string setup);

  void Present(const rt::Screen& screen, std::optional<rt::CellPosition> cursor) override;
  std::optional<rt::InputEvent> Read(int timeout_ms) override { return inner_.Read(timeout_ms); }
  void RedrawAll() override;
  void Restore() override { inner_.Restore(); }
  bool Interactive() const override { return inner_.Interactive(); }
  void WaitForKey() override { inner_.WaitForKey(); }

  // Where the emulated terminal differs from what a whole repaint of the screen presented last
  // shows, by glyph and colours in every cell (a blank by its background only); empty where it
  // does not. A whole repaint shows each cell's glyph through code page 437 in the cell's own
  // colours, as the renderer's tests hold it to; with other glyphs or colours than UTF-8 and
  // sixteen, it is the renderer's whole repaint, cell by cell without repeats or erases, on a
  // terminal of its own.
  std::string Mismatch();

 private:
  rt::MemoryTerminal& inner_;
  rt::RenderOptions render_;
  std::string setup_;
  rt::CellRenderer renderer_;
  harness::VtScreen shown_{rt::kScreenColumns, rt::kScreenRows};
  rt::Screen last_;
  bool checked_ = false;  // Mismatch has looked at last_ as it stands
};

}  // namespace editor::testing
