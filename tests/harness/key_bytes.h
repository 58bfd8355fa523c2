#pragma once

#include <string>
#include <string_view>

#include "runtime/terminal/input_event.h"

namespace harness {

// How an xterm sends a named key: unmodified as `plain`; with modifiers (parameter 1 + Shift 1,
// Alt 2, Ctrl 4) as CSI number ; m ~ when `final` is '~', else CSI 1 ; m final. Enter and
// Backspace have no modified form (final 0): Alt sends them after an ESC.
struct KeyForm {
  rt::Key key;
  std::string_view plain;
  int number;
  char final;
};

inline constexpr KeyForm kKeyForms[] = {
    {rt::Key::Up, "\x1b[A", 1, 'A'},      {rt::Key::Down, "\x1b[B", 1, 'B'},
    {rt::Key::Right, "\x1b[C", 1, 'C'},   {rt::Key::Left, "\x1b[D", 1, 'D'},
    {rt::Key::Home, "\x1b[H", 1, 'H'},    {rt::Key::End, "\x1b[F", 1, 'F'},
    {rt::Key::Insert, "\x1b[2~", 2, '~'}, {rt::Key::Delete, "\x1b[3~", 3, '~'},
    {rt::Key::PageUp, "\x1b[5~", 5, '~'}, {rt::Key::PageDown, "\x1b[6~", 6, '~'},
    {rt::Key::F1, "\x1bOP", 1, 'P'},      {rt::Key::F2, "\x1bOQ", 1, 'Q'},
    {rt::Key::F3, "\x1bOR", 1, 'R'},      {rt::Key::F4, "\x1bOS", 1, 'S'},
    {rt::Key::F5, "\x1b[15~", 15, '~'},   {rt::Key::F6, "\x1b[17~", 17, '~'},
    {rt::Key::F7, "\x1b[18~", 18, '~'},   {rt::Key::F8, "\x1b[19~", 19, '~'},
    {rt::Key::F9, "\x1b[20~", 20, '~'},   {rt::Key::F10, "\x1b[21~", 21, '~'},
    {rt::Key::F11, "\x1b[23~", 23, '~'},  {rt::Key::F12, "\x1b[24~", 24, '~'},
    {rt::Key::Enter, "\r", 0, 0},         {rt::Key::Backspace, "\x7f", 0, 0},
};

// The bytes an xterm sends for a key (CSI and SS3 forms, xterm modifier parameters, Alt as an
// ESC prefix) and for a mouse event in SGR form (1006).
std::string KeyBytes(const rt::KeyEvent& key);
std::string MouseBytes(const rt::MouseEvent& mouse);

// Shorthands for the common cases.
inline std::string KeyBytes(rt::Key key) {
  return KeyBytes(rt::KeyEvent{.key = key});
}
inline std::string AltBytes(char32_t ch) {
  return KeyBytes(rt::KeyEvent{.key = rt::Key::Char, .ch = ch, .alt = true});
}
inline std::string CtrlBytes(char ch) {
  return KeyBytes(rt::KeyEvent{.key = rt::Key::Char, .ch = char32_t(ch), .ctrl = true});
}

}  // namespace harness
