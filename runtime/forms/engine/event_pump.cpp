/*
 * Alternates between presenting the screen and emptying the input queue, so a burst of events
 * costs one redraw.
 */
#include "runtime/forms/engine/event_pump.h"

#include <optional>

#include "runtime/screen/caption.h"

namespace rt {

bool IsRedrawKey(const KeyEvent& key) {
  return key.key == Key::Char && key.ctrl && !key.alt && AccessLetter(key.ch) == 'l';
}

void PumpEvents(Terminal& terminal, const std::function<void()>& present,
                const std::function<bool(const InputEvent&)>& handle) {
  for (;;) {
    present();
    for (std::optional<InputEvent> event = terminal.Read(-1); event; event = terminal.Read(0)) {
      const auto* key = std::get_if<KeyEvent>(&*event);
      if (key && IsRedrawKey(*key)) {
        terminal.RedrawAll();
      } else if (handle(*event)) {
        // Events still waiting stay unread, for whoever reads the terminal next.
        return;
      }
    }
  }
}

}  // namespace rt
