// A small program of the forms runtime on the real terminal, for the end-to-end tests: one form
// with a control of each kind, a menu bar with a drop-down and a title without items, a control
// box and a message box. File > Fail raises a file error that no procedure handles, so that the
// error report can be seen on the terminal.

#include <cstdio>
#include <optional>
#include <string>

#include "runtime/base/runtime_error.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/terminal/tty/tty_terminal.h"

namespace {

using rt::Kind;
using rt::NumberProperty;
using rt::TextProperty;

// Describes one form as constant tables of controls and event bindings and hands it to the
// runtime, which calls the handlers as events arrive. Handlers read the controls' properties when
// they need them, and several report through the status label. The one value kept outside the
// controls is the count of additions, which main owns and AddClick reaches through the runtime, so
// main sets the program data before it runs the form.
struct DemoData {
  int added = 0;
};

// Declared ahead because the handlers name the form, while its definition needs the bindings,
// which need the handlers.
extern const rt::FormDesign kDemoForm;

// The order matters: a control is known by its place, counted from 1, so FileMenu, the seventh
// entry, is the 7 that its items give as parent.
constexpr rt::ControlDesign kDemoControls[] = {
    {.name = "lblName", .kind = Kind::Label, .caption = "Name:", .rect = {2, 1, 6, 1}},
    {.name = "tbName", .kind = Kind::TextBox, .rect = {9, 0, 26, 3}, .tab_index = 0},
    {.name = "lbItems", .kind = Kind::ListBox, .rect = {2, 3, 20, 6}, .tab_index = 1},
    {.name = "cbAdd",
     .kind = Kind::CommandButton,
     .caption = "&Add",
     .rect = {24, 3, 12, 3},
     .tab_index = 2},
    {.name = "cbAsk",
     .kind = Kind::CommandButton,
     .caption = "A&sk",
     .rect = {24, 6, 12, 3},
     .tab_index = 3},
    {.name = "lblStatus", .kind = Kind::Label, .caption = "Ready", .rect = {2, 10, 50, 1}},
    {.name = "FileMenu", .kind = Kind::MenuTitle, .caption = "&File"},
    {.name = "FileCount", .kind = Kind::MenuItem, .parent = 7, .caption = "&Count"},
    {.name = "FileFail", .kind = Kind::MenuItem, .parent = 7, .caption = "&Fail"},
    {.name = "Sep1", .kind = Kind::MenuSeparator, .parent = 7, .caption = "-"},
    {.name = "FileQuit", .kind = Kind::MenuItem, .parent = 7, .caption = "&Quit"},
    {.name = "HelpMenu", .kind = Kind::MenuTitle, .caption = "&Help"},
};

constexpr int Place(std::string_view name) {
  return rt::PlaceOf(kDemoControls, name);
}
// A control inserted above FileMenu moves it to place 8 and stops the build here, before the
// items' parent can point at the wrong control.
static_assert(Place("FileMenu") == 7, "menu items name their title by its place");

void SetStatus(rt::Runtime& runtime, const std::string& text) {
  runtime.SetProperty(kDemoForm, Place("lblStatus"), TextProperty::Caption, text);
}

void DemoLoad(rt::Runtime& runtime) {
  for (const char* item : {"Alpha", "Bravo", "Charlie"}) {
    // The count before an insertion is the index just past the last item, so each name goes to the
    // end: 0, 1, 2 on an empty list.
    const int count = runtime.GetProperty(kDemoForm, Place("lbItems"), NumberProperty::ListCount);
    runtime.AddListItem(kDemoForm, Place("lbItems"), item, count);
  }
  runtime.SetProperty(kDemoForm, Place("tbName"), TextProperty::Text, "demo");
}

// Adds the name typed in the text box to the end of the list.
void AddClick(rt::Runtime& runtime) {
  DemoData& data = runtime.ProgramData<DemoData>();
  const std::string name = runtime.GetProperty(kDemoForm, Place("tbName"), TextProperty::Text);
  const int count = runtime.GetProperty(kDemoForm, Place("lbItems"), NumberProperty::ListCount);
  runtime.AddListItem(kDemoForm, Place("lbItems"), name, count);
  // Counts additions only, not the three items from DemoLoad: after the first Add the status shows
  // (1), while File > Count shows 4.
  ++data.added;
  SetStatus(runtime, "Added " + name + " (" + std::to_string(data.added) + ")");
}

void ItemsClick(rt::Runtime& runtime) {
  SetStatus(runtime,
            "Selected item " + std::to_string(runtime.GetProperty(kDemoForm, Place("lbItems"),
                                                                  NumberProperty::SelectedIndex)));
}

void AskClick(rt::Runtime& runtime) {
  const int answer =
      runtime.MessageBox("Keep going?\rChoose a button.", rt::kMbYesNoCancel, "Question");
  SetStatus(runtime, "Answer " + std::to_string(answer));
}

void CountClick(rt::Runtime& runtime) {
  SetStatus(runtime, "Items: " + std::to_string(runtime.GetProperty(kDemoForm, Place("lbItems"),
                                                                    NumberProperty::ListCount)));
}

// The try in main covers only the opening of the terminal, so this error does not reach that
// catch.
void FailClick(rt::Runtime&) {
  throw rt::RuntimeError("Device I/O error");
}

void QuitClick(rt::Runtime& runtime) {
  runtime.EndProgram();
}

void HelpClick(rt::Runtime& runtime) {
  runtime.MessageBox("A form of each control kind.", rt::kMbOk, "Help");
}

// Place 0 is the form itself, for Load. HelpMenu has no items, so its Click is bound to the title.
constexpr rt::EventBinding kDemoBindings[] = {
    {0, rt::Event::Load, &DemoLoad},
    {Place("lbItems"), rt::Event::Click, &ItemsClick},
    {Place("cbAdd"), rt::Event::Click, &AddClick},
    {Place("cbAsk"), rt::Event::Click, &AskClick},
    {Place("FileCount"), rt::Event::Click, &CountClick},
    {Place("FileFail"), rt::Event::Click, &FailClick},
    {Place("FileQuit"), rt::Event::Click, &QuitClick},
    {Place("HelpMenu"), rt::Event::Click, &HelpClick},
};

constexpr rt::FormDesign kDemoForm = {
    .form = {.name = "Demo",
             .module = "DEMO",
             .caption = "Runtime demo",
             .outer = {10, 4, 60, 16},
             .control_box = true,
             .initially_visible = true},
    .controls = kDemoControls,
    .bindings = kDemoBindings,
};
static_assert(rt::ImplementsEverySwitch(kDemoForm));

}  // namespace

int main() {
  // Optional, so that construction can fail inside the try while the terminal outlives that block;
  // declared before the runtime that uses it, it is destroyed after it.
  std::optional<rt::TtyTerminal> terminal;
  try {
    terminal.emplace("Runtime demo");
  } catch (const rt::RuntimeError& error) {
    std::fprintf(stderr, "runtime_demo: %s\n", error.what());
    return 1;
  }
  rt::Runtime runtime(*terminal);
  DemoData data;
  // The runtime gets a pointer to this local, which must last until Run returns.
  runtime.SetProgramData(&data);
  return runtime.Run(kDemoForm);
}
