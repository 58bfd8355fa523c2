// A design that sets the switch named by UNIMPLEMENTED_SWITCH (none: every switch as its
// default) beside the check that refuses the switches the runtime does not implement. The
// build of this file must fail for each of them, and succeed without one.
#include "runtime/forms/form_design.h"

namespace {

using rt::Align;
using rt::Border;
using rt::Kind;
using rt::WindowState;

constexpr rt::FormAttributes Attributes() {
  rt::FormAttributes form{.name = "Checked", .module = "CHECKED", .outer = {0, 0, 40, 10}};
  [[maybe_unused]] const auto other_than = [](auto value) {
    return static_cast<decltype(value)>(1);
  };
#if defined(SET_border)
  form.border = other_than(Border::FixedSingle);
#elif defined(SET_min_button)
  form.min_button = true;
#elif defined(SET_max_button)
  form.max_button = true;
#elif defined(SET_window_state)
  form.window_state = other_than(WindowState::Normal);
#endif
  return form;
}

constexpr rt::Switches Switches() {
  rt::Switches switches;
  [[maybe_unused]] const auto other_than = [](auto value) {
    return static_cast<decltype(value)>(1);
  };
#if defined(SET_sorted)
  switches.sorted = true;
#elif defined(SET_multi_line)
  switches.multi_line = true;
#elif defined(SET_scroll_bars)
  switches.scroll_bars = true;
#elif defined(SET_auto_size)
  switches.auto_size = true;
#elif defined(SET_align)
  switches.align = other_than(Align::Left);
#endif
  return switches;
}

constexpr rt::ControlDesign kControls[] = {
    {.name = "lblFirst", .kind = Kind::Label, .caption = "First", .rect = {1, 1, 10, 1}},
    {.name = "tbChecked", .kind = Kind::TextBox, .rect = {1, 3, 20, 3}, .switches = Switches()},
};

constexpr rt::FormDesign kChecked{Attributes(), kControls, {}};
static_assert(rt::ImplementsEverySwitch(kChecked));

}  // namespace
