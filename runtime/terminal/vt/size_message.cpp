/*
 * Picks, for a terminal too small for the screen, the longest wording that fits its width, from
 * tables ordered longest first, and cuts the shortest one when even that is too wide.
 */
#include "runtime/terminal/vt/size_message.h"

#include <algorithm>
#include <array>

namespace rt {
namespace {

// The forms of the size message, longest first, each saying how to leave as long as that fits:
// {title} is the program's, {needed} the smallest size it can use, {size} the terminal's.
constexpr std::array<std::string_view, 4> kSizeMessages = {
    "{title} needs an {needed} terminal; this one is {size}. Ctrl+C quits.",
    "{title} needs {needed}; this is {size}. Ctrl+C quits.",
    "Needs {needed}; this is {size}. Ctrl+C quits.",
    "Needs {needed}; this is {size}.",
};

constexpr std::array<std::string_view, 3> kUnsavedEditsLines = {
    "Unsaved edits: Ctrl+C again quits without saving",
    "Unsaved edits: Ctrl+C again quits",
    "Ctrl+C again quits",
};

// Replaces the first occurrence only, which is enough as no form holds a name twice; a form
// without the name comes back as it was.
std::string Replace(std::string text, std::string_view name, std::string_view value) {
  if (const auto at = text.find(name); at != std::string::npos)
    text.replace(at, name.size(), value);
  return text;
}

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + 'x' + std::to_string(rows);
}

}  // namespace

std::string SizeMessage(std::string_view program_title, ScreenSize minimum, int columns, int rows) {
  const std::string size = SizeText(columns, rows);
  const std::string needed = SizeText(minimum.columns, minimum.rows);
  std::string message;
  // With the title Edit, a minimum of 80x25 and a terminal of 40x10 the forms come to 62, 46, 41
  // and 27 characters, so the last is taken.
  for (std::string_view form : kSizeMessages) {
    message =
        Replace(Replace(Replace(std::string(form), "{title}", program_title), "{needed}", needed),
                "{size}", size);
    if (static_cast<int>(message.size()) <= columns) break;
  }
  // At least one character is kept, even for a width of zero or less.
  return message.substr(0, static_cast<std::size_t>(std::max(columns, 1)));
}

std::string UnsavedEditsLine(int columns) {
  // The shortest line is the fallback when none fits: 40 columns get the 33-character form, 10 get
  // the first 10 characters of this one.
  std::string_view line = kUnsavedEditsLines.back();
  for (std::string_view form : kUnsavedEditsLines) {
    if (static_cast<int>(form.size()) <= columns) {
      line = form;
      break;
    }
  }
  return std::string(line.substr(0, static_cast<std::size_t>(std::max(columns, 1))));
}

}  // namespace rt
