/*
 * Routes an input event to whatever should act on it. A key is offered to the open menu, then to
 * the focused control, then to the form; a mouse press goes to the open menu or to the form and
 * control under it. Controls answer with a Reaction and menus with a MenuCommand, and the
 * procedures these call for run through actions_. Such a procedure may hide or unload the form, so
 * forms are held by shared_ptr and checked again before a press or click goes on. Modal boxes get
 * their input through ToBox instead.
 */
#include "runtime/forms/engine/input_dispatch.h"

#include <utility>

namespace rt {
namespace {

constexpr std::int64_t kDoubleClickMs = 500;

// Shift is left to the callers: Tab and F6 read it as the direction, F1 and F10 refuse it, and
// Enter and Esc work with or without it.
bool WithoutAltOrCtrl(const KeyEvent& key) {
  return !key.alt && !key.ctrl;
}

}  // namespace

bool IsHelpKey(const KeyEvent& key) {
  return key.key == Key::F1 && WithoutAltOrCtrl(key) && !key.shift;
}

void InputDispatch::Handle(const InputEvent& event) {
  // A press on a key hint is handled as that key and does not reach HandleMouse, so it is not
  // remembered for double clicks either.
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    HandleKey(*key);
  } else if (const auto& mouse = std::get<MouseEvent>(event); !HintPressed(mouse)) {
    HandleMouse(mouse);
  }
  // Catches any focus change that the event left behind. Paths that must run the got-focus
  // procedure before going on have already done so themselves.
  stack_.QueueGotFocusIfMoved();
  actions_.RunQueuedGotFocus();
}

std::optional<int> InputDispatch::ToBox(ModalBox& box, const InputEvent& event) {
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    if (const std::optional<KeyEvent> key = HintKeyAt(*mouse)) return BoxKey(box, *key);
    // IsDoublePress records what it is given, so the test for a press has to come first to keep
    // moves and releases out of it.
    return box.OnMouse(*mouse, mouse->action == MouseAction::Press && IsDoublePress(*mouse));
  }
  const KeyEvent& key = std::get<KeyEvent>(event);
  // A paste is text, and a box has none to take it: its 'y' answers nothing.
  if (key.pasted) return std::nullopt;
  return BoxKey(box, key);
}

std::optional<int> InputDispatch::BoxKey(ModalBox& box, const KeyEvent& key) {
  if (!IsHelpKey(key)) return box.OnKey(key);
  // F1 shows the help over the box; in the help, it turns to the next page, and on the last
  // closes it as Esc does.
  if (actions_.HelpShown()) {
    actions_.TurnHelpPage();
    return box.OnKey({.key = Key::Esc});
  }
  actions_.ShowHelp();
  return std::nullopt;
}

void InputDispatch::ForgetPressOn(const FormDesign& design) {
  // Without this, a form loaded again from the same design would be found by MouseFollow and get
  // the release of a press it never saw.
  if (pressed_.design == &design) pressed_ = {};
}

std::optional<KeyEvent> InputDispatch::HintKeyAt(const MouseEvent& mouse) const {
  if (mouse.action != MouseAction::Press || mouse.button != 0) return std::nullopt;
  for (const HintTarget& hint : hints_)
    if (hint.cells.Contains(mouse.column, mouse.row)) return hint.key;
  return std::nullopt;
}

bool InputDispatch::HintPressed(const MouseEvent& mouse) {
  // A copy: a redraw while the key is handled remakes the hints.
  const std::optional<KeyEvent> key = HintKeyAt(mouse);
  if (key) HandleKey(*key);
  return key.has_value();
}

void InputDispatch::HandleKey(const KeyEvent& key) {
  if (IsHelpKey(key)) {
    actions_.ShowHelp();
    return;
  }
  if (key.pasted) {
    // Text for a text box, and nothing else: never a menu's or a button's command.
    const Form* form = stack_.Active();
    if (menu_.open() || form == nullptr || form->focus() == 0 ||
        form->at(form->focus()).kind() != Kind::TextBox)
      return;
  }
  if (menu_.open()) {
    const MenuCommand command = menu_.OnKey(key);
    // LetGo means that the menu has no use for the key, which then goes on to the control and the
    // form as if no menu were open.
    if (command.kind != MenuCommand::Kind::LetGo) {
      RunMenuCommand(command);
      return;
    }
  }
  if (stack_.shown().empty()) return;
  const std::shared_ptr<Form> form = stack_.shown().back();
  if (const int place = form->focus(); place != 0) {
    // The control has first say: an Enter or Tab it uses does not reach the default button or the
    // tab order.
    const Reaction reaction = form->at(place).OnKey(key);
    if (reaction != Reaction::Ignored) {
      actions_.RunAskedProcedure(form, place, reaction);
      return;
    }
  }
  FormKey(form, key);
}

