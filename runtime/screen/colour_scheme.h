#pragma once

#include <array>
#include <cstdint>

namespace rt {

// The entries of the colour scheme by what they colour. Programs set them by number
// (Runtime::SetColourEntry); 9/10 and 16/17 keep the numbers programs rely on.
enum class Role : std::uint8_t {
  DesktopBg = 0,
  DesktopFg = 1,
  InactiveTitleBg = 2,
  InactiveTitleFg = 3,
  AccessKey = 4,  // the access key letter in captions on forms and in boxes
  FocusBg = 5,    // focused list item, focused button
  FocusFg = 6,
  // Selected item of a list without the focus. A background of its own would make every
  // cell of the item's row change as the focus comes and goes, so by default it shares the
  // focus's and shows in plain rather than bright text.
  SelectionBg = 7,
  SelectionFg = 8,
  MenuBg = 9,
  MenuFg = 10,
  MenuHighlightBg = 11,  // highlighted menu title or item
  MenuHighlightFg = 12,
  DisabledFg = 13,
  HighlightAccessKey = 14,  // the access key letter on menus and on focus highlights
  ShadowFg = 15,            // shadows keep the glyphs below them, in this colour on black
  ActiveTitleBg = 16,
  ActiveTitleFg = 17,
};

inline constexpr int kColourEntries = 18;

class ColourScheme {
 public:
  std::uint8_t operator[](Role role) const { return entries_[static_cast<int>(role)]; }
  // Entry 0..17 to colour 0..15; anything else is refused with "Illegal function call".
  void Set(int entry, int colour);

 private:
  std::array<std::uint8_t, kColourEntries> entries_ = {
      1,  7,   // desktop: white pattern on blue
      8,  7,   // inactive title bar: white on dark grey
      4,       // access keys: red
      1,  15,  // focus: bright white on blue
      1,  7,   // selection without focus: white on blue
      2,  15,  // menus: bright white on green
      0,  15,  // menu highlight: bright white on black
      8,       // disabled: dark grey
      14,      // access keys on menus and highlights: yellow
      8,       // shadow: dark grey on black
      1,  15,  // active title bar: bright white on blue
  };
};

}  // namespace rt
