#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/base/ascii_case.h"
#include "runtime/screen/geometry.h"

namespace rt {

class Runtime;

// What a control of a design is. The form itself is place 0 of every design.
enum class Kind : std::uint8_t {
  Label,
  TextBox,
  ListBox,
  CommandButton,
  MenuTitle,
  MenuItem,
  MenuSeparator,
};

// The events a design can bind a procedure to, by their codes.
enum class Event : std::uint8_t { Click = 2, DoubleClick = 4, GotFocus = 8, Load = 12 };

// Colours are numbers of the 16-colour text palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 white, 8..15 the bright forms of 0..7.
inline constexpr int kDefaultColour = -1;
inline constexpr int kNoTab = -1;

// The switches below that the runtime does not implement (the border kind, minimise and maximise
// buttons, window state; sorted lists, multi-line text, scroll bars, auto size, alignment) are
// kept so that a design reads as the form it stands for; a design that sets one to other than
// its default does not build (ImplementsEverySwitch).

// A form's rectangle counts from the screen's top-left corner and includes its frame; a
// control's counts from its form's client area and includes the control's own frame.

enum class Border : std::uint8_t { FixedSingle };
enum class WindowState : std::uint8_t { Normal };
enum class Align : std::uint8_t { Left };

struct FormAttributes {
  std::string_view name;                // "Ship"; names the form in procedures and lookups
  std::string_view module;              // "SHIP"; named by the error report
  std::string_view caption;             // shown centred in the title bar
  Rect outer;                           // position on the screen and outer size, frame included
  Border border = Border::FixedSingle;  // not implemented beyond the default
  bool control_box = false;             // a window menu at the left of the title bar
  bool min_button = false;              // not implemented
  bool max_button = false;              // not implemented
  WindowState window_state = WindowState::Normal;  // not implemented beyond the default
  int fg = 0;
  int bg = 7;
  bool initially_visible = false;  // shown as soon as it has been loaded at program start
};

// The switches of each kind of control; each default is the conventional one, so a design names
// only what differs.
struct Switches {
  bool enabled = true;
  bool visible = true;
  bool sorted = false;          // list box: items in the order they are added; not implemented
  bool multi_line = false;      // text box; not implemented
  bool scroll_bars = false;     // text box; not implemented
  bool auto_size = false;       // label: keeps its designed size; not implemented
  Align align = Align::Left;    // label; not implemented beyond the default
  bool default_button = false;  // command button: Enter anywhere on the form clicks it
  bool cancel_button = false;   // command button: Esc anywhere on the form clicks it
  bool checked = false;         // menu item
};

struct ControlDesign {
  std::string_view name;  // unique in its form, matched without regard to letter case
  Kind kind;
  int parent = 0;            // 0: the form; for a menu item or separator, its menu title's place
  std::string_view caption;  // label, button and menu caption, or a text box's initial text;
                             // '&' marks the next character as the access key, "&&" shows '&'
  Rect rect;                 // in the client area; menu entries have none
  int tab_index = kNoTab;
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  Switches switches = {};
};

// An event procedure of the program. It reaches forms, controls and the program's own data
// through the runtime it is given.
using Procedure = void (*)(Runtime&);

struct EventBinding {
  int place;  // 0: the form; n: controls[n - 1]
  Event event;
  Procedure procedure;
};

// A form as data: its attributes (place 0), its controls in design order (places 1 onward, menu
// entries included) and its event bindings. The runtime builds the form from it on first use.
struct FormDesign {
  FormAttributes form;
  std::span<const ControlDesign> controls;
  std::span<const EventBinding> bindings;

  constexpr const ControlDesign& At(int place) const { return controls[place - 1]; }
  constexpr int PlaceCount() const { return static_cast<int>(controls.size()) + 1; }
};

// The place of the control with this name (letter case ignored) in a design's control list,
// -1 when it has no such name. Usable at compile time, so that a form's procedures can name
// their controls without repeating the design's order.
constexpr int PlaceOf(std::span<const ControlDesign> controls, std::string_view name) {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (NameEquals(controls[i].name, name)) return static_cast<int>(i) + 1;
  return -1;
}

// As above, and 0 for the form's own name.
constexpr int PlaceOf(const FormDesign& design, std::string_view name) {
  return NameEquals(design.form.name, name) ? 0 : PlaceOf(design.controls, name);
}

namespace design_check {
// Not constexpr on purpose: reaching it while a design is checked at compile time stops the
// build, and the compiler names the switch it was called with.
void SwitchTheRuntimeDoesNotImplement(const char* which);
}  // namespace design_check

// True when the runtime implements every switch the design sets; otherwise not a constant, so
// that `static_assert(ImplementsEverySwitch(kDesign));` beside a design refuses it.
consteval bool ImplementsEverySwitch(const FormDesign& design) {
  using design_check::SwitchTheRuntimeDoesNotImplement;
  const FormAttributes& form = design.form;
  if (form.border != Border::FixedSingle) SwitchTheRuntimeDoesNotImplement("border");
  if (form.min_button) SwitchTheRuntimeDoesNotImplement("min_button");
  if (form.max_button) SwitchTheRuntimeDoesNotImplement("max_button");
  if (form.window_state != WindowState::Normal) SwitchTheRuntimeDoesNotImplement("window_state");
  for (const ControlDesign& control : design.controls) {
    const Switches& switches = control.switches;
    if (switches.sorted) SwitchTheRuntimeDoesNotImplement("sorted");
    if (switches.multi_line) SwitchTheRuntimeDoesNotImplement("multi_line");
    if (switches.scroll_bars) SwitchTheRuntimeDoesNotImplement("scroll_bars");
    if (switches.auto_size) SwitchTheRuntimeDoesNotImplement("auto_size");
    if (switches.align != Align::Left) SwitchTheRuntimeDoesNotImplement("align");
  }
  return true;
}

}  // namespace rt
