#pragma once

#include "runtime/forms/controls/control.h"

namespace rt {

// A framed button with its caption centred; the focused button shows its caption row in the
// focus colours. Message boxes draw their buttons the same way.
void DrawButton(const Paint& paint, const Caption& caption, Colours colours);

class CommandButton : public Control {
 public:
  using Control::Control;
  void Draw(const Paint& paint) const override;
  Reaction OnKey(const KeyEvent& key) override;
  // A press only arms the button; the runtime sends the release when it comes over the button.
  Reaction OnMouse(const ControlMouse& mouse) override;

 protected:
  bool TakesFocus() const override { return true; }
};

}  // namespace rt
