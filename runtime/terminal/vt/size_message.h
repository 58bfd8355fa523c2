#pragma once

#include <string>
#include <string_view>

#include "runtime/screen/geometry.h"

namespace rt {

// What a terminal smaller than `minimum` shows instead of the screen: the longest form of the
// message that fits its width, saying the size needed, the size it has and how to leave.
std::string SizeMessage(std::string_view program_title, ScreenSize minimum, int columns, int rows);

// The line under it once Ctrl+C has been pressed while the program holds unsaved edits: the
// longest form that fits the width.
std::string UnsavedEditsLine(int columns);

}  // namespace rt
