#pragma once

#include "runtime/forms/controls/control.h"

namespace rt {

// A framed button with its caption centred; the focused button shows its caption row in the
// focus colours. Message boxes draw their buttons the same way.
void DrawButton(const Paint& paint, const Caption& caption, Colours colours);
// The cell of the caption's first letter on a button at `rect`.
CellPosition ButtonCaptionCell(const Rect& rect, const Caption& caption);

class CommandButton : public Control {
 public:
  using Control::Control;
  void Draw(const Paint& paint) const override;
  std::optional<CellPosition> CaretCell(const Rect& rect) const override;
  Reaction OnKey(const KeyEvent& key) override;
  // A press only arms the button; the runtime sends the release when it comes over the button.
  Reaction OnMouse(const ControlMouse& mouse) override;

 protected:
  bool TakesFocus() const override { return true; }
};

}  // namespace rt