void InputDispatch::FormKey(const std::shared_ptr<Form>& form, const KeyEvent& key) {
  switch (key.key) {
    case Key::Tab:
      if (WithoutAltOrCtrl(key))
        stack_.MoveFocus(*form, form->NextInTabOrder(form->focus(), key.shift));
      return;
    case Key::F6:
      if (WithoutAltOrCtrl(key)) {
        // A menu that let F6 go may still be open, and it hangs from a form that is about to
        // change its place in the stack.
        menu_.Close();
        stack_.Cycle(key.shift);
      }
      return;
    case Key::F10:
      if (WithoutAltOrCtrl(key) && !key.shift) menu_.OpenBar(form);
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
      actions_.RunKeyProcedure(form, key);
      return;
  }
  // The order matters: Alt+Space is caught before the access keys and Ctrl+C before the key
  // procedures, so a procedure set for Ctrl+C is not run from here, even on a form without a
  // control box. Alt and Ctrl together match no branch, and neither does a plain character.
  if (key.alt && !key.ctrl && key.ch == U' ') {
    if (form->design().form.control_box) menu_.OpenWindowMenu(form);
  } else if (key.ctrl && !key.alt && AccessLetter(key.ch) == 'c') {
    // Ctrl+C asks the form to close, as its window menu's Close would.
    if (form->design().form.control_box) actions_.CloseForm(form);
  } else if (key.ctrl && !key.alt && !key.pasted) {
    actions_.RunKeyProcedure(form, key);
  } else if (key.alt && !key.ctrl) {
    AccessKey(form, AccessLetter(key.ch));
  }
}

void InputDispatch::AccessKey(const std::shared_ptr<Form>& form, char letter) {
  if (letter == 0) return;
  // Menu titles come before controls: where both have the same letter, the title opens.
  if (form->HasMenuBar()) {
    if (const int title = form->BuildMenuBar().WithAccessKey(letter); title >= 0) {
      RunMenuCommand(menu_.OpenTitle(form, title));
      return;
    }
  }
  const int place = form->WithAccessKey(letter);
  if (place == 0) return;
  const Control& control = form->at(place);
  if (control.kind() == Kind::Label) {
    // A label passes its access key on to the control that follows it in tab order.
    stack_.MoveFocus(*form, form->AfterInTabOrder(place));
    return;
  }
  if (control.kind() != Kind::CommandButton) return;
  // The button takes the focus first, as a click on it would give it.
  stack_.MoveFocus(*form, place);
  actions_.RunQueuedGotFocus();
  // The got-focus procedure may have put another form in front or unloaded this one; the click is
  // then dropped.
  if (stack_.StillActive(form)) actions_.RunEventProcedure(form->design(), place, Event::Click);
}

// `which` selects the flag to look for, so one search serves both Enter and Esc. The first match
// in design order that is visible and enabled is clicked, without moving the focus. Place 0 is the
// form and holds no control, hence the start at 1.
void InputDispatch::ClickButtonWhere(const std::shared_ptr<Form>& form, bool Switches::*which) {
  for (int place = 1; place < form->place_count(); ++place) {
    const Control& control = form->at(place);
    if (control.kind() == Kind::CommandButton && control.design().switches.*which &&
        control.visible() && control.enabled()) {
      actions_.RunEventProcedure(form->design(), place, Event::Click);
      return;
    }
  }
}

void InputDispatch::RunMenuCommand(const MenuCommand& command) {
  switch (command.kind) {
    case MenuCommand::Kind::None:
    case MenuCommand::Kind::LetGo:
      return;
    case MenuCommand::Kind::Click:
      actions_.RunEventProcedure(command.form->design(), command.place, Event::Click);
      return;
    case MenuCommand::Kind::CloseForm:
      actions_.CloseForm(command.form);
      return;
  }
}

// Call once for each press, as it replaces the remembered one. Presses on one cell at 1000, 1400
// and 1700 ms give single, double, single: the one at 1400 is stored unarmed, so the one at 1700
// cannot pair with it, but another at 2100 would pair with that.
bool InputDispatch::IsDoublePress(const MouseEvent& mouse) {
  const bool second = last_press_.armed && last_press_.button == mouse.button &&
                      last_press_.column == mouse.column && last_press_.row == mouse.row &&
                      mouse.time_ms >= last_press_.time_ms &&
                      mouse.time_ms - last_press_.time_ms <= kDoubleClickMs;
  // The press that completes a double click starts no new one.
  last_press_ = {!second, mouse.button, mouse.column, mouse.row, mouse.time_ms};
  return second;
}

