#pragma once

#include <cstdint>

namespace rt {

// The properties that procedures read and set on forms and controls.

enum class TextProperty : std::uint8_t {
  Text,     // text box
  Caption,  // label, command button, menu entry
};

enum class NumberProperty : std::uint8_t {
  SelectedIndex,  // list box; -1 while nothing is selected
  SelStart,       // text box: the caret, 0..length
  SelLength,      // text box: characters selected from SelStart
  Visible,        // 0 or 1
  ListCount,      // list box: number of items
};

}  // namespace rt
