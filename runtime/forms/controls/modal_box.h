#pragma once

#include <optional>
#include <vector>

#include "runtime/forms/key_hint.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// A box that the runtime shows above every form and runs modally: the forms behind it take no
// input until its handlers give the answer.
class ModalBox {
 public:
  virtual ~ModalBox() = default;

  virtual void Draw(Screen& screen, const ColourScheme& scheme) const = 0;
  // The cells the box draws on, its shadow included.
  virtual Rect Area() const = 0;
  // Where the terminal's cursor shows; nothing: hidden.
  virtual std::optional<CellPosition> CaretCell() const = 0;
  // What the key-hint line offers while the box is the innermost open.
  virtual std::vector<KeyHint> KeyHints() const = 0;
  virtual std::optional<int> OnKey(const KeyEvent& key) = 0;
  // double_press: the press is the second of a double click.
  virtual std::optional<int> OnMouse(const MouseEvent& mouse, bool double_press) = 0;
};

}  // namespace rt
