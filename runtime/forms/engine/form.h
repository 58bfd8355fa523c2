#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/forms/controls/control.h"
#include "runtime/forms/controls/menu_bar.h"
#include "runtime/forms/form_design.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/screen.h"

namespace rt {

// How the runtime wants a form drawn beyond its own state.
struct FormLook {
  bool active = false;
  int highlighted_title = -1;  // the menu title shown highlighted, -1 none
  bool window_menu_open = false;
};

// A loaded form: its controls built from the design in design order, its caption, whether it is
// shown and which control has its focus.
class Form {
 public:
  explicit Form(const FormDesign& design);

  const FormDesign& design() const { return design_; }
  const Rect& outer() const { return design_.form.outer; }
  bool visible() const { return visible_; }
  void set_visible(bool visible) { visible_ = visible; }
  const std::string& caption() const { return caption_; }
  void set_caption(std::string_view caption) { caption_ = caption; }

  int place_count() const { return static_cast<int>(controls_.size()); }
  Control& at(int place) const { return *controls_[static_cast<std::size_t>(place)]; }

  // The control with the focus, 0 when none has it.
  int focus() const { return focus_; }
  void set_focus(int place) { focus_ = place; }
  // The control that last had the focus if it still can take it, else the first in tab order.
  void RestoreFocus();

  // The controls that can take the focus, by rising tab position, then design order; those
  // without a tab position last.
  std::vector<int> TabOrder() const;
  int FirstInTabOrder() const;
  int NextInTabOrder(int from, bool backwards) const;
  // The control a label's access key leads to: the next in tab order after the label.
  int AfterInTabOrder(int place) const;

  bool HasMenuBar() const { return has_menu_bar_; }
  // Built afresh from the menu entries on every call, so that it shows their state of now.
  MenuBar BuildMenuBar() const;
  int ClientLeft() const { return outer().left + 1; }
  int ClientTop() const { return outer().top + (has_menu_bar_ ? 2 : 1); }
  Rect ScreenRect(int place) const;

  bool Contains(int column, int row) const;
  bool OnControlBox(int column, int row) const;
  // The visible client control at the cell, 0 when none.
  int ControlAt(int column, int row) const;
  int WithAccessKey(char letter) const;  // 0 when no visible, enabled control has it

  void Draw(Screen& screen, const ColourScheme& scheme, const FormLook& look) const;

 private:
  std::pair<int, int> TabKey(int place) const;
  void DrawTitleBar(Screen& screen, const ColourScheme& scheme, const FormLook& look) const;
  bool InClient(const Control& control) const;

  const FormDesign& design_;
  std::vector<std::unique_ptr<Control>> controls_;  // by place; place 0 (the form) is empty
  std::string caption_;
  bool visible_ = false;
  bool has_menu_bar_ = false;
  int focus_ = 0;
};

}  // namespace rt
