/*
 * Checks how labels are drawn and how they react to the mouse. One form holds seven labels with
 * different captions, colours and switches, and a text box that can take the focus. The first test
 * reads the drawn cells back from the in-memory terminal; the second clicks a label, changes a
 * caption and looks at the result in a later idle step, once the screen has been drawn again.
 */
#include "runtime/forms/controls/label.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

constexpr Switches kOff{.enabled = false};

// Labels on row 1 from column 2 (client cell 1, 0), each on a row of its own.
constexpr ControlDesign kControls[] = {
    {"Label1", Kind::Label, 0, " Short Name", {1, 0, 12, 1}, 10, 4},
    {"Label2", Kind::Label, 0, "&Name", {1, 1, 6, 1}, 11},
    {"Label3", Kind::Label, 0, "A && B", {1, 2, 8, 1}, 12, 1},
    {"Label4", Kind::Label, 0, "Too long caption", {1, 3, 5, 1}, 13},
    {"Label5", Kind::Label, 0, "&&&x", {1, 4, 4, 1}, 14},
    {"Label6", Kind::Label, 0, "Dim", {1, 5, 4, 1}, 15, 2, -1, kOff},
    {"Label7", Kind::Label, 0, "", {1, 6, 4, 1}, 16, 0, 14},
    {"tbAfter", Kind::TextBox, 0, "", {20, 0, 8, 3}, 12},
};
constexpr EventBinding kBindings[] = {Bind<'A', 1, Event::Click>()};
constexpr FormDesign kForm{{"Labels", "LABELS", "Labels", {0, 0, 40, 12}}, kControls, kBindings};

class LabelTest : public RuntimeTest {};

TEST_F(LabelTest, CaptionLeftAlignedClippedWithItsAccessKey) {
  // The key column is a screen column: the caption starts at 2, so in "&&&x" the ampersand is
  // drawn at 2 and the x, the access key, at 3.
  struct Case {
    int row;
    int width;
    const char* text;
    int key_column;  // -1: no access key
    std::uint8_t fg;
  };
  const Case cases[] = {
      {1, 12, " Short Name ", -1, 4},  // padded to its width in its own colour
      {2, 6, "Name  ", 2, 0},         {3, 8, "A & B   ", -1, 1},  // "&&" shows one ampersand
      {4, 5, "Too l", -1, 0},                                     // clipped
      {5, 4, "&x  ", 3, 0},                                       // "&&" then "&x"
      {6, 4, "Dim ", -1, 8},                                      // disabled
      {7, 4, "    ", -1, 0},
  };
  terminal.AtIdle([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(Cells(terminal, 2, c.row, c.width), c.text);
      EXPECT_EQ(Cells(terminal, 2 + c.width, c.row, 1), " ");  // the form's blank after it
      for (int column = 2; column < 2 + c.width; ++column) {
        const Cell cell = terminal.At(column, c.row);
        // Colour 4 marks the access key. Every other cell, padding included, has the label's own
        // colour, or 8 when it is disabled: Label6 is declared with 2 but drawn with 8.
        EXPECT_EQ(cell.fg, column == c.key_column ? 4 : c.fg) << column;
      }
    }
    // Label7 has no caption to show, but its background colour 14 still fills its cells.
    EXPECT_EQ(terminal.At(2, 7).bg, 14);
  });
  RunToEnd(kForm);
}

TEST_F(LabelTest, NeverTakesTheFocusButItsAccessKeyLeadsOnAndItsClickIsRaised) {
  // Label1 covers columns 2 to 13 of row 1, and it alone has a click binding.
  terminal.Click(5, 1);
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.FocusedPlace(kForm), 8);  // the only focusable control, from the start
    EXPECT_EQ(events(), std::vector<std::string>{"A1 click"});
    // The property keeps the ampersand as written; only the drawing removes it and colours the w,
    // now at column 2 + 2 = 4.
    runtime.SetProperty(kForm, 2, TextProperty::Caption, "Ne&w");
    EXPECT_EQ(runtime.GetProperty(kForm, 2, TextProperty::Caption), "Ne&w");
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 2, 6), "New   ");
    EXPECT_EQ(terminal.At(4, 2).fg, 4);
  });
  RunToEnd(kForm);
}

}  // namespace
}  // namespace rt::testing
