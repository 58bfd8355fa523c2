// The desktop, form frames, title bars, shadows, the colour scheme and how the screen is
// presented.
#include "runtime/forms/engine/form.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

constexpr ControlDesign kControls[] = {
    {"tbA", Kind::TextBox, 0, "", {1, 0, 8, 3}, 0},
    {"tbB", Kind::TextBox, 0, "", {10, 0, 8, 3}, 1},
};
// Columns 4..23, rows 2..9, with a control box.
constexpr FormDesign kFront{
    {"Front", "FRONT", "Front", {4, 2, 20, 8}, Border::FixedSingle, true}, kControls, {}};
// Columns 30..49, rows 3..8, its caption too long for its title bar.
constexpr FormDesign kBack{
    {"Back", "BACK", "A caption far too long", {30, 3, 20, 6}}, kControls, {}};

void ShowBack(Runtime& runtime) {
  runtime.ShowForm(kBack);
}
constexpr EventBinding kStartBindings[] = {{0, Event::Load, &ShowBack}};
// Loads and shows kBack first, so that kFront, shown after it, is the active one.
constexpr FormDesign kStart{{"Front", "FRONT", "Front", {4, 2, 20, 8}, Border::FixedSingle, true},
                            kControls,
                            kStartBindings};

class FormDrawingTest : public RuntimeTest {};

TEST_F(FormDrawingTest, FramesTitleBarsShadowsAndTheDesktop) {
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 0, 0, 4), "░░░░");
    EXPECT_EQ(terminal.At(0, 0), (Cell{0xB0, 7, 1}));
    // The active form: caption centred on its title bar in entries 17 on 16.
    EXPECT_EQ(Cells(terminal, 4, 2, 20), "┌[≡]   Front       ┐");
    EXPECT_EQ(terminal.At(4, 2), (Cell{0xDA, 15, 1}));
    EXPECT_EQ(terminal.At(11, 2), (Cell{'F', 15, 1}));
    EXPECT_EQ(Cells(terminal, 4, 3, 20), "│ ┌──────┐ ┌──────┐│");
    EXPECT_EQ(Cells(terminal, 4, 9, 20), "└──────────────────┘");
    EXPECT_EQ(terminal.At(4, 9), (Cell{0xC0, 0, 7}));
    // The inactive one: its own colours, its caption clipped to its bar.
    EXPECT_EQ(Cells(terminal, 30, 3, 20), "┌A caption far too ┐");
    EXPECT_EQ(terminal.At(31, 3), (Cell{'A', 7, 8}));
    EXPECT_EQ(Cells(terminal, 30, 8, 20), "└──────────────────┘");
    // Shadows: two columns to the right and a row below, the glyphs kept.
    EXPECT_EQ(terminal.At(24, 3), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(terminal.At(25, 9), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(terminal.At(6, 10), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(terminal.At(5, 10), (Cell{0xB0, 7, 1}));
    EXPECT_EQ(terminal.At(26, 9), (Cell{0xB0, 7, 1}));
  });
  RunToEnd(kStart);
}

TEST_F(FormDrawingTest, ColourEntriesTakeEffectAtOnceAndAreChecked) {
  terminal.AtIdle([&] {
    runtime.SetColourEntry(16, 4);
    runtime.SetColourEntry(17, 14);
    runtime.SetColourEntry(0, 3);
    runtime.SetColourEntry(2, 5);
    runtime.SetColourEntry(3, 0);
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.At(11, 2), (Cell{'F', 14, 4}));
    EXPECT_EQ(terminal.At(31, 3), (Cell{'A', 0, 5}));
    EXPECT_EQ(terminal.At(0, 0).bg, 3);
    for (const auto& [entry, colour] : {std::pair{18, 0}, {-1, 0}, {0, 16}, {0, -1}})
      EXPECT_THROW(runtime.SetColourEntry(entry, colour), RuntimeError);
  });
  RunToEnd(kStart);
}

TEST_F(FormDrawingTest, PresentsOncePerBatchOfInputAndRedrawsAllOnCtrlL) {
  terminal.Type("abc");
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.presents(), 2);  // the first frame, then one for the three keys
    terminal.Char('l', kCtrl);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.redraws(), 1);
    EXPECT_EQ(terminal.changed_cells(), kScreenColumns * kScreenRows);
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    // Between two text boxes without selections only the caret moves.
    EXPECT_EQ(terminal.changed_cells(), 0);
    EXPECT_EQ(Caret(terminal), std::pair(16, 4));
  });
  RunToEnd(kFront);
  EXPECT_EQ(runtime.GetProperty(kFront, 1, TextProperty::Text), "abc");
}

}  // namespace
}  // namespace rt::testing
