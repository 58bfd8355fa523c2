// Properties by place and by name, and what the runtime refuses.
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// A control's place is its position in this array counted from 1, and place 0 is the form itself:
// tbXAxis is 1, lbItems 2, cbGo 4, FileMenu 5. The 5 in FileExit's entry refers to its menu in the
// same way. The tests below use these numbers, so a control inserted in the middle shifts them.
constexpr ControlDesign kControls[] = {
    {"tbXAxis", Kind::TextBox, 0, "", {1, 0, 10, 3}, 0},
    {"lbItems", Kind::ListBox, 0, "", {12, 0, 12, 5}, 1},
    {"lblWeaponNum", Kind::Label, 0, "", {1, 4, 6, 1}, 2},
    {"cbGo", Kind::CommandButton, 0, "&Go", {1, 6, 10, 3}, 3},
    {"FileMenu", Kind::MenuTitle, 0, "&File"},
    {"FileExit", Kind::MenuItem, 5, "E&xit"},
};
// The frame takes column 0 and row 0 and the menu bar row 1, so the client area starts at (1, 2),
// and the label designed at (1, 4) is drawn at (2, 6).
constexpr FormDesign kForm{{"Weapons", "WEAPONS", "Weapons Info", {0, 0, 40, 12}}, kControls, {}};

class PropertiesTest : public RuntimeTest {};

TEST_F(PropertiesTest, NamesMatchWithoutRegardToCase) {
  const std::pair<const char*, int> cases[] = {
      {"tbXAxis", 1}, {"TBXAXIS", 1}, {"tbxaxis", 1}, {"LBLWEAPONNUM", 3}, {"weapons", 0},
  };
  for (const auto& [name, place] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PlaceOf(kForm, name), place);
    // The form has not been shown, so its own Visible reads 0, while a control's reads 1 even
    // though its form is hidden.
    EXPECT_EQ(runtime.GetPropertyByName(kForm, name, NumberProperty::Visible), place == 0 ? 0 : 1);
  }
  // One character too many, or no name at all, matches nothing. An unknown name throws and is not
  // silently ignored.
  EXPECT_THROW(runtime.SetPropertyByName(kForm, "tbXAxis2", TextProperty::Text, ""),
               std::out_of_range);
  EXPECT_THROW(runtime.GetPropertyByName(kForm, "", NumberProperty::Visible), std::out_of_range);
}

TEST_F(PropertiesTest, TextCaptionAndVisibleByName) {
  runtime.SetPropertyByName(kForm, "TBXAXIS", TextProperty::Text, "120");
  runtime.SetPropertyByName(kForm, "lblweaponnum", TextProperty::Caption, " 3");
  runtime.SetPropertyByName(kForm, "Weapons", TextProperty::Caption, "Slot 3");
  runtime.SetPropertyByName(kForm, "filemenu", NumberProperty::Visible, 0);
  EXPECT_EQ(runtime.GetPropertyByName(kForm, "tbxaxis", TextProperty::Text), "120");
  // Set by name above and read by place here: both ways reach the same property. The button's
  // caption, which was not set, still has its design value with the ampersand.
  EXPECT_EQ(runtime.GetProperty(kForm, 3, TextProperty::Caption), " 3");
  EXPECT_EQ(runtime.GetProperty(kForm, 4, TextProperty::Caption), "&Go");
  EXPECT_EQ(runtime.GetPropertyByName(kForm, "FileMenu", NumberProperty::Visible), 0);
  // This only queues the checks. They run inside RunToEnd once the form is on the screen, and so
  // also show that values set before the form is shown are kept.
  terminal.AtIdle([&] {
    // The title is centred between the corners: 1 + 16 + 6 + 16 + 1 makes the 40 columns.
    EXPECT_EQ(Cells(terminal, 0, 0, 40),
              "┌" + std::string(16, ' ') + "Slot 3" + std::string(16, ' ') + "┐");
    EXPECT_EQ(Cells(terminal, 0, 1, 10), "│" + std::string(9, ' '));  // the bar stays, untitled
    // The caption's leading blank is kept, and the label is blank after its text.
    EXPECT_EQ(Cells(terminal, 2, 6, 3), " 3 ");
  });
  RunToEnd(kForm);
}

