// A program of the terminal driver alone, for the end-to-end tests: it draws every colour and
// the frame glyphs, shows the last event it read and the characters typed, and acts on a few
// Ctrl keys so that tests can make it end in each way a program can.

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <variant>

#include "runtime/base/cp437.h"
#include "runtime/terminal/tty/tty_terminal.h"

namespace {

using rt::Key;

constexpr std::array<const char*, 27> kKeyNames = {
    "Char", "Enter", "Esc",  "Tab", "Backspace", "Delete",   "Insert", "Left", "Right",
    "Up",   "Down",  "Home", "End", "PageUp",    "PageDown", "F1",     "F2",   "F3",
    "F4",   "F5",    "F6",   "F7",  "F8",        "F9",       "F10",    "F11",  "F12",
};
constexpr std::array<const char*, 5> kMouseActions = {"Press", "Release", "Drag", "WheelUp",
                                                      "WheelDown"};

// Rows of the probe's screen.
constexpr int kTitleRow = 0;
constexpr int kForegroundRow = 2;
constexpr int kBackgroundRow = 3;
constexpr int kFrameRow = 5;
constexpr int kEventRow = 12;
constexpr int kTypedRow = 13;
constexpr int kCountRow = 14;
constexpr int kStatusRow = 24;
constexpr int kTypedColumn = 7;
constexpr std::size_t kTypedMax = 60;

std::string Modifiers(bool shift, bool alt, bool ctrl) {
  return std::string(shift ? " +shift" : "") + (alt ? " +alt" : "") + (ctrl ? " +ctrl" : "");
}

std::string Describe(const rt::InputEvent& event) {
  if (const auto* key = std::get_if<rt::KeyEvent>(&event)) {
    std::string text = std::string("Key ") + kKeyNames[static_cast<int>(key->key)];
    if (key->key == Key::Char) {
      char code[16];
      std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(key->ch));
      text += code;
    }
    return text + Modifiers(key->shift, key->alt, key->ctrl);
  }
  const auto& mouse = std::get<rt::MouseEvent>(event);
  return std::string("Mouse ") + kMouseActions[static_cast<int>(mouse.action)] + " b" +
         std::to_string(mouse.button) + " at " + std::to_string(mouse.column) + ',' +
         std::to_string(mouse.row) + Modifiers(mouse.shift, mouse.alt, mouse.ctrl);
}

void DrawStatic(rt::Screen& screen) {
  screen.Fill(0, 0, rt::kScreenColumns, rt::kScreenRows, rt::Cell{' ', 7, 0});
  screen.Fill(0, kTitleRow, rt::kScreenColumns, 1, rt::Cell{' ', 15, 1});
  screen.PutText(33, kTitleRow, "Terminal probe", 15, 1);
  // Each colour as a foreground (a hex digit, on white for black) and as a background.
  for (int colour = 0; colour < 16; ++colour) {
    const auto digit = static_cast<std::uint8_t>("0123456789ABCDEF"[colour]);
    const auto fg = static_cast<std::uint8_t>(colour);
    screen.Put(2 + colour * 3, kForegroundRow,
               rt::Cell{digit, fg, std::uint8_t(colour == 0 ? 7 : 0)});
    screen.Fill(2 + colour * 3, kBackgroundRow, 2, 1, rt::Cell{' ', 7, fg});
  }
  // A single and a double frame, shades and pictures, in code page 437.
  screen.PutText(2, kFrameRow, "\xda\xc4\xc4\xbf \xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb \x01\x03\x1e",
                 14, 1);
  screen.PutText(2, kFrameRow + 1, "\xc0\xc4\xc4\xd9 \xc8\xcd\xcd\xbc", 14, 1);
  screen.Fill(0, kStatusRow, rt::kScreenColumns, 1, rt::Cell{' ', 0, 3});
  screen.PutText(1, kStatusRow, "Ready. Ctrl+Q quits", 0, 3);
}

void DrawEvent(rt::Screen& screen, const std::string& event, const std::string& typed, int count) {
  screen.Fill(0, kEventRow, rt::kScreenColumns, 3, rt::Cell{' ', 7, 0});
  screen.PutText(0, kEventRow, "Event: " + event, 7, 0);
  screen.PutText(0, kTypedRow, "Typed: " + typed, 7, 0);
  screen.PutText(0, kCountRow, "Events: " + std::to_string(count), 7, 0);
}

// What the Ctrl keys do: end the program in each way one can.
[[noreturn]] void Act(rt::TtyTerminal& terminal, char32_t ch) {
  switch (ch) {
    case 'q':
      terminal.Restore();
      std::exit(0);
    case 't':
      throw std::runtime_error("thrown by the probe");
    case 's':
      std::raise(SIGSEGV);
      break;
    case 'a':
      std::abort();
    case 'w':
      terminal.Restore();
      std::puts("Press any key");
      std::fflush(stdout);
      terminal.WaitForKey();
      std::puts("Key taken");
      std::exit(7);
    default:
      break;
  }
  std::exit(1);
}

bool IsAction(char32_t ch) {
  return ch == 'q' || ch == 't' || ch == 's' || ch == 'a' || ch == 'w';
}

}  // namespace

int main() {
  rt::TtyTerminal terminal("Terminal probe");
  rt::Screen screen;
  DrawStatic(screen);
  std::string event = "none";
  std::string typed;
  int count = 0;
  while (true) {
    DrawEvent(screen, event, typed, count);
    terminal.Present(screen,
                     rt::CellPosition{kTypedColumn + static_cast<int>(typed.size()), kTypedRow});
    const std::optional<rt::InputEvent> input = terminal.Read(-1);
    if (!input) continue;
    ++count;
    event = Describe(*input);
    if (const auto* key = std::get_if<rt::KeyEvent>(&*input)) {
      if (key->key == Key::Char && key->ctrl && key->ch == 'l') terminal.RedrawAll();
      if (key->key == Key::Char && key->ctrl && IsAction(key->ch)) Act(terminal, key->ch);
      if (key->key == Key::Char && !key->ctrl && !key->alt && typed.size() < kTypedMax)
        if (const auto byte = rt::UnicodeToCp437(key->ch)) typed += static_cast<char>(*byte);
      if (key->key == Key::Backspace && !typed.empty()) typed.pop_back();
    }
  }
}
