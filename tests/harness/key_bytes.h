#pragma once

#include <string>

#include "runtime/input_event.h"

namespace harness {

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
