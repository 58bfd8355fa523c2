#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "runtime/forms/controls/message_box.h"
#include "runtime/forms/controls/modal_box.h"
#include "runtime/forms/engine/form.h"
#include "runtime/forms/engine/form_stack.h"
#include "runtime/forms/engine/input_dispatch.h"
#include "runtime/forms/engine/menu_controller.h"
#include "runtime/forms/error_report.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/terminal.h"

namespace rt {

// Unwinds from EndProgram, through any procedures and modal loops, to Run.
struct ProgramEnded {};

// The inner working of the runtime. It runs the procedures and ties together its parts: the
// form stack (form_stack.h), the menus (menu_controller.h), the event pump (event_pump.h), and
// the dispatch of input to them (input_dispatch.h).
struct Runtime::State final : InputActions {
  State(Runtime& runtime, Terminal& terminal)
      : runtime(runtime), terminal(terminal), input(stack, menu, boxes, hints_shown, *this) {}

  // Forms and procedures (runtime_state.cpp).
  std::shared_ptr<Form> LoadIfNeeded(const FormDesign& design);  // unshown, running its load
  Control& ControlOf(const Form& form, int place) const;
  void Show(const std::shared_ptr<Form>& form);
  void Hide(const std::shared_ptr<Form>& form);
  void Unload(const FormDesign& design);
  void RunQueuedGotFocus() override;
  void RunEventProcedure(const FormDesign& design, int place, Event event) override;
  void RunAskedProcedure(const std::shared_ptr<Form>& form, int place, Reaction reaction) override;
  void CloseForm(const std::shared_ptr<Form>& form) override;
  void Call(const FormDesign& design, int place, int event_code, Procedure procedure);

  // The loops and the screen (runtime_state.cpp).
  int Run(const FormDesign& start_form);
  // Runs the box modally, above every form, until its handlers give the answer.
  int RunModal(ModalBox& box);
  int RunMessageBox(MessageBoxView box) { return RunModal(box); }
  void Present();
  // The screen at the terminal's size: the desktop, the forms, menus and boxes, and the
  // key-hint line on the last row where that row is below the drawn rows.
  void Compose(Screen& screen);
  // Where the terminal's cursor stands: on whatever has the focus.
  std::optional<CellPosition> Caret() const;
  void ShowHelp() override;
  void RunKeyProcedure(const std::shared_ptr<Form>& form, const KeyEvent& key) override;
  bool HelpShown() const override { return help_shown; }
  void TurnHelpPage() override { help_turned = true; }
  // What the key-hint line offers now: the form's keys, or an open menu's or box's.
  std::vector<KeyHint> HintsNow() const;

  Runtime& runtime;
  Terminal& terminal;
  std::ostream* report = nullptr;
  ColourScheme scheme;
  FormStack stack;
  MenuController menu;
  std::map<const FormDesign*, Procedure> close_handlers;
  struct KeyProcedure {
    const FormDesign* form;
    KeyEvent key;
    Procedure procedure;
  };
  std::vector<KeyProcedure> key_procedures;
  int depth = 0;                       // procedures running
  std::vector<const ModalBox*> boxes;  // open boxes, innermost last
  int drawn_rows = kScreenRows;
  std::vector<KeyHint> hints;
  std::vector<HintTarget> hints_shown;  // where Compose drew each hint shown, for clicks
  Screen frame;  // kept between frames, so that composing one allocates nothing
  std::string status_text;
  Procedure status_procedure = nullptr;
  std::vector<std::string> help_pages;
  std::string help_title;
  bool help_shown = false;
  bool help_turned = false;  // F1 in the help: on to its next page
  InputDispatch input;
};

}  // namespace rt
