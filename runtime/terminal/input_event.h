#pragma once

#include <cstdint>
#include <variant>

namespace rt {

enum class Key : std::uint8_t {
  Char,  // a character, in KeyEvent::ch
  Enter,
  Esc,
  Tab,  // Shift+Tab is Tab with shift
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct KeyEvent {
  Key key = Key::Char;
  char32_t ch = 0;  // Key::Char: the Unicode code point; Ctrl+L is 'l' with ctrl
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool pasted = false;  // a character of a paste: text for a text box, never a command
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseAction : std::uint8_t { Press, Release, Drag, WheelUp, WheelDown };

struct MouseEvent {
  MouseAction action = MouseAction::Press;
  int button = 0;  // 0 left, 1 middle, 2 right
  int column = 0;  // screen cell, from 0
  int row = 0;
  std::int64_t time_ms = 0;  // monotonic; the runtime composes double clicks from it
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent>;

}  // namespace rt
