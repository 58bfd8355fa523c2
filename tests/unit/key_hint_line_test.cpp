/*
 * Draws a line of key hints and a status on a small in-memory screen and reads the cells back. The
 * first test compares whole rows as text over several widths; the second uses the rectangles that
 * the draw call returns to find each hint's cells and check their text and colours.
 */
#include "runtime/screen/key_hint_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

const std::vector<KeyHintText> kHints = {
    {"F1", "Help"}, {"F10", "Menu"}, {"Alt+F", "File"}, {"Alt+W", "Weapons"}, {"F6", "Next form"},
};

TEST(KeyHintLine, HintsFromTheLeftAsManyAsFitAndTheStatusAtTheRightEnd) {
  struct Case {
    int columns;
    std::string status;
    std::string row;
    std::size_t hints_drawn;
  };
  // Each hint takes its text and a blank on either side, so the first three take 9 + 10 + 12 = 31
  // columns and " Modified " 10: 41 columns hold them exactly, and 40 lose the third. At 20
  // columns the status is cut to 18 characters between its two blanks.
  const Case cases[] = {
      {80, "Modified",
       " F1 Help  F10 Menu  Alt+F File  Alt+W Weapons  F6 Next form            Modified ", 5},
      {80, "", " F1 Help  F10 Menu  Alt+F File  Alt+W Weapons  F6 Next form                     ",
       5},
      {41, "Modified", " F1 Help  F10 Menu  Alt+F File  Modified ", 3},
      {40, "Modified", " F1 Help  F10 Menu             Modified ", 2},
      {20, "A status far too long", " A status far too l ", 0},
  };
  for (const Case& c : cases) {
    Screen screen(c.columns, 3);
    const std::vector<Rect> drawn = DrawKeyHintLine(screen, 2, kHints, c.status, ColourScheme());
    EXPECT_EQ(screen.RowText(2), c.row) << c.columns << " columns";
    EXPECT_EQ(drawn.size(), c.hints_drawn) << c.columns << " columns";
    EXPECT_EQ(screen.RowText(1), std::string(static_cast<std::size_t>(c.columns), ' '));
  }
}

// A click is aimed at a hint by its cells: its key's name and what it does.
TEST(KeyHintLine, EachHintsCellsAreItsKeysAndAction) {
  Screen screen(80, 25);
  const ColourScheme scheme;
  const std::vector<Rect> drawn = DrawKeyHintLine(screen, 24, kHints, "Modified", scheme);
  ASSERT_EQ(drawn.size(), kHints.size());
  for (std::size_t i = 0; i < kHints.size(); ++i) {
    const Rect r = drawn[i];
    EXPECT_EQ(r.top, 24);
    EXPECT_EQ(screen.RowText(24).substr(static_cast<std::size_t>(r.left),
                                        static_cast<std::size_t>(r.width)),
              std::string(kHints[i].keys) + ' ' + std::string(kHints[i].action));
    EXPECT_EQ(screen.At(r.left, 24).fg, scheme[Role::AccessKey]) << "the key of hint " << i;
    EXPECT_EQ(screen.At(r.left + r.width - 1, 24).fg, 0) << "the action of hint " << i;
  }
}

}  // namespace
}  // namespace rt
