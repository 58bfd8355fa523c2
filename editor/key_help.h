#pragma once

#include <string_view>
#include <vector>

#include "runtime/forms/forms_runtime.h"

namespace editor {

// What F1 shows, page by page: the keys and the mouse, as the README's table has them, then
// what the screen's marks and words mean.
extern const std::vector<std::string_view> kHelpPages;
extern const std::string_view kHelpTitle;

// The key that shows the overview of every ship, on the Ship form.
inline constexpr rt::KeyEvent kShipsKey{.key = rt::Key::F2};
// The key that takes what another program changed in the file, on the Ship form.
inline constexpr rt::KeyEvent kReloadKey{.key = rt::Key::F5};

// The keys that matter most, for the key-hint line on the terminal's last row.
std::vector<rt::KeyHint> KeyHints();

}  // namespace editor
