#pragma once

#include <string_view>

#include "runtime/forms/message_box_codes.h"

namespace editor {

// The type codes of the editor's message boxes. A box that only tells something has OK alone.
inline constexpr int kNoticeBox = rt::kMbOk;
// A box that asks before something that cannot be undone has No as its default, so that an
// Enter pressed on the way never writes the file or ends the program.
inline constexpr int kConfirmBox = rt::kMbYesNo + rt::kMbDefaultButton2;

// The titles of the boxes that a save and F5 show.
inline constexpr std::string_view kSaveTitle = "Save Changes...";
inline constexpr std::string_view kReloadTitle = "Reload...";

}  // namespace editor
