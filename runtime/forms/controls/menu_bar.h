#pragma once

#include <memory>
#include <vector>

#include "runtime/forms/controls/control.h"
#include "runtime/forms/controls/drop_down.h"

namespace rt {

// The menu bar of a form, seen from its menu entries: the visible titles side by side on the
// bar row, each with the drop-down of its visible items. Built afresh from the entries whenever
// it is needed, so captions and visibility set by procedures show at once.
class MenuBar {
 public:
  struct Title {
    int place = 0;
    Caption caption;
    bool enabled = true;
    int column = 0;  // first cell of the title on the screen, its blank before the caption
    int width = 0;
  };

  // controls[place] for every place of the form; the bar fills `width` cells from (column, row).
  MenuBar(const std::vector<std::unique_ptr<Control>>& controls, int column, int row, int width);

  int count() const { return static_cast<int>(titles_.size()); }
  int row() const { return row_; }
  const Title& title(int index) const { return titles_[static_cast<std::size_t>(index)]; }
  int TitleAt(int column, int row) const;  // -1 when none is there
  int WithAccessKey(char letter) const;    // -1 when no enabled title has it
  bool HasItems(int index) const;
  DropDown DropDownOf(int index) const;

  void Draw(Screen& screen, const ColourScheme& scheme, int highlighted) const;

 private:
  std::vector<DropDownLine> LinesOf(int index) const;

  const std::vector<std::unique_ptr<Control>>& controls_;
  std::vector<Title> titles_;
  int column_;
  int row_;
  int width_;
};

}  // namespace rt
