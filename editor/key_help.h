#pragma once

#include <string_view>
#include <vector>

#include "runtime/forms/forms_runtime.h"

namespace editor {

// What F1 shows: the keys and the mouse, as the README's table has them.
extern const std::string_view kHelpText;
extern const std::string_view kHelpTitle;

// The keys that matter most, for the key-hint line on the terminal's last row.
std::vector<rt::KeyHint> KeyHints();

}  // namespace editor
