#pragma once

#include <optional>
#include <string>

#include "runtime/forms/controls/control.h"

namespace rt {

// A single-line frame around one row of text. The text scrolls sideways to keep the caret in
// view; the selection, between the anchor and the caret, shows in reverse colours while the box
// has the focus. Texts hold code page 437 bytes.
class TextBox : public Control {
 public:
  TextBox(const ControlDesign& design, const FormAttributes& form);

  bool HasCaption() const override { return false; }
  const std::string& text() const { return text_; }
  // Puts the caret at 0 with nothing selected.
  void SetText(std::string_view text);
  int SelStart() const { return std::min(anchor_, caret_); }
  int SelLength() const { return std::abs(caret_ - anchor_); }
  // Moves the caret, clamped to the text, and selects nothing.
  void SetSelStart(int start);
  // Selects that many characters from the selection start, clamped to the text; the caret goes
  // to the end of the selection.
  void SetSelLength(int length);

  // Text, SelStart and SelLength; SelStart and SelLength refuse negative values.
  std::optional<std::string> Get(TextProperty property) const override;
  std::optional<int> Get(NumberProperty property) const override;
  bool Set(TextProperty property, std::string_view value) override;
  std::optional<Reaction> Set(NumberProperty property, int value) override;

  void Draw(const Paint& paint) const override;
  // The caret.
  std::optional<CellPosition> CaretCell(const Rect& rect) const override;
  Reaction OnKey(const KeyEvent& key) override;
  Reaction OnMouse(const ControlMouse& mouse) override;

 protected:
  bool TakesFocus() const override { return true; }

 private:
  int Width() const;
  int Length() const { return static_cast<int>(text_.size()); }
  void MoveCaret(int to, bool extend);
  void ReplaceSelection(std::string_view bytes);
  void EraseSelection();
  void KeepCaretInView();

  std::string text_;
  int anchor_ = 0;
  int caret_ = 0;
  int scroll_ = 0;  // index of the first character shown
};

}  // namespace rt
