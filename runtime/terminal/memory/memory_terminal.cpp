#include "runtime/terminal/memory/memory_terminal.h"

namespace rt {
namespace {

// Decodes one code point; a malformed byte stands for itself as U+FFFD.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
  }
  return cp;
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

void MemoryTerminal::Mouse(MouseAction action, int column, int row, int button, unsigned mods) {
  Push(MouseEvent{action, button, column, row, now_ms_, (mods & kShift) != 0, (mods & kAlt) != 0,
                  (mods & kCtrl) != 0});
}

void MemoryTerminal::Click(int column, int row, int button, unsigned mods) {
  Wait(1000);
  Mouse(MouseAction::Press, column, row, button, mods);
  Mouse(MouseAction::Release, column, row, button, mods);
}

void MemoryTerminal::DoubleClick(int column, int row) {
  Click(column, row);
  Wait(100);
  Mouse(MouseAction::Press, column, row);
  Mouse(MouseAction::Release, column, row);
}

void MemoryTerminal::Present(const Screen& screen, std::optional<CellPosition> cursor) {
  ++presents_;
  changed_cells_ = 0;
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      if (full_next_ || screen.At(column, row) != screen_.At(column, row)) ++changed_cells_;
  full_next_ = false;
  screen_ = screen;
  cursor_ = cursor;
}

std::optional<InputEvent> MemoryTerminal::Read(int timeout_ms) {
  if (input_.empty() && timeout_ms != 0) {
    if (steps_.empty()) throw InputEnded();
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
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
