// Without colour every state that the colours show stays visible: the cells of each state and
// of its counterpart differ in colour, and so in the reverse video, bold and underline that the
// colours stand for on a terminal without any.
#include "runtime/screen/monochrome.h"
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

void LoadMono(Runtime& runtime);
void AskSure(Runtime& runtime) {
  runtime.MessageBox("Sure?", kMbYesNo, "Ask");
}

// The form's frame is on column 2 and row 1, its menu bar on row 2: " File " on columns 4..9,
// " Help " on 10..15. The list's items begin at (6, 4), the text box's text at (27, 4), the
// buttons' captions at (30, 8), (42, 8) and, disabled, (53, 8), the label at (4, 10).
constexpr ControlDesign kControls[] = {
    {"lbItems", Kind::ListBox, 0, "", {1, 0, 20, 6}, 0},       // 1
    {"tbText", Kind::TextBox, 0, "hello", {23, 0, 14, 3}, 1},  // 2
    {"cbOk",
     Kind::CommandButton,
     0,
     "&OK",
     {23, 4, 10, 3},
     2,
     -1,
     -1,  // 3
     {.default_button = true}},
    {"cbNo", Kind::CommandButton, 0, "&No", {35, 4, 10, 3}, 3},  // 4
    {"lblName", Kind::Label, 0, "&Name", {1, 7, 10, 1}},         // 5
    {"FileMenu", Kind::MenuTitle, 0, "&File"},                   // 6
    {"FileOpen", Kind::MenuItem, 6, "&Open"},                    // 7
    {"FileExit", Kind::MenuItem, 6, "E&xit"},                    // 8
    {"HelpMenu", Kind::MenuTitle, 0, "&Help"},                   // 9
    {"HelpAbout", Kind::MenuItem, 9, "&About"},                  // 10
    {"cbOff", Kind::CommandButton, 0, "Off", {47, 4, 10, 3}, 4, -1, -1, {.enabled = false}},
};
constexpr EventBinding kBindings[] = {{0, Event::Load, &LoadMono}, {4, Event::Click, &AskSure}};
constexpr FormDesign kForm{{"Mono", "MONO", "Mono", {2, 1, 60, 14}}, kControls, kBindings};
constexpr FormDesign kOther{{"Other", "OTHER", "Other", {40, 16, 30, 5}}, {}, {}};

void LoadMono(Runtime& runtime) {
  int index = 0;
  for (const char* item : {"one", "two", "three"}) runtime.AddListItem(kForm, 1, item, index++);
  runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, 1);
  runtime.SetProperty(kForm, 2, NumberProperty::SelStart, 0);
  runtime.SetProperty(kForm, 2, NumberProperty::SelLength, 3);
}

// The state's cell against its counterpart's: apart in colour, and apart without it.
void ExpectApart(const Cell& state, const Cell& counterpart, const std::string& what) {
  EXPECT_TRUE(state.fg != counterpart.fg || state.bg != counterpart.bg)
      << what << ": the colours show no difference";
  EXPECT_NE(MonochromeOf(state), MonochromeOf(counterpart)) << what << ": not seen without colour";
}

class MonochromeTest : public RuntimeTest {};

