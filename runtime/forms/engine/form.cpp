/*
 * Builds a form's controls from its design and answers where they are, which takes the focus next
 * and how they are drawn. Controls are known by place, counted from 1 in design order, and 0
 * stands for "none" in focus, hit and key searches. Menu entries have places too, but are shown by
 * a menu bar built on demand, so the client searches and drawing pass over them.
 */
#include "runtime/forms/engine/form.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "runtime/forms/controls/command_button.h"
#include "runtime/forms/controls/label.h"
#include "runtime/forms/controls/list_box.h"
#include "runtime/forms/controls/menu_entry.h"
#include "runtime/forms/controls/text_box.h"
#include "runtime/forms/controls/window_menu.h"

namespace rt {
namespace {

std::unique_ptr<Control> Build(const ControlDesign& design, const FormAttributes& form) {
  switch (design.kind) {
    case Kind::Label:
      return std::make_unique<Label>(design, form);
    case Kind::TextBox:
      return std::make_unique<TextBox>(design, form);
    case Kind::ListBox:
      return std::make_unique<ListBox>(design, form);
    case Kind::CommandButton:
      return std::make_unique<CommandButton>(design, form);
    case Kind::MenuTitle:
    case Kind::MenuItem:
    case Kind::MenuSeparator:
      return std::make_unique<MenuEntry>(design, form);
  }
  return nullptr;
}

bool IsMenuEntry(Kind kind) {
  return kind == Kind::MenuTitle || kind == Kind::MenuItem || kind == Kind::MenuSeparator;
}

}  // namespace

// Keeps a reference to the design, which must outlive the form.
Form::Form(const FormDesign& design) : design_(design), caption_(design.form.caption) {
  // Place 0 holds a null pointer, so the first control gets place 1 and at(0) must not be called.
  controls_.resize(1);
  for (const ControlDesign& control : design.controls) {
    controls_.push_back(Build(control, design.form));
    if (control.kind == Kind::MenuTitle) has_menu_bar_ = true;
  }
}

// Controls without a tab position follow those with one, in design order.
std::pair<int, int> Form::TabKey(int place) const {
  const int tab_index = at(place).design().tab_index;
  // The place breaks ties, so equal tab positions, and controls without one, keep their design
  // order.
  return {tab_index == kNoTab ? std::numeric_limits<int>::max() : tab_index, place};
}

std::vector<int> Form::TabOrder() const {
  std::vector<int> order;
  for (int place = 1; place < place_count(); ++place)
    if (at(place).CanFocus()) order.push_back(place);
  std::sort(order.begin(), order.end(), [this](int a, int b) { return TabKey(a) < TabKey(b); });
  return order;
}

int Form::FirstInTabOrder() const {
  const std::vector<int> order = TabOrder();
  return order.empty() ? 0 : order.front();
}

int Form::NextInTabOrder(int from, bool backwards) const {
  const std::vector<int> order = TabOrder();
  if (order.empty()) return 0;
  const auto it = std::find(order.begin(), order.end(), from);
  // A place outside the order, such as 0 when nothing has the focus, enters at the end the
  // direction starts from.
  if (it == order.end()) return backwards ? order.back() : order.front();
  const auto index = static_cast<std::size_t>(it - order.begin());
  const std::size_t n = order.size();
  // Adding n before subtracting keeps the unsigned index from wrapping below zero. In the order 3,
  // 1, 2, going forwards from 2 gives 3 and backwards from 3 gives 2.
  return order[backwards ? (index + n - 1) % n : (index + 1) % n];
}

// Compares keys instead of looking the place up, so it works for a control that is not in the
// order itself. After the last key it goes round to the first.
int Form::AfterInTabOrder(int place) const {
  const std::vector<int> order = TabOrder();
  for (int next : order)
    if (TabKey(next) > TabKey(place)) return next;
  return order.empty() ? 0 : order.front();
}

void Form::RestoreFocus() {
  // The test for 0 must come first, as place 0 has no control to ask.
  if (focus_ == 0 || !at(focus_).CanFocus()) focus_ = FirstInTabOrder();
}

MenuBar Form::BuildMenuBar() const {
  return MenuBar(controls_, outer().left + 1, outer().top + 1, outer().width - 2);
}

// Turns design positions, relative to the client area, into screen cells. For a form at column 5,
// row 3 with a menu bar, a control at 2, 1 lands at column 8, row 6.
Rect Form::ScreenRect(int place) const {
  const Rect& r = at(place).design().rect;
  return {ClientLeft() + r.left, ClientTop() + r.top, r.width, r.height};
}

bool Form::Contains(int column, int row) const {
  return outer().Contains(column, row);
}

bool Form::OnControlBox(int column, int row) const {
  return design_.form.control_box && ControlBoxCells(outer()).Contains(column, row);
}

bool Form::InClient(const Control& control) const {
  return control.visible() && !IsMenuEntry(control.kind());
}

int Form::ControlAt(int column, int row) const {
  // Runs against the drawing order, so where controls overlap the one drawn on top is found.
  // Disabled controls are found too.
  for (int place = place_count() - 1; place >= 1; --place)
    if (InClient(at(place)) && ScreenRect(place).Contains(column, row)) return place;
  return 0;
}

// Where several controls share a letter, the first in design order gets it.
int Form::WithAccessKey(char letter) const {
  for (int place = 1; place < place_count(); ++place) {
    const Control& control = at(place);
    if (InClient(control) && control.enabled() && control.HasCaption() &&
        control.shown_caption().AccessKey() == letter)
      return place;
  }
  return 0;
}

void Form::DrawTitleBar(Screen& screen, const ColourScheme& scheme, const FormLook& look) const {
  const Rect& o = outer();
  const Colours bar = look.active
                          ? Colours{scheme[Role::ActiveTitleFg], scheme[Role::ActiveTitleBg]}
                          : Colours{scheme[Role::InactiveTitleFg], scheme[Role::InactiveTitleBg]};
  if (!design_.form.control_box) {
    // The qualifier is needed because this member hides the free function of the same name.
    rt::DrawTitleBar(screen, o, caption_, bar, o.left + 1);
    return;
  }
  const Rect box = ControlBoxCells(o);
  // The title starts one blank after the control box: the sign takes columns 1 to 3 from the
  // form's left edge, so the text begins at 5.
  rt::DrawTitleBar(screen, o, caption_, bar, box.left + box.width + 1);
  const Colours colours =
      look.window_menu_open ? Colours{scheme[Role::MenuHighlightFg], scheme[Role::MenuHighlightBg]}
                            : bar;
  const std::uint8_t sign[] = {'[', glyph::kMenuSign, ']'};
  for (int i = 0; i < box.width; ++i)
    screen.Put(box.left + i, box.top, Cell{sign[i], colours.fg, colours.bg});
}

void Form::Draw(Screen& screen, const ColourScheme& scheme, const FormLook& look) const {
  const Colours colours{static_cast<std::uint8_t>(design_.form.fg),
                        static_cast<std::uint8_t>(design_.form.bg)};
  // Back to front: the title bar goes over the frame's top line, and later controls cover earlier
  // ones.
  DrawShadow(screen, outer(), scheme);
  DrawBox(screen, outer(), colours);
  DrawTitleBar(screen, scheme, look);
  if (has_menu_bar_) BuildMenuBar().Draw(screen, scheme, look.highlighted_title);
  for (int place = 1; place < place_count(); ++place) {
    const Control& control = at(place);
    if (!InClient(control)) continue;
    // The focus shows only in the active form, though an inactive one remembers its own.
    control.Draw(Paint{screen, scheme, ScreenRect(place), look.active && place == focus_});
  }
}

}  // namespace rt
