/*
 * Builds a form's window menu from a table of captions and commands, and places it just below the
 * title bar.
 */
#include "runtime/forms/controls/window_menu.h"

#include <string_view>

namespace rt {
namespace {

struct WindowMenuLine {
  std::string_view caption;
  WindowCommand command;
};

constexpr WindowMenuLine kLines[] = {
    {"&Close", WindowCommand::Close},
};

}  // namespace

DropDown WindowMenu(const Rect& outer) {
  std::vector<DropDownLine> lines;
  for (const WindowMenuLine& line : kLines)
    lines.push_back({ParseCaption(line.caption), static_cast<int>(line.command)});
  return DropDown(std::move(lines), outer.left, outer.top + 1);
}

Rect ControlBoxCells(const Rect& outer) {
  // Three cells, one for each character of the sign that Form::DrawTitleBar puts there.
  return {outer.left + 1, outer.top, 3, 1};
}

}  // namespace rt
