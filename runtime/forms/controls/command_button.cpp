/*
 * Draws a framed button and turns keys and mouse releases on it into clicks; DrawButton and the
 * cursor position both take the caption's cell from ButtonCaptionCell, so the cursor sits on the
 * first letter.
 */
#include "runtime/forms/controls/command_button.h"

#include <algorithm>

namespace rt {

void DrawButton(const Paint& p, const Caption& caption, Colours colours) {
  DrawBox(p.screen, p.rect, colours);
  const int inner = p.rect.width - 2;
  // Without an inside column and a row between the frame lines there is no place for the caption,
  // so only the box is drawn.
  if (inner <= 0 || p.rect.height < 3) return;
  const int row = p.rect.top + p.rect.height / 2;
  Colours face = colours;
  std::uint8_t key_fg = p.scheme[Role::AccessKey];
  if (p.focused) {
    face = {p.scheme[Role::FocusFg], p.scheme[Role::FocusBg]};
    key_fg = p.scheme[Role::HighlightAccessKey];
  }
  p.screen.Fill(p.rect.left + 1, row, inner, 1, Cell{' ', face.fg, face.bg});
  const CellPosition at = ButtonCaptionCell(p.rect, caption);
  DrawCaption(p.screen, at.column, at.row, caption, inner, face, key_fg);
}

CellPosition ButtonCaptionCell(const Rect& rect, const Caption& caption) {
  const int inner = std::max(rect.width - 2, 0);
  const int length = std::min(static_cast<int>(caption.text.size()), inner);
  // An odd blank goes to the right: width 11 and a 2-letter caption leave 7 blanks, 3 before it
  // and 4 after.
  return {rect.left + 1 + (inner - length) / 2, rect.top + rect.height / 2};
}

void CommandButton::Draw(const Paint& paint) const {
  DrawButton(paint, shown_caption(), ColoursIn(paint.scheme));
}

std::optional<CellPosition> CommandButton::CaretCell(const Rect& rect) const {
  return ButtonCaptionCell(rect, shown_caption());
}

Reaction CommandButton::OnKey(const KeyEvent& key) {
  // Even Enter and the space bar go on to the form when Ctrl or Alt is held.
  if (key.ctrl || key.alt) return Reaction::Ignored;
  const bool space = key.key == Key::Char && key.ch == U' ';
  return key.key == Key::Enter || space ? Reaction::Click : Reaction::Ignored;
}

Reaction CommandButton::OnMouse(const ControlMouse& mouse) {
  return mouse.action == MouseAction::Release ? Reaction::Click : Reaction::Handled;
}

}  // namespace rt
