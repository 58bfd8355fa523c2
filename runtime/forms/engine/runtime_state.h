#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "runtime/forms/controls/drop_down.h"
#include "runtime/forms/controls/list_box.h"
#include "runtime/forms/controls/message_box.h"
#include "runtime/forms/controls/text_box.h"
#include "runtime/forms/engine/form.h"
#include "runtime/forms/error_report.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/terminal.h"

namespace rt {

// Unwinds from EndProgram, through any procedures and modal loops, to Run.
struct ProgramEnded {};

// A control of a form, by its design.
struct ControlRef {
  const FormDesign* design = nullptr;
  int place = 0;
  friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

enum class MenuMode : std::uint8_t {
  Closed,
  Bar,         // a title of the menu bar is highlighted, nothing dropped down
  DropDown,    // a title's items are dropped down
  WindowMenu,  // the window menu hangs from the control box
};

// The inner working of the runtime: loaded forms, z-order, focus, queued events, menus and
// message boxes, and the loop that feeds input to them.
struct Runtime::State {
  State(Runtime& runtime, Terminal& terminal) : runtime(runtime), terminal(terminal) {}

  // Forms and events (runtime_state.cpp).
  std::shared_ptr<Form> Loaded(const FormDesign& design) const;
  std::shared_ptr<Form> Touch(const FormDesign& design);  // loads it unshown if need be
  Control& ControlOf(const Form& form, int place) const;
  Form* Active() const { return z.empty() ? nullptr : z.back().get(); }
  std::shared_ptr<Form> FormAt(int column, int row) const;
  bool StillActive(const std::shared_ptr<Form>& form) const;
  void Show(const std::shared_ptr<Form>& form);
  void Hide(const std::shared_ptr<Form>& form);
  void Unload(const FormDesign& design);
  void BringToFront(const std::shared_ptr<Form>& form);
  void CycleForms(bool backwards);
  void MoveFocus(Form& form, int place);
  // Queues got focus when the focused control of the active form is another than before.
  void NoteFocus();
  // Runs the queued got-focus procedures once no procedure is running.
  void RunQueued();
  void Raise(const FormDesign& design, int place, Event event);
  void React(const std::shared_ptr<Form>& form, int place, Reaction reaction);
  void CloseForm(const std::shared_ptr<Form>& form);
  void Call(const FormDesign& design, int place, int event_code, Procedure procedure);

  // The loop and the screen (runtime_state.cpp).
  int Run(const FormDesign& start_form);
  int RunMessageBox(MessageBoxView box);
  void Present();
  void Compose(Screen& screen) const;
  std::optional<CellPosition> Caret() const;

  // Input (input_dispatch.cpp).
  void HandleInput(const InputEvent& event);
  void HandleKey(const KeyEvent& key);
  void FormKey(const std::shared_ptr<Form>& form, const KeyEvent& key);
  void AccessKey(const std::shared_ptr<Form>& form, char letter);
  void ClickButtonWhere(const std::shared_ptr<Form>& form, bool Switches::*which);
  void HandleMouse(const MouseEvent& mouse);
  bool IsDoublePress(const MouseEvent& mouse);
  void MousePress(const MouseEvent& mouse, bool double_press);
  void MouseFollow(const MouseEvent& mouse);  // release or drag of the held control
  void Wheel(const MouseEvent& mouse);

  // Menus (menu_dispatch.cpp).
  void OpenBar(const std::shared_ptr<Form>& form);
  void OpenTitle(const std::shared_ptr<Form>& form, int title);
  void OpenWindowMenu(const std::shared_ptr<Form>& form);
  void CloseMenu() { menu = {}; }
  std::optional<DropDown> OpenDropDown() const;
  void Choose(int line);
  void MenuKey(const KeyEvent& key);
  void MenuMouse(const MouseEvent& mouse);

  Runtime& runtime;
  Terminal& terminal;
  std::ostream* report = nullptr;
  ColourScheme scheme;
  std::map<const FormDesign*, std::shared_ptr<Form>> forms;  // the loaded ones
  std::vector<std::shared_ptr<Form>> z;                      // shown, back to front
  std::map<const FormDesign*, Procedure> close_handlers;
  std::deque<ControlRef> queued_got_focus;
  ControlRef announced;  // the focus that got focus was last queued for
  int depth = 0;         // procedures running
  struct {
    MenuMode mode = MenuMode::Closed;
    std::shared_ptr<Form> form;
    int title = -1;  // index on the menu bar
    int line = -1;   // highlighted line of the drop-down
  } menu;
  std::vector<const MessageBoxView*> boxes;  // open message boxes, innermost last
  struct {
    bool armed = false;  // a first press that a second one may make a double click of
    int button = 0;
    int column = 0;
    int row = 0;
    std::int64_t time_ms = 0;
  } last_press;
  ControlRef held;  // the control that got the press of the button still held
};

}  // namespace rt
