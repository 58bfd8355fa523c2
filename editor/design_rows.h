#pragma once

#include <string_view>

#include "runtime/forms/form_design.h"

// Shorthands that let the editor's form designs be written as tables, one row per control.
namespace editor {

// The colours of the text palette that the editor's designs and colour scheme use.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kRed = 4,
  kWhite = 7,
  kYellow = 14,
  kBrightWhite = 15,
};

// Every form and control of the editor is drawn on white.
inline constexpr int kBackground = kWhite;

// A command button has no foreground of its own in a design: it draws in the button colours.
inline constexpr int kButtonFg = rt::kDefaultColour;

// A control of a form's client area, its rectangle counted from the client area.
constexpr rt::ControlDesign Control(std::string_view name, rt::Kind kind, std::string_view caption,
                                    int left, int top, int width, int height, int tab_index,
                                    int fg) {
  return {.name = name,
          .kind = kind,
          .caption = caption,
          .rect = {left, top, width, height},
          .tab_index = tab_index,
          .fg = fg,
          .bg = kBackground};
}

// A title of the menu bar (parent 0) or an entry of the drop-down menu of the title at `parent`.
constexpr rt::ControlDesign MenuEntry(std::string_view name, rt::Kind kind, int parent,
                                      std::string_view caption) {
  return {.name = name, .kind = kind, .parent = parent, .caption = caption};
}

}  // namespace editor
