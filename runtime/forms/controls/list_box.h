#pragma once

#include <string>
#include <vector>

#include "runtime/forms/controls/control.h"

namespace rt {

// A frame around rows of items, with a scroll bar inside the right edge of the frame when the
// items do not fit. The selected item is highlighted, more strongly while the list has the
// focus, when the cursor also sits on it. Every move of the selection by key or mouse asks for
// a click.
class ListBox : public Control {
 public:
  using Control::Control;

  bool HasCaption() const override { return false; }
  int count() const { return static_cast<int>(items_.size()); }
  const std::string& item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  int selected() const { return selected_; }
  // Inserts at a 0-based index, 0..count; the selected item stays selected.
  void Insert(int index, std::string_view text);
  // Selects the item (-1: none) and scrolls it into view; false when it was already selected.
  bool Select(int index);

  // Text (the selected item, "" when none), SelectedIndex and ListCount. Setting the index to
  // another item selects it and asks for a click; an index outside -1..count-1 is refused.
  using Control::Set;
  std::optional<std::string> Get(TextProperty property) const override;
  std::optional<int> Get(NumberProperty property) const override;
  std::optional<Reaction> Set(NumberProperty property, int value) override;

  void Draw(const Paint& paint) const override;
  // On the first letter of the selected item, while it is in view: a typed letter moves there.
  std::optional<CellPosition> CaretCell(const Rect& rect) const override;
  Reaction OnKey(const KeyEvent& key) override;
  Reaction OnMouse(const ControlMouse& mouse) override;

 protected:
  bool TakesFocus() const override { return true; }

 private:
  int Rows() const { return std::max(design().rect.height - 2, 0); }
  bool HasScrollBar() const { return count() > Rows(); }
  int ScrollBarColumn() const { return design().rect.width - 2; }
  // The row of the scroll bar's thumb, counted from the up arrow; -1 when there is no room.
  int ThumbRow() const;
  void ScrollTo(int top);
  Reaction MoveTo(int index);
  int NextStartingWith(char letter) const;
  void DrawScrollBar(const Paint& paint, Colours colours) const;

  std::vector<std::string> items_;
  int selected_ = -1;
  int top_ = 0;  // index of the first item shown
};

}  // namespace rt
