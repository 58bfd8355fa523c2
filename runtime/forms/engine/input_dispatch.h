#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/forms/controls/modal_box.h"
#include "runtime/forms/engine/form.h"
#include "runtime/forms/engine/form_stack.h"
#include "runtime/forms/engine/menu_controller.h"
#include "runtime/screen/geometry.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// What input sets going beyond the forms and menus it moves: procedures, help, the screen.
class InputActions {
 public:
  virtual void RunEventProcedure(const FormDesign& design, int place, Event event) = 0;
  // Runs the procedure of the event a control's reaction asks for, if any.
  virtual void RunAskedProcedure(const std::shared_ptr<Form>& form, int place,
                                 Reaction reaction) = 0;
  // Runs the queued got-focus procedures once no procedure is running.
  virtual void RunQueuedGotFocus() = 0;
  virtual void CloseForm(const std::shared_ptr<Form>& form) = 0;
  virtual void ShowHelp() = 0;  // nothing where the program gives no help
  virtual bool HelpShown() const = 0;
  // F1 in the help: its box closes, and the next page, if any, takes its place.
  virtual void TurnHelpPage() = 0;
  // Runs the procedure the program gave the key on the form, if it gave one.
  virtual void RunKeyProcedure(const std::shared_ptr<Form>& form, const KeyEvent& key) = 0;

 protected:
  ~InputActions() = default;
};

// F1, which shows the program's help wherever the input goes.
bool IsHelpKey(const KeyEvent& key);

// A hint shown on the key-hint line: its cells, and the key a press on them stands for.
struct HintTarget {
  Rect cells;
  KeyEvent key;
};

// Keys and mouse events go to an open message box, else to an open menu, else to the focused
// control of the active form, then to the form (focus moves, access keys), then to the runtime
// (F6, F10, the window menu). Ctrl+L never comes here, nor Esc-then-letter: the event pump
// takes them. A paste goes
// only to a text box; a press on the key-hint line presses the hint's key.
class InputDispatch {
 public:
  InputDispatch(FormStack& stack, MenuController& menu, const std::vector<const ModalBox*>& boxes,
                const std::vector<HintTarget>& hints, InputActions& actions)
      : stack_(stack), menu_(menu), boxes_(boxes), hints_(hints), actions_(actions) {}

  // Input while no box is open.
  void Handle(const InputEvent& event);
  // Whether Esc and then a letter stand for Alt and the letter now: with no menu or box open,
  // where Esc keeps its meaning.
  bool TakesEscapeThenLetter() const { return !menu_.open() && boxes_.empty(); }
  // Input while the box is the innermost open: the box's answer, once it gives one.
  std::optional<int> ToBox(ModalBox& box, const InputEvent& event);

  // Forgets the control the mouse button went down on, so that its release does nothing.
  void ForgetPress() { pressed_ = {}; }
  // Forgets the last press, so that the next one starts no double click with it: a press in a
  // box and one on what lies behind it never make one.
  void ForgetDoubleClick() { last_press_ = {}; }
  void ForgetPressOn(const FormDesign& design);

 private:
  // The key of the hint a press of the mouse lands on, if it lands on one.
  std::optional<KeyEvent> HintKeyAt(const MouseEvent& mouse) const;
  bool HintPressed(const MouseEvent& mouse);
  std::optional<int> BoxKey(ModalBox& box, const KeyEvent& key);
  void HandleKey(const KeyEvent& key);
  void FormKey(const std::shared_ptr<Form>& form, const KeyEvent& key);
  void AccessKey(const std::shared_ptr<Form>& form, char letter);
  void ClickButtonWhere(const std::shared_ptr<Form>& form, bool Switches::*which);
  void RunMenuCommand(const MenuCommand& command);
  void HandleMouse(const MouseEvent& mouse);
  bool IsDoublePress(const MouseEvent& mouse);
  void MousePress(const MouseEvent& mouse, bool double_press);
  void MouseFollow(const MouseEvent& mouse);  // release or drag over the pressed control
  void Wheel(const MouseEvent& mouse);

  FormStack& stack_;
  MenuController& menu_;
  const std::vector<const ModalBox*>& boxes_;  // innermost last
  const std::vector<HintTarget>& hints_;       // as the last screen showed them
  InputActions& actions_;
  struct {
    bool armed = false;  // a first press that a second one may make a double click of
    int button = 0;
    int column = 0;
    int row = 0;
    std::int64_t time_ms = 0;
  } last_press_;
  ControlRef pressed_;  // the control that got the press of the mouse button still down
};

}  // namespace rt
