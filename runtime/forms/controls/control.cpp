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

void Control::set_caption(std::string_view caption) {
  caption_ = caption;
  shown_caption_ = ParseCaption(caption);
}

Colours Control::ColoursIn(const ColourScheme& scheme) const {
  return enabled_ ? colours_ : Colours{scheme[Role::DisabledFg], colours_.bg};
}

}  // namespace rt
