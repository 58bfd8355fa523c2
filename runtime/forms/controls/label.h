#pragma once

#include "runtime/forms/controls/control.h"

namespace rt {

// A caption on the form: left-aligned, clipped to its width, no frame, never focused. Its access
// key moves the focus to the control that follows it in tab order.
class Label : public Control {
 public:
  using Control::Control;
  void Draw(const Paint& paint) const override;
  Reaction OnMouse(const ControlMouse& mouse) override;
};

}  // namespace rt
