#pragma once

#include <string_view>
#include <vector>

#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/drawing.h"
#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"

namespace rt {

// A hint of the status line: the key's name, drawn in the access key colour, and what it does.
struct KeyHintText {
  std::string_view keys;    // "F1"
  std::string_view action;  // "Help"
};

// Draws a status line across the screen's row: black on white, the hints from the left as many
// as fit, and `status` at the right end. Returns the cells of each hint drawn, in order, so that
// a click can be aimed at one.
std::vector<Rect> DrawKeyHintLine(Screen& screen, int row, const std::vector<KeyHintText>& hints,
                                  std::string_view status, const ColourScheme& scheme);

}  // namespace rt
