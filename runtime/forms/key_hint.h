#pragma once

#include <string_view>

#include "runtime/forms/form_design.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// A hint of the key-hint line: the key's name, what it does, and the key it stands for, which a
// click on the hint presses. A hint of a form is shown only while that form is in front, so that
// the line never offers a key that does nothing there. While a menu or a message box is open the
// line offers its keys instead, after the program's F1 hint where F1 shows help.
struct KeyHint {
  std::string_view keys;    // "F1"
  std::string_view action;  // "Help"
  KeyEvent key;
  const FormDesign* form = nullptr;  // nullptr: shown over every form
};

}  // namespace rt
