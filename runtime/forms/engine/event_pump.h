#pragma once

#include <functional>

#include "runtime/terminal/input_event.h"
#include "runtime/terminal/terminal.h"

namespace rt {

// Ctrl+L, which redraws the whole screen wherever the input goes.
bool IsRedrawKey(const KeyEvent& key);

// The loop of the program and of every modal box: presents the screen, waits for input, and
// hands each event to `handle`, every event already waiting before the screen is presented
// again. Ctrl+L redraws the whole screen instead of going to `handle`. Returns once `handle`
// returns true.
void PumpEvents(Terminal& terminal, const std::function<void()>& present,
                const std::function<bool(const InputEvent&)>& handle);

}  // namespace rt
