/*
 * Queues scripted events for Read to hand out and counts how many cells differ between one
 * presented screen and the next. The key, text and mouse helpers all end in Push, so events leave
 * in the order they were scripted. Present keeps a copy of the screen, which is what a step run
 * from inside Read then inspects.
 */
#include "runtime/terminal/memory/memory_terminal.h"

#include <utility>

#include "runtime/base/utf8.h"

namespace rt {
namespace {

// Decodes one code point; a malformed sequence stands for itself as U+FFFD.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i) {
  const Utf8Step step = DecodeUtf8(utf8.substr(i));
  // Type and Paste advance only by this length, so it must be at least 1 for their loops to end.
  i += step.length;
  return step.status == Utf8Step::Status::Complete ? step.code_point : 0xFFFD;
}

}  // namespace

void MemoryTerminal::Key(rt::Key key, unsigned mods) {
  Push(KeyEvent{key, 0, (mods & kShift) != 0, (mods & kAlt) != 0, (mods & kCtrl) != 0});
}

void MemoryTerminal::Char(char32_t ch, unsigned mods) {
  Push(KeyEvent{rt::Key::Char, ch, (mods & kShift) != 0, (mods & kAlt) != 0, (mods & kCtrl) != 0});
}

void MemoryTerminal::Type(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) Char(NextCodePoint(utf8, i));
}

void MemoryTerminal::Paste(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();)
    Push(KeyEvent{.key = rt::Key::Char, .ch = NextCodePoint(utf8, i), .pasted = true});
}

void MemoryTerminal::Mouse(MouseAction action, int column, int row, int button, unsigned mods) {
  Push(MouseEvent{action, button, column, row, now_ms_, (mods & kShift) != 0, (mods & kAlt) != 0,
                  (mods & kCtrl) != 0});
}

void MemoryTerminal::Click(int column, int row, int button, unsigned mods) {
  Wait(1000);
  Mouse(MouseAction::Press, column, row, button, mods);
  Mouse(MouseAction::Release, column, row, button, mods);
}

// From a clock at 0 the presses fall at 1000 and 1100 ms; each release carries the time of its
// press.
void MemoryTerminal::DoubleClick(int column, int row) {
  Click(column, row);
  Wait(100);
  Mouse(MouseAction::Press, column, row);
  Mouse(MouseAction::Release, column, row);
}

void MemoryTerminal::Present(const Screen& screen, std::optional<CellPosition> cursor) {
  ++presents_;
  changed_cells_ = 0;
  // A change of size counts every cell, and testing full_next_ first below keeps At from reading
  // outside a smaller old screen.
  full_next_ =
      full_next_ || screen.columns() != screen_.columns() || screen.rows() != screen_.rows();
  for (int row = 0; row < screen.rows(); ++row)
    for (int column = 0; column < screen.columns(); ++column)
      if (full_next_ || screen.At(column, row) != screen_.At(column, row)) ++changed_cells_;
  full_next_ = false;
  screen_ = screen;
  cursor_ = cursor;
}

void MemoryTerminal::Resize(int columns, int rows) {
  size_ = {columns, rows};
  resized_ = true;
}

std::optional<InputEvent> MemoryTerminal::Read(int timeout_ms) {
  read_timeout_ms_ = timeout_ms;
  if (std::exchange(resized_, false)) return std::nullopt;
  // A poll with timeout 0 neither runs a step nor throws.
  if (input_.empty() && timeout_ms != 0) {
    if (steps_.empty()) throw InputEnded();
    auto step = std::move(steps_.front());
    // Popped before it runs, so the step may itself call AtIdle.
    steps_.pop_front();
    step();
    // Events pushed by a step that also resized stay queued for the next Read.
    if (std::exchange(resized_, false)) return std::nullopt;
  }
  // A step that pushed nothing still lets the runtime present once more before the next step.
  if (input_.empty()) return std::nullopt;
  InputEvent event = input_.front();
  input_.pop_front();
  return event;
}

void MemoryTerminal::RedrawAll() {
  ++redraws_;
  full_next_ = true;
}

void MemoryTerminal::WaitForKey() {
  ++key_waits_;
  if (!input_.empty()) input_.pop_front();
}

}  // namespace rt
