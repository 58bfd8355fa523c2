/*
 * Edits one line of text through three indices: the caret, the anchor at the selection's other
 * end, and the first character shown. Caret and anchor stay between 0 and the text's length, and
 * are equal when nothing is selected. Keys, mouse and properties change these indices or the text,
 * then call KeepCaretInView so that drawing and CaretCell agree on what is visible.
 */
#include "runtime/forms/controls/text_box.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/base/cp437.h"
#include "runtime/base/runtime_error.h"

namespace rt {

TextBox::TextBox(const ControlDesign& design, const FormAttributes& form) : Control(design, form) {
  SetText(design.caption);
}

int TextBox::Width() const {
  // The frame takes a column on each side; the minimum of 1 keeps the scrolling arithmetic valid
  // in a very narrow box.
  return std::max(design().rect.width - 2, 1);
}

void TextBox::SetText(std::string_view text) {
  text_ = text;
  // Old indices could lie beyond a shorter text, where erasing or inserting would throw.
  anchor_ = caret_ = scroll_ = 0;
}

void TextBox::SetSelStart(int start) {
  anchor_ = caret_ = std::clamp(start, 0, Length());
  KeepCaretInView();
}

void TextBox::SetSelLength(int length) {
  // Read before the anchor changes, as SelStart depends on both ends. With start 4 in a text of
  // 10, a length of 20 is clamped to 6 and the caret goes to 10.
  const int start = SelStart();
  anchor_ = start;
  caret_ = start + std::clamp(length, 0, Length() - start);
  KeepCaretInView();
}

std::optional<std::string> TextBox::Get(TextProperty property) const {
  if (property == TextProperty::Text) return text_;
  return Control::Get(property);
}

std::optional<int> TextBox::Get(NumberProperty property) const {
  if (property == NumberProperty::SelStart) return SelStart();
  if (property == NumberProperty::SelLength) return SelLength();
  return Control::Get(property);
}

bool TextBox::Set(TextProperty property, std::string_view value) {
  if (property != TextProperty::Text) return Control::Set(property, value);
  SetText(value);
  return true;
}

std::optional<Reaction> TextBox::Set(NumberProperty property, int value) {
  if (property != NumberProperty::SelStart && property != NumberProperty::SelLength)
    return Control::Set(property, value);
  // Negative values are refused, while values beyond the text are clamped by the setters.
  if (value < 0) throw RuntimeError("Invalid property value");
  if (property == NumberProperty::SelStart) {
    SetSelStart(value);
  } else {
    SetSelLength(value);
  }
  return Reaction::Handled;
}

std::optional<CellPosition> TextBox::CaretCell(const Rect& rect) const {
  return CellPosition{rect.left + 1 + caret_ - scroll_, rect.top + rect.height / 2};
}

void TextBox::MoveCaret(int to, bool extend) {
  caret_ = std::clamp(to, 0, Length());
  // Leaving the anchor behind is what makes or stretches a selection.
  if (!extend) anchor_ = caret_;
  KeepCaretInView();
}

// Leaves caret and anchor at the gap but does not scroll; callers do that once the edit is
// complete.
void TextBox::EraseSelection() {
  const int start = SelStart();
  text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()));
  anchor_ = caret_ = start;
}

void TextBox::ReplaceSelection(std::string_view bytes) {
  EraseSelection();
  text_.insert(static_cast<std::size_t>(caret_), bytes);
  anchor_ = caret_ += static_cast<int>(bytes.size());
  KeepCaretInView();
}

// The caret needs a cell of its own, so at the end of the text one blank shows after it; text
// that shrank pulls back into the box.
void TextBox::KeepCaretInView() {
  const int width = Width();
  // With width 10 and the caret at 15, the scroll must lie from 6 to 15, so 0 becomes 6 and the
  // caret takes the last cell.
  scroll_ = std::clamp(scroll_, std::max(caret_ - width + 1, 0), caret_);
  // Cannot hide the caret again, since the caret never exceeds the length.
  scroll_ = std::min(scroll_, std::max(Length() - width + 1, 0));
}

void TextBox::Draw(const Paint& p) const {
  const Colours colours = ColoursIn(p.scheme);
  DrawBox(p.screen, p.rect, colours);
  const int row = p.rect.top + p.rect.height / 2;
  const int start = SelStart();
  const int end = start + SelLength();
  for (int i = 0; i < Width() && i < p.rect.width - 2; ++i) {
    const int index = scroll_ + i;
    const std::uint8_t byte =
        index < Length() ? static_cast<std::uint8_t>(text_[static_cast<std::size_t>(index)])
                         : std::uint8_t{' '};
    // Without the focus the selection is kept but not shown.
    const bool selected = p.focused && index >= start && index < end;
    p.screen.Put(
        p.rect.left + 1 + i, row,
        selected ? Cell{byte, colours.bg, colours.fg} : Cell{byte, colours.fg, colours.bg});
  }
}

Reaction TextBox::OnKey(const KeyEvent& key) {
  if (key.ctrl || key.alt) return Reaction::Ignored;
  const bool extend = key.shift;
  switch (key.key) {
    case Key::Char:
      // Characters that code page 437 cannot show are dropped, not stored.
      if (const auto byte = UnicodeToCp437(key.ch)) {
        const char stored = static_cast<char>(*byte);
        ReplaceSelection(std::string_view(&stored, 1));
      }
      return Reaction::Handled;
    case Key::Backspace:
      // With nothing selected, the character before the caret is selected first, so one erase
      // serves both cases: in "abc" with the caret at 2, the anchor becomes 1 and "b" goes. Delete
      // does the same with the character after the caret.
      if (SelLength() == 0 && caret_ > 0) anchor_ = caret_ - 1;
      EraseSelection();
      break;
    case Key::Delete:
      if (SelLength() == 0 && caret_ < Length()) anchor_ = caret_ + 1;
      EraseSelection();
      break;
    case Key::Left:
      // Without Shift, a selection collapses to its near end instead of moving the caret a step:
      // from 2 to 5, Left goes to 2 and Right to 5.
      MoveCaret(SelLength() > 0 && !extend ? SelStart() : caret_ - 1, extend);
      break;
    case Key::Right:
      MoveCaret(SelLength() > 0 && !extend ? SelStart() + SelLength() : caret_ + 1, extend);
      break;
    case Key::Home:
      MoveCaret(0, extend);
      break;
    case Key::End:
      MoveCaret(Length(), extend);
      break;
    default:
      return Reaction::Ignored;
  }
  // Needed after the erasing keys; the moving keys have already done it.
  KeepCaretInView();
  return Reaction::Handled;
}

Reaction TextBox::OnMouse(const ControlMouse& mouse) {
  // The reverse of CaretCell's arithmetic. The result may lie outside the text and MoveCaret
  // clamps it; a drag past the left edge gives an index before the first shown and so scrolls.
  const int at = scroll_ + mouse.column - 1;
  switch (mouse.action) {
    case MouseAction::Press:
      MoveCaret(at, mouse.shift);
      return Reaction::Handled;
    case MouseAction::Drag:
      MoveCaret(at, true);
      return Reaction::Handled;
    default:
      return Reaction::Ignored;
  }
}

}  // namespace rt
