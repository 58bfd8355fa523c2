// Keys and mouse events go to an open menu first, else to the focused control of the active
// form, then to the form (focus moves, access keys), then to the runtime (F6, F10, the window
// menu). Ctrl+L never comes here: the event pump takes it. A paste goes only to a text box; a
// press on the key-hint line presses the hint's key.
#include <cctype>
#include <utility>

#include "runtime/forms/engine/event_pump.h"
#include "runtime/forms/engine/runtime_state.h"

namespace rt {
namespace {

constexpr std::int64_t kDoubleClickMs = 500;
// How long after Esc a letter still makes it Alt and that letter.
constexpr int kEscapeThenLetterMs = 1000;

bool WithoutAltOrCtrl(const KeyEvent& key) {
  return !key.alt && !key.ctrl;
}

}  // namespace

void Runtime::State::HandleInput(const InputEvent& event) {
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (key->key == Key::Esc && WithoutAltOrCtrl(*key) && !key->shift && !menu.open() &&
        boxes.empty()) {
      EscapeThenLetter(*key);
    } else {
      HandleKey(*key);
    }
  } else if (const auto& mouse = std::get<MouseEvent>(event); !HintPressed(mouse)) {
    HandleMouse(mouse);
  }
  stack.QueueGotFocusIfMoved();
  RunQueuedGotFocus();
}

void Runtime::State::EscapeThenLetter(const KeyEvent& esc) {
  Present();
  std::optional<InputEvent> next;
  try {
    next = terminal.Read(kEscapeThenLetterMs);
  } catch (const InputEnded&) {
    HandleKey(esc);
    throw;
  }
  const auto* key = next ? std::get_if<KeyEvent>(&*next) : nullptr;
  if (key != nullptr && key->key == Key::Char && WithoutAltOrCtrl(*key) && !key->pasted &&
      std::isalnum(static_cast<unsigned char>(AccessLetter(key->ch)))) {
    KeyEvent alt = *key;
    alt.alt = true;
    alt.shift = false;
    HandleKey(alt);
    return;
  }
  HandleKey(esc);
  if (!next) return;
  stack.QueueGotFocusIfMoved();
  RunQueuedGotFocus();
  if (key != nullptr && IsRedrawKey(*key)) {
    terminal.RedrawAll();
  } else {
    HandleInput(*next);
  }
}

bool Runtime::State::HintPressed(const MouseEvent& mouse) {
  if (mouse.action != MouseAction::Press || mouse.button != 0) return false;
  for (std::size_t i = 0; i < hint_cells.size() && i < hint_keys.size(); ++i) {
    if (hint_cells[i].Contains(mouse.column, mouse.row)) {
      const KeyEvent key = hint_keys[i];  // a redraw while the key is handled remakes the list
      menu.Close();
      HandleKey(key);
      return true;
    }
  }
  return false;
}

void Runtime::State::HandleKey(const KeyEvent& key) {
  if (key.key == Key::F1 && WithoutAltOrCtrl(key) && !key.shift) {
    ShowHelp();
    return;
  }
  if (key.pasted) {
    // Text for a text box, and nothing else: never a menu's or a button's command.
    const Form* form = stack.Active();
    if (menu.open() || form == nullptr || form->focus() == 0 ||
        form->at(form->focus()).kind() != Kind::TextBox)
      return;
  }
  if (menu.open()) {
    Carry(menu.OnKey(key));
    return;
  }
  if (stack.shown().empty()) return;
  const std::shared_ptr<Form> form = stack.shown().back();
  if (const int place = form->focus(); place != 0) {
    const Reaction reaction = form->at(place).OnKey(key);
    if (reaction != Reaction::Ignored) {
      RaiseAskedEvent(form, place, reaction);
      return;
    }
  }
  FormKey(form, key);
}

void Runtime::State::FormKey(const std::shared_ptr<Form>& form, const KeyEvent& key) {
  switch (key.key) {
    case Key::Tab:
      if (WithoutAltOrCtrl(key))
        stack.MoveFocus(*form, form->NextInTabOrder(form->focus(), key.shift));
      return;
    case Key::F6:
      if (WithoutAltOrCtrl(key)) {
        menu.Close();
        stack.Cycle(key.shift);
      }
      return;
    case Key::F10:
      if (WithoutAltOrCtrl(key) && !key.shift) menu.OpenBar(form);
      return;
    case Key::Enter:
      if (WithoutAltOrCtrl(key)) ClickButtonWhere(form, &Switches::default_button);
      return;
    case Key::Esc:
      if (WithoutAltOrCtrl(key)) ClickButtonWhere(form, &Switches::cancel_button);
      return;
    case Key::Char:
      break;
    default:
      KeyProcedureOf(form, key);
      return;
  }
  if (key.alt && !key.ctrl && key.ch == U' ') {
    if (form->design().form.control_box) menu.OpenWindowMenu(form);
  } else if (key.ctrl && !key.alt && AccessLetter(key.ch) == 'c') {
    // Ctrl+C asks the form to close, as its window menu's Close would.
    if (form->design().form.control_box) CloseForm(form);
  } else if (key.alt && !key.ctrl) {
    AccessKey(form, AccessLetter(key.ch));
  }
}

void Runtime::State::KeyProcedureOf(const std::shared_ptr<Form>& form, const KeyEvent& key) {
  for (const KeyProcedure& bound : key_procedures) {
    if (bound.form == &form->design() && bound.key == key) {
      Call(form->design(), 0, 0, bound.procedure);
      return;
    }
  }
}

