#pragma once

#include "runtime/forms/controls/control.h"

namespace rt {

// A menu title, item or separator of a form. It keeps its caption and state; the menu bar and
// its drop-downs draw it.
class MenuEntry : public Control {
 public:
  using Control::Control;
  void Draw(const Paint&) const override {}
  bool checked() const { return design().switches.checked; }
  bool separator() const { return kind() == Kind::MenuSeparator; }
};

}  // namespace rt
