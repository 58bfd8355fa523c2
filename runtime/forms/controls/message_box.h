#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/forms/controls/modal_box.h"
#include "runtime/forms/form_design.h"
#include "runtime/forms/key_hint.h"
#include "runtime/screen/caption.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/screen.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// A modal box with a title, lines of text and a row of buttons, centred on the screen and sized
// to its contents. Its handlers give the answer once a button is chosen.
class MessageBoxView final : public ModalBox {
 public:
  // The button set is type AND 7, the default button (type >> 8) AND 3; lines break at CR, LF
  // or CR LF.
  MessageBoxView(std::string_view message, int type, std::string_view title);

  void Draw(Screen& screen, const ColourScheme& scheme) const override;
  Rect Area() const override;
  // The first letter of the focused button's caption.
  std::optional<CellPosition> CaretCell() const override;
  // The keys that answer the box: Enter for the focused button, each button's letter, and Esc
  // where it answers.
  std::vector<KeyHint> KeyHints() const override;
  std::optional<int> OnKey(const KeyEvent& key) override;
  std::optional<int> OnMouse(const MouseEvent& mouse, bool double_press) override;

 private:
  struct Button {
    Caption caption;
    int answer = 0;
    Rect rect;
  };
  int ButtonAt(int column, int row) const;
  void Layout();

  std::vector<std::string> lines_;
  std::string title_;
  std::vector<Button> buttons_;
  std::optional<int> escape_;  // the answer Esc gives, if it gives one
  int focused_ = 0;
  int pressed_ = -1;
  Rect box_;
};

}  // namespace rt
