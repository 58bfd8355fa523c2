/*
 * Holds the state and properties that the kinds of control share. The constructor settles the
 * colours once and copies the visible and enabled switches, which from then on live apart from the
 * design. Kinds such as ListBox answer their own properties first and pass the others to Get and
 * Set here.
 */
#include "runtime/forms/controls/control.h"

namespace rt {
namespace {

std::uint8_t Resolve(int designed, int form) {
  return static_cast<std::uint8_t>(designed == kDefaultColour ? form : designed);
}

}  // namespace

Control::Control(const ControlDesign& design, const FormAttributes& form)
    : design_(design),
      colours_{Resolve(design.fg, form.fg), Resolve(design.bg, form.bg)},
      visible_(design.switches.visible),
      enabled_(design.switches.enabled) {
  set_caption(design.caption);
}

// Both copies must change together: Get hands back the text as it was set, while drawing uses the
// parsed one.
void Control::set_caption(std::string_view caption) {
  caption_ = caption;
  shown_caption_ = ParseCaption(caption);
}

std::optional<std::string> Control::Get(TextProperty property) const {
  if (property == TextProperty::Caption && HasCaption()) return caption_;
  return std::nullopt;
}

std::optional<int> Control::Get(NumberProperty property) const {
  if (property == NumberProperty::Visible) return visible_ ? 1 : 0;
  return std::nullopt;
}

bool Control::Set(TextProperty property, std::string_view value) {
  if (property != TextProperty::Caption || !HasCaption()) return false;
  set_caption(value);
  return true;
}

std::optional<Reaction> Control::Set(NumberProperty property, int value) {
  if (property != NumberProperty::Visible) return std::nullopt;
  // Every non-zero value shows the control, and Get then reports 1.
  visible_ = value != 0;
  return Reaction::Handled;
}

Colours Control::ColoursIn(const ColourScheme& scheme) const {
  return enabled_ ? colours_ : Colours{scheme[Role::DisabledFg], colours_.bg};
}

}  // namespace rt
