#pragma once

#include <functional>

#include "runtime/terminal/input_event.h"
#include "runtime/terminal/terminal.h"

namespace rt {

// Ctrl+L, which redraws the whole screen wherever the input goes.
bool IsRedrawKey(const KeyEvent& key);

// How long after Esc a letter still makes it Alt and that letter.
inline constexpr int kEscapeThenLetterMs = 1000;

// The loop of the program and of every modal box: presents the screen, waits for input, and
// hands each event to `handle`, every event already waiting before the screen is presented
// again. Ctrl+L redraws the whole screen instead of going to `handle`. Returns once `handle`
// returns true.
//
// Esc and then a letter stand for Alt and the letter, for terminals where Alt does not reach the
// program, wherever `escape_then_letter` (if given) says so when the Esc comes: the Esc is held,
// with the screen presented, and a letter within kEscapeThenLetterMs goes to `handle` as Alt and
// the letter; anything else, or nothing, and the Esc goes alone, before what came after it.
void PumpEvents(Terminal& terminal, const std::function<void()>& present,
                const std::function<bool(const InputEvent&)>& handle,
                const std::function<bool()>& escape_then_letter = nullptr);

}  // namespace rt
