#pragma once

#include "runtime/screen/screen.h"

namespace rt {

// How a cell shows on a terminal without colour. The screen keeps its colours; each colour of the
// palette stands for an attribute, as on the monochrome displays of the 80x25 era, so that every
// state the colours show (focus, selection, highlighted menu entries, title bars, access keys)
// stays visible.
struct MonochromeLook {
  bool reverse = false;
  bool bold = false;
  bool underline = false;
  bool dim = false;
  friend bool operator==(const MonochromeLook&, const MonochromeLook&) = default;
};

// Black and blue backgrounds (text selections, focus, the active title bar, menu highlights)
// show in reverse video, except under dark grey (shadows, which then stand out against the
// reversed desktop); bright foregrounds show bold, dark grey (disabled controls, shadows) dim;
// red and yellow (access keys) underlined, unless the cell is plain text: a label in the access
// keys' colour then reads as text, not as a row of keys.
MonochromeLook MonochromeOf(const Cell& cell);

}  // namespace rt