TEST_F(MonochromeTest, EveryStateTheColoursShowIsSeenWithoutThem) {
  Cell focused_item;
  terminal.AtIdle([&] {
    focused_item = terminal.At(6, 5);
    ExpectApart(focused_item, terminal.At(6, 4), "the selected item of the focused list");
    ExpectApart(terminal.At(30, 8), terminal.At(31, 8), "an access key on a button");
    ExpectApart(terminal.At(4, 10), terminal.At(5, 10), "an access key on a label");
    ExpectApart(terminal.At(5, 2), terminal.At(6, 2), "an access key on the menu bar");
    ExpectApart(terminal.At(4, 1), terminal.At(4, 16), "the title bar of the active form");
    ASSERT_EQ(terminal.At(54, 8).glyph, 'f');
    ExpectApart(terminal.At(54, 8), terminal.At(43, 8), "a disabled button");
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    ExpectApart(focused_item, terminal.At(6, 5), "the selected item, with the focus and without");
    ExpectApart(terminal.At(6, 5), terminal.At(6, 4), "the selected item of a list without focus");
    ExpectApart(terminal.At(27, 4), terminal.At(30, 4), "the selected text of a text box");
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    ExpectApart(terminal.At(31, 8), terminal.At(43, 8), "the focused button, the default");
    ExpectApart(terminal.At(30, 8), terminal.At(31, 8), "an access key on the focused button");
    terminal.Char('f', kAlt);
  });
  terminal.AtIdle([&] {
    ExpectApart(terminal.At(6, 2), terminal.At(12, 2), "the highlighted menu title");
    ExpectApart(terminal.At(7, 4), terminal.At(6, 5), "the highlighted drop-down line");
    ExpectApart(terminal.At(7, 5), terminal.At(6, 5), "an access key in a drop-down");
    ExpectApart(terminal.At(6, 4), terminal.At(7, 4), "an access key on the highlighted line");
    terminal.Key(Key::Esc);
    terminal.Key(Key::Esc);
    terminal.Char('n', kAlt);
  });
  terminal.AtIdle([&] {
    ExpectApart(terminal.At(33, 13), terminal.At(45, 13), "the focused button of a box");
    ExpectApart(terminal.At(32, 13), terminal.At(33, 13), "an access key on it");
    ExpectApart(terminal.At(44, 13), terminal.At(45, 13), "an access key on another button");
    terminal.Key(Key::Esc);
    terminal.Char('y');
    runtime.ShowForm(kOther);
  });
  terminal.AtIdle([&] {
    ExpectApart(terminal.At(42, 16), terminal.At(4, 1), "the active title bar and an inactive one");
  });
  RunToEnd(kForm);
}

// Underline marks access keys and nothing else: a label in the access keys' colour, its blanks
// included, shows plainly, as does the action of a hint on the key-hint line.
constexpr ControlDesign kLabels[] = {
    {"lblPlain", Kind::Label, 0, "Plain", {1, 1, 10, 1}, kNoTab, 4, 7},   // cells 2..11 of row 2
    {"lblKeyed", Kind::Label, 0, "&Keyed", {1, 3, 10, 1}, kNoTab, 4, 7},  // row 4
    {"cbGo", Kind::CommandButton, 0, "&Go", {12, 1, 10, 3}, 0},
};
constexpr FormDesign kLabelForm{{"Labels", "LABELS", "Labels", {0, 0, 40, 8}}, kLabels, {}};

TEST_F(MonochromeTest, OnlyAccessKeysAreUnderlined) {
  runtime.SetDrawnRows(21);
  runtime.SetKeyHints({{"F10", "Menu", {.key = Key::F10}}});
  terminal.AtIdle([&] {
    const auto underlined = [&](int column, int row) {
      return MonochromeOf(terminal.At(column, row)).underline;
    };
    ASSERT_EQ(Cells(terminal, 2, 2, 10), "Plain     ");
    for (int column = 2; column < 12; ++column)
      EXPECT_FALSE(underlined(column, 2)) << "the plain label at column " << column;
    ASSERT_EQ(Cells(terminal, 2, 4, 5), "Keyed");
    EXPECT_TRUE(underlined(2, 4)) << "a label's access key";
    for (int column = 3; column < 12; ++column)
      EXPECT_FALSE(underlined(column, 4)) << "the keyed label at column " << column;
    int go = 0;
    while (go < kScreenColumns && terminal.At(go, 3).glyph != 'G') ++go;
    ASSERT_EQ(Cells(terminal, go, 3, 2), "Go");
    EXPECT_TRUE(underlined(go, 3)) << "a button's access key";
    EXPECT_FALSE(underlined(go + 1, 3));
    ASSERT_EQ(Cells(terminal, 1, 24, 8), "F10 Menu");
    for (int column = 1; column < 4; ++column) EXPECT_TRUE(underlined(column, 24)) << column;
    for (int column = 4; column < 9; ++column) EXPECT_FALSE(underlined(column, 24)) << column;
  });
  RunToEnd(kLabelForm);
}

}  // namespace
}  // namespace rt::testing