void Runtime::State::AccessKey(const std::shared_ptr<Form>& form, char letter) {
  if (letter == 0) return;
  if (form->HasMenuBar()) {
    if (const int title = form->BuildMenuBar().WithAccessKey(letter); title >= 0) {
      Carry(menu.OpenTitle(form, title));
      return;
    }
  }
  const int place = form->WithAccessKey(letter);
  if (place == 0) return;
  const Control& control = form->at(place);
  if (control.kind() == Kind::Label) {
    stack.MoveFocus(*form, form->AfterInTabOrder(place));
    return;
  }
  if (control.kind() != Kind::CommandButton) return;
  // The button takes the focus first, as a click on it would give it.
  stack.MoveFocus(*form, place);
  RunQueuedGotFocus();
  if (stack.StillActive(form)) Raise(form->design(), place, Event::Click);
}

void Runtime::State::ClickButtonWhere(const std::shared_ptr<Form>& form, bool Switches::*which) {
  for (int place = 1; place < form->place_count(); ++place) {
    const Control& control = form->at(place);
    if (control.kind() == Kind::CommandButton && control.design().switches.*which &&
        control.visible() && control.enabled()) {
      Raise(form->design(), place, Event::Click);
      return;
    }
  }
}

bool Runtime::State::IsDoublePress(const MouseEvent& mouse) {
  const bool second = last_press.armed && last_press.button == mouse.button &&
                      last_press.column == mouse.column && last_press.row == mouse.row &&
                      mouse.time_ms >= last_press.time_ms &&
                      mouse.time_ms - last_press.time_ms <= kDoubleClickMs;
  // The press that completes a double click starts no new one.
  last_press = {!second, mouse.button, mouse.column, mouse.row, mouse.time_ms};
  return second;
}

void Runtime::State::HandleMouse(const MouseEvent& mouse) {
  const bool double_press = mouse.action == MouseAction::Press && IsDoublePress(mouse);
  if (mouse.action == MouseAction::WheelUp || mouse.action == MouseAction::WheelDown) {
    if (!menu.open()) Wheel(mouse);
    return;
  }
  if (mouse.button != 0) return;
  if (menu.open()) {
    Carry(menu.OnMouse(mouse));
  } else if (mouse.action == MouseAction::Press) {
    MousePress(mouse, double_press);
  } else {
    MouseFollow(mouse);
  }
}

void Runtime::State::MousePress(const MouseEvent& mouse, bool double_press) {
  pressed = {};
  const std::shared_ptr<Form> form = stack.FormAt(mouse.column, mouse.row);
  if (!form) return;
  if (form.get() != stack.Active()) {
    stack.BringToFront(form);
    stack.QueueGotFocusIfMoved();
    RunQueuedGotFocus();
    if (!stack.StillActive(form)) return;
  }
  if (form->OnControlBox(mouse.column, mouse.row)) {
    menu.OpenWindowMenu(form);
    return;
  }
  if (form->HasMenuBar()) {
    const MenuBar bar = form->BuildMenuBar();
    if (const int title = bar.TitleAt(mouse.column, mouse.row); title >= 0) {
      if (bar.title(title).enabled) Carry(menu.OpenTitle(form, title));
      return;
    }
  }
  const int place = form->ControlAt(mouse.column, mouse.row);
  if (place == 0 || !form->at(place).enabled()) return;
  if (form->at(place).CanFocus() && form->focus() != place) {
    // The got-focus procedure runs before the press acts, so the press has the last word.
    stack.MoveFocus(*form, place);
    RunQueuedGotFocus();
    if (!stack.StillActive(form) || form->focus() != place) return;
  }
  pressed = {&form->design(), place};
  const Rect rect = form->ScreenRect(place);
  const ControlMouse press{MouseAction::Press, mouse.column - rect.left, mouse.row - rect.top,
                           mouse.shift, double_press};
  RaiseAskedEvent(form, place, form->at(place).OnMouse(press));
}

void Runtime::State::MouseFollow(const MouseEvent& mouse) {
  const ControlRef ref =
      mouse.action == MouseAction::Release ? std::exchange(pressed, {}) : pressed;
  if (ref.design == nullptr) return;
  const std::shared_ptr<Form> form = stack.Loaded(*ref.design);
  if (!form || !form->visible()) return;
  if (mouse.action == MouseAction::Release &&
      (stack.FormAt(mouse.column, mouse.row) != form ||
       form->ControlAt(mouse.column, mouse.row) != ref.place))
    return;
  const Rect rect = form->ScreenRect(ref.place);
  const ControlMouse follow{mouse.action, mouse.column - rect.left, mouse.row - rect.top,
                            mouse.shift, false};
  RaiseAskedEvent(form, ref.place, form->at(ref.place).OnMouse(follow));
}

void Runtime::State::Wheel(const MouseEvent& mouse) {
  const std::shared_ptr<Form> form = stack.FormAt(mouse.column, mouse.row);
  if (!form) return;
  const int place = form->ControlAt(mouse.column, mouse.row);
  if (place == 0 || form->at(place).kind() != Kind::ListBox) return;
  const Rect rect = form->ScreenRect(place);
  form->at(place).OnMouse(
      {mouse.action, mouse.column - rect.left, mouse.row - rect.top, mouse.shift, false});
}

}  // namespace rt
