/*
 * Runs the event loop: present the screen, wait for input, drain what is waiting, present again.
 * An Esc that may begin an Alt combination is parked in `held` across one turn of the loop, and
 * the next event or the end of the wait decides what it was. The loop ends when `handle` returns
 * true or when an InputEnded passes through.
 */
#include "runtime/forms/engine/event_pump.h"

#include <cctype>
#include <optional>
#include <utility>

#include "runtime/screen/caption.h"
#include "runtime/terminal/input_ended.h"

namespace rt {
namespace {

bool IsLoneEsc(const InputEvent& event) {
  const auto* key = std::get_if<KeyEvent>(&event);
  return key != nullptr && key->key == Key::Esc && !key->alt && !key->ctrl && !key->shift;
}

// Alt and the letter, for a letter or digit typed (not pasted) after a held Esc.
std::optional<KeyEvent> AltOfLetter(const InputEvent& event) {
  const auto* key = std::get_if<KeyEvent>(&event);
  if (key == nullptr || key->key != Key::Char || key->alt || key->ctrl || key->pasted ||
      !std::isalnum(static_cast<unsigned char>(AccessLetter(key->ch))))
    return std::nullopt;
  KeyEvent alt = *key;
  alt.alt = true;
  // The letter's case stays in ch; only the shift flag is dropped.
  alt.shift = false;
  return alt;
}

}  // namespace

bool IsRedrawKey(const KeyEvent& key) {
  return key.key == Key::Char && key.ctrl && !key.alt && AccessLetter(key.ch) == 'l';
}

void PumpEvents(Terminal& terminal, const std::function<void()>& present,
                const std::function<bool(const InputEvent&)>& handle,
                const std::function<bool()>& escape_then_letter) {
  std::optional<InputEvent> held;  // a lone Esc that a letter may yet make Alt and the letter
  for (;;) {
    present();
    std::optional<InputEvent> event;
    try {
      event = terminal.Read(held ? kEscapeThenLetterMs : -1);
    } catch (const InputEnded&) {
      // The parked Esc is still delivered before the exception goes on.
      if (held) handle(*held);
      throw;
    }
    if (!event && held && handle(*std::exchange(held, std::nullopt))) return;
    for (; event; event = terminal.Read(0)) {
      if (held) {
        // Emptied first, so that after Esc, Esc the first goes alone and the second may be held in
        // its turn.
        const InputEvent esc = *std::exchange(held, std::nullopt);
        if (const std::optional<KeyEvent> alt = AltOfLetter(*event)) {
          if (handle(*alt)) return;
          continue;
        }
        if (handle(esc)) return;
      }
      const auto* key = std::get_if<KeyEvent>(&*event);
      if (key && IsRedrawKey(*key)) {
        terminal.RedrawAll();
      } else if (escape_then_letter && IsLoneEsc(*event) && escape_then_letter()) {
        held = event;
        break;  // presented, then waited for the letter
      } else if (handle(*event)) {
        return;
      }
    }
  }
}

}  // namespace rt
