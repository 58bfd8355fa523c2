#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "runtime/forms/form_design.h"
#include "runtime/forms/key_hint.h"
#include "runtime/forms/message_box_codes.h"
#include "runtime/forms/properties.h"
#include "runtime/forms/table_view.h"
#include "runtime/screen/geometry.h"
#include "runtime/terminal/input_event.h"

namespace rt {

class Terminal;

// The forms runtime: builds forms from their designs, draws them on the 80x25 screen at the
// terminal's top-left, the desktop filling the rest of the terminal, runs the event loop and
// calls the bound procedures. A form is named by its design; a control by its
// form and its place in the design. Touching a form that is not loaded loads it, unshown, and
// runs its load procedure.
class Runtime {
 public:
  explicit Runtime(Terminal& terminal);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  std::string GetProperty(const FormDesign& form, int place, TextProperty property);
  int GetProperty(const FormDesign& form, int place, NumberProperty property);
  // Setting the selected index of a list box to another item selects it and runs the list's
  // click procedure before returning; setting the index already selected does nothing. Setting
  // the text of a text box puts the caret at 0 with nothing selected.
  void SetProperty(const FormDesign& form, int place, TextProperty property,
                   std::string_view value);
  void SetProperty(const FormDesign& form, int place, NumberProperty property, int value);
  void SetPropertyByName(const FormDesign& form, std::string_view name, TextProperty property,
                         std::string_view value);
  void SetPropertyByName(const FormDesign& form, std::string_view name, NumberProperty property,
                         int value);
  std::string GetPropertyByName(const FormDesign& form, std::string_view name,
                                TextProperty property);
  int GetPropertyByName(const FormDesign& form, std::string_view name, NumberProperty property);

  void AddListItem(const FormDesign& form, int place, std::string_view text, int index);

  void ShowForm(const FormDesign& form);  // loads it if needed, shows it modeless, activates it
  void HideForm(const FormDesign& form);  // it stays loaded
  // Forgets the form; touching it again builds it afresh and runs its load procedure.
  void UnloadForm(const FormDesign& form);
  bool IsLoaded(const FormDesign& form) const;

  // The shown forms, back to front; the last is the active one.
  std::vector<const FormDesign*> ShownForms() const;
  // The active form (nullptr when none is shown) and the place of a form's focused control (0
  // when it has none or is not loaded).
  const FormDesign* ActiveForm() const;
  int FocusedPlace(const FormDesign& form) const;

  // Modal; waits until a button is chosen and returns its code (MessageBoxAnswer).
  int MessageBox(std::string_view message, int type, std::string_view title);
  // Modal; shows the table in a box centred in the drawn rows (SetDrawnRows) and waits. Up,
  // Down, PgUp, PgDn, Home, End and a letter move the highlight; Enter, or a double click on
  // a row, chooses the highlighted row and returns its index; Esc returns kNoRowChosen.
  int ChooseRow(const TableView& table);

  // Entries 0..17 of the colour scheme; 16 and 17 the active title bar's background and
  // foreground, 9 and 10 the menus'. Takes effect at once.
  void SetColourEntry(int entry, int colour);

  // The rows of the 80x25 screen that hold everything the program draws; the rows below them
  // hold only desktop. On a terminal with more rows than these, its last row is the key-hint
  // line, if there are hints or a status text. 25 unless set.
  void SetDrawnRows(int rows);
  // The hints of the key-hint line, from the left, as many as fit.
  void SetKeyHints(std::vector<KeyHint> hints);
  // The text at the right end of the key-hint line; empty unless set.
  void SetStatusText(std::string_view text);
  // A procedure the runtime runs before it draws each screen, so that the status text can
  // follow the program's state as the user types; it must change nothing else.
  void SetStatusProcedure(Procedure procedure);
  // Whether the program holds edits that quitting would lose, for the terminal: Ctrl+C in place
  // of a screen too small to show then asks first.
  void SetUnsavedEdits(bool unsaved);
  // What F1 shows in a message box, page by page: F1 in the box turns to the next page, and on
  // the last closes it, as Enter and Esc do on any. Without it F1 does nothing.
  void SetHelp(const std::vector<std::string_view>& pages, std::string_view title);

  // The cells a form draws on, its shadow and its menus' drop-downs included, and those a
  // message box would, so that a program can work out the rows it needs.
  static Rect DrawnArea(const FormDesign& form);
  static Rect MessageBoxArea(std::string_view message, int type, std::string_view title);

  // What choosing Close in the form's window menu does; without a handler the form is unloaded.
  void SetCloseHandler(const FormDesign& form, Procedure handler);
  // A key of the program's own on a form: while the form is in front and no menu or box is
  // open, the key runs the procedure, unless the focused control takes it. Only keys other than
  // characters, Tab, Enter, Esc, F1, F6 and F10, which the runtime gives meanings of its own;
  // of the characters, Ctrl and a letter (Ctrl+U is 'u' with ctrl) but Ctrl+C, Ctrl+L and
  // Ctrl+Z, which close, redraw and suspend.
  void SetKeyProcedure(const FormDesign& form, KeyEvent key, Procedure procedure);

  // Shows the start form (running its load procedure first) and runs the event loop until
  // EndProgram, or until no form is loaded. Returns the exit code: 0, or 255 after the error
  // report of an error that no procedure handled; kRunInputEnded (runtime/terminal/input_ended.h)
  // when the terminal's input ended for good.
  [[nodiscard]] int Run(const FormDesign& start_form);

  // Where the error report goes; standard output unless set.
  void SetReportStream(std::ostream& out);

  // Ends the program at once with exit code 0. Does not return to the procedure.
  [[noreturn]] void EndProgram();

  // Program-wide data that the procedures of all forms share; the runtime keeps the pointer only.
  template <class T>
  void SetProgramData(T* data) {
    program_data_ = data;
    program_data_type_ = &typeid(T);
  }
  template <class T>
  T& ProgramData() const {
    if (program_data_type_ == nullptr || *program_data_type_ != typeid(T)) throw std::bad_cast();
    return *static_cast<T*>(program_data_);
  }

 private:
  struct State;
  std::unique_ptr<State> state_;
  void* program_data_ = nullptr;
  const std::type_info* program_data_type_ = nullptr;
};

}  // namespace rt