void InputDispatch::HandleMouse(const MouseEvent& mouse) {
  // Worked out before the button is looked at, so a press of another button between two presses
  // breaks up the double click.
  const bool double_press = mouse.action == MouseAction::Press && IsDoublePress(mouse);
  if (mouse.action == MouseAction::WheelUp || mouse.action == MouseAction::WheelDown) {
    if (!menu_.open()) Wheel(mouse);
    return;
  }
  if (mouse.button != 0) return;
  if (menu_.open()) {
    RunMenuCommand(menu_.OnMouse(mouse));
  } else if (mouse.action == MouseAction::Press) {
    MousePress(mouse, double_press);
  } else {
    MouseFollow(mouse);
  }
}

void InputDispatch::MousePress(const MouseEvent& mouse, bool double_press) {
  // Cleared first, so a press that ends on a title, a disabled control or no form leaves nothing
  // for later moves to follow.
  pressed_ = {};
  const std::shared_ptr<Form> form = stack_.FormAt(mouse.column, mouse.row);
  if (!form) return;
  if (form.get() != stack_.Active()) {
    stack_.BringToFront(form);
    stack_.QueueGotFocusIfMoved();
    actions_.RunQueuedGotFocus();
    // The press is dropped when the got-focus procedure has displaced the form it was meant for.
    if (!stack_.StillActive(form)) return;
  }
  if (form->OnControlBox(mouse.column, mouse.row)) {
    menu_.OpenWindowMenu(form);
    return;
  }
  if (form->HasMenuBar()) {
    const MenuBar bar = form->BuildMenuBar();
    if (const int title = bar.TitleAt(mouse.column, mouse.row); title >= 0) {
      // A disabled title still uses up the press, which does not fall through to the controls.
      if (bar.title(title).enabled) RunMenuCommand(menu_.OpenTitle(form, title));
      return;
    }
  }
  const int place = form->ControlAt(mouse.column, mouse.row);
  if (place == 0 || !form->at(place).enabled()) return;
  if (form->at(place).CanFocus() && form->focus() != place) {
    // The got-focus procedure runs before the press acts, so the press has the last word.
    stack_.MoveFocus(*form, place);
    actions_.RunQueuedGotFocus();
    if (!stack_.StillActive(form) || form->focus() != place) return;
  }
  // Noted before the control's procedure runs, so that a ForgetPressOn during it finds the press
  // and clears it.
  pressed_ = {&form->design(), place};
  const Rect rect = form->ScreenRect(place);
  // Controls count cells from their own corner: with the control at column 10, row 5, a press at
  // column 12, row 5 arrives as 2, 0.
  const ControlMouse press{MouseAction::Press, mouse.column - rect.left, mouse.row - rect.top,
                           mouse.shift, double_press};
  actions_.RunAskedProcedure(form, place, form->at(place).OnMouse(press));
}

void InputDispatch::MouseFollow(const MouseEvent& mouse) {
  // Moves leave the press in place; a release takes it and ends the drag, whatever happens below.
  const ControlRef ref =
      mouse.action == MouseAction::Release ? std::exchange(pressed_, {}) : pressed_;
  if (ref.design == nullptr) return;
  // Looked up anew from the design, since the form may have been unloaded since the press.
  const std::shared_ptr<Form> form = stack_.Loaded(*ref.design);
  if (!form || !form->visible()) return;
  // A release counts only over the control that was pressed, with its form frontmost there. Moves
  // are passed on wherever they are, so their cells may be negative or beyond the control's size.
  if (mouse.action == MouseAction::Release &&
      (stack_.FormAt(mouse.column, mouse.row) != form ||
       form->ControlAt(mouse.column, mouse.row) != ref.place))
    return;
  const Rect rect = form->ScreenRect(ref.place);
  const ControlMouse follow{mouse.action, mouse.column - rect.left, mouse.row - rect.top,
                            mouse.shift, false};
  actions_.RunAskedProcedure(form, ref.place, form->at(ref.place).OnMouse(follow));
}

void InputDispatch::Wheel(const MouseEvent& mouse) {
  const std::shared_ptr<Form> form = stack_.FormAt(mouse.column, mouse.row);
  if (!form) return;
  const int place = form->ControlAt(mouse.column, mouse.row);
  // The list under the pointer scrolls without taking the focus or bringing its form to the front,
  // and its Reaction is not used, so no procedure runs from here.
  if (place == 0 || form->at(place).kind() != Kind::ListBox) return;
  const Rect rect = form->ScreenRect(place);
  form->at(place).OnMouse(
      {mouse.action, mouse.column - rect.left, mouse.row - rect.top, mouse.shift, false});
}

}  // namespace rt
