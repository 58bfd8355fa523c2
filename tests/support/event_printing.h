/*
 * Prints key and mouse events as short text, with the modifiers that were held.
 */
#pragma once

#include <ostream>

#include "runtime/terminal/input_event.h"

// How GoogleTest shows input events in a failure.
namespace rt {

// Must stay in the event's namespace, where GoogleTest finds it by argument lookup. The stream
// returns to decimal after the character code.
inline void PrintTo(const KeyEvent& key, std::ostream* os) {
  *os << "Key{" << int(key.key) << ", U+" << std::hex << unsigned(key.ch) << std::dec
      << (key.shift ? " shift" : "") << (key.alt ? " alt" : "") << (key.ctrl ? " ctrl" : "")
      << (key.pasted ? " pasted" : "") << '}';
}

inline void PrintTo(const MouseEvent& m, std::ostream* os) {
  *os << "Mouse{" << int(m.action) << " b" << m.button << " " << m.column << ',' << m.row << " t"
      << m.time_ms << (m.shift ? " shift" : "") << (m.alt ? " alt" : "") << (m.ctrl ? " ctrl" : "")
      << '}';
}

}  // namespace rt
