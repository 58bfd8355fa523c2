/*
 * Fills the whole rectangle before writing the caption on its top row, so a shorter caption leaves
 * nothing of a longer one behind, and asks for a click on mouse release.
 */
#include "runtime/forms/controls/label.h"

namespace rt {

void Label::Draw(const Paint& p) const {
  const Colours colours = ColoursIn(p.scheme);
  p.screen.Fill(p.rect.left, p.rect.top, p.rect.width, p.rect.height,
                Cell{' ', colours.fg, colours.bg, true});
  DrawCaption(p.screen, p.rect.left, p.rect.top, shown_caption(), p.rect.width, colours,
              p.scheme[Role::AccessKey]);
}

Reaction Label::OnMouse(const ControlMouse& mouse) {
  return mouse.action == MouseAction::Release ? Reaction::Click : Reaction::Handled;
}

}  // namespace rt