TEST_F(PropertiesTest, SelectionStartAndLengthAreClampedToTheText) {
  struct Case {
    const char* text;
    int start;
    int length;
    int start_after;
    int length_after;
  };
  // The start is clamped to the text's length first, then the length to what is left after the
  // start. For "abcdef", 4 and 10 give 4 and 6 - 4 = 2; a start of 9 becomes 6, which leaves
  // nothing to select.
  const Case cases[] = {
      {"abcdef", 1, 3, 1, 3}, {"abcdef", 4, 10, 4, 2}, {"abcdef", 9, 1, 6, 0},
      {"abcdef", 0, 6, 0, 6}, {"", 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + "+" +
                 std::to_string(c.length));
    // The order matters: setting the text resets the selection, and the length is clamped against
    // the start already set.
    runtime.SetProperty(kForm, 1, TextProperty::Text, c.text);
    runtime.SetProperty(kForm, 1, NumberProperty::SelStart, c.start);
    runtime.SetProperty(kForm, 1, NumberProperty::SelLength, c.length);
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), c.start_after);
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelLength), c.length_after);
  }
}

TEST_F(PropertiesTest, SettingTheTextPutsTheCaretAtTheStartWithNothingSelected) {
  runtime.SetProperty(kForm, 1, TextProperty::Text, "abcdef");
  runtime.SetProperty(kForm, 1, NumberProperty::SelStart, 2);
  runtime.SetProperty(kForm, 1, NumberProperty::SelLength, 3);
  runtime.SetProperty(kForm, 1, TextProperty::Text, "xyz");
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 0);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelLength), 0);
  // The reset start serves the new selection: a length of 3 from 0 covers all of "xyz".
  runtime.SetProperty(kForm, 1, NumberProperty::SelLength, 3);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 0);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelLength), 3);
}

TEST_F(PropertiesTest, RefusesPropertiesAControlDoesNotHave) {
  // These places exist but do not support the request, which gives invalid_argument. Setting the
  // list box's ListCount is refused too, and so is adding an item to a text box.
  const std::function<void()> wrong[] = {
      [&] { runtime.GetProperty(kForm, 3, TextProperty::Text); },
      [&] { runtime.SetProperty(kForm, 1, TextProperty::Caption, "x"); },
      [&] { runtime.SetProperty(kForm, 2, TextProperty::Text, "x"); },
      [&] { runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex); },
      [&] { runtime.SetProperty(kForm, 2, NumberProperty::SelStart, 0); },
      [&] { runtime.SetProperty(kForm, 2, NumberProperty::ListCount, 3); },
      [&] { runtime.GetProperty(kForm, 0, TextProperty::Text); },
      [&] { runtime.GetProperty(kForm, 0, NumberProperty::SelLength); },
      [&] { runtime.AddListItem(kForm, 1, "x", 0); },
  };
  for (std::size_t i = 0; i < std::size(wrong); ++i)
    EXPECT_THROW(wrong[i](), std::invalid_argument) << i;
  // The valid places are 0 to 6, so these two lie just outside and give out_of_range instead.
  EXPECT_THROW(runtime.GetProperty(kForm, 7, TextProperty::Caption), std::out_of_range);
  EXPECT_THROW(runtime.GetProperty(kForm, -1, TextProperty::Caption), std::out_of_range);
}

TEST_F(PropertiesTest, OutOfRangeValuesAreRuntimeErrors) {
  // With a single item, index 1 is the first one past the end.
  runtime.AddListItem(kForm, 2, "one", 0);
  // A negative start or length is an error, unlike one that is too large, which is clamped.
  const std::pair<int, NumberProperty> cases[] = {
      {1, NumberProperty::SelectedIndex},
      {-2, NumberProperty::SelectedIndex},
      {-1, NumberProperty::SelStart},
      {-1, NumberProperty::SelLength},
  };
  for (const auto& [value, property] : cases) {
    const int place = property == NumberProperty::SelectedIndex ? 2 : 1;
    try {
      runtime.SetProperty(kForm, place, property, value);
      // Reached only when nothing was thrown. It does not end the test, so the remaining values
      // are still tried.
      ADD_FAILURE() << value;
    } catch (const RuntimeError& error) {
      EXPECT_STREQ(error.what(), "Invalid property value");
    }
  }
}

TEST_F(PropertiesTest, VisibleOfTheFormShowsAndHidesIt) {
  // Showing the form this way needs no Run. The focus goes to the text box, which has the lowest
  // tab index.
  runtime.SetProperty(kForm, 0, NumberProperty::Visible, 1);
  EXPECT_EQ(runtime.ActiveForm(), &kForm);
  EXPECT_EQ(runtime.FocusedPlace(kForm), 1);
  // Hiding takes the form off the screen but keeps it loaded; only UnloadForm ends that.
  runtime.SetProperty(kForm, 0, NumberProperty::Visible, 0);
  EXPECT_EQ(runtime.ActiveForm(), nullptr);
  EXPECT_TRUE(runtime.IsLoaded(kForm));
  runtime.UnloadForm(kForm);
  EXPECT_FALSE(runtime.IsLoaded(kForm));
  EXPECT_EQ(runtime.GetProperty(kForm, 1, TextProperty::Text), "");  // built afresh
}

}  // namespace
}  // namespace rt::testing
