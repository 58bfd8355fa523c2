// What is typed into the Weapons form is never dropped without a word: every way of leaving the
// slot shown either stores the typing into that slot, or leaves it in its box.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

using ship::SlotField;

const rt::CellPosition kListItem0 = tests::TextCell(kShipForm, "lbShips");
// The Weapons button lies right of the Weapons form, never under it.
const rt::CellPosition kWeaponsButton = [] {
  const rt::CellPosition client = tests::ClientOrigin(kShipForm);
  const rt::Rect rect = kShipForm.At(rt::PlaceOf(kShipForm, "cbWeapons")).rect;
  return rt::CellPosition{client.column + rect.left + rect.width / 2,
                          client.row + rect.top + rect.height / 2};
}();

// Ship 0's first slot holds a projectile count beyond the cap, which only typing may change.
constexpr std::int16_t kPlanted = 300;

class SlotEditsKeptTest;
using Step = std::function<void(SlotEditsKeptTest&)>;

struct Path {
  const char* what;
  std::vector<Step> steps;  // each when the editor waits again
  bool commits;             // else the typing stays in its box, on the form still shown
  friend void PrintTo(const Path& path, std::ostream* out) { *out << path.what; }
};

class SlotEditsKeptTest : public EditorTest, public ::testing::WithParamInterface<Path> {
 public:
  void Key(rt::Key key, unsigned mods = rt::kNoMods) { term.Key(key, mods); }
  void Char(char32_t ch, unsigned mods = rt::kNoMods) { term.Char(ch, mods); }
  void ClickShip(int ship) { term.Click(kListItem0.column, kListItem0.row + ship); }
  void DoubleClickShip(int ship) { term.DoubleClick(kListItem0.column, kListItem0.row + ship); }
  void ClickWeapons() { term.Click(kWeaponsButton.column, kWeaponsButton.row); }
  void Resize(int columns, int rows) { term.Resize(columns, rows); }

 protected:
  // Closes the version box, opens the Weapons form on ship 0 and types 77 over its first slot's
  // projectile count, by keys.
  void TypeIntoFirstSlot() {
    WriteSample();
    PutSlotValue(0, 0, SlotField::ProjCount, kPlanted);
    Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char('w', rt::kAlt); },
            [&] {
              for (int i = 0; i < 3; ++i) term.Key(rt::Key::Tab);
              term.Type("77");
            },
            [&] { ASSERT_EQ(Text(kWeaponsForm, "tbProjCount"), "77"); }});
  }
  bool WeaponsShown() {
    const auto shown = editor.runtime().ShownForms();
    return std::find(shown.begin(), shown.end(), &kWeaponsForm) != shown.end();
  }
};

TEST_P(SlotEditsKeptTest, TypingReachesItsSlotOrStaysInItsBox) {
  const Path& path = GetParam();
  TypeIntoFirstSlot();
  for (const Step& step : path.steps) term.AtIdle([this, &step] { step(*this); });
  Script({[&] {
            EXPECT_TRUE(editor.HasUnsavedChanges());
            if (path.commits) {
              EXPECT_EQ(Slot(0, 0).ProjCount, 77) << "stored into the slot it was typed for";
              for (int ship = 1; ship < fo::kShips; ++ship)
                EXPECT_NE(Slot(ship, 0).ProjCount, 77) << "ship " << ship;
              return;
            }
            EXPECT_TRUE(WeaponsShown());
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), "77") << "still in its box";
            EXPECT_EQ(Slot(0, 0).ProjCount, kPlanted) << "not yet committed";
            if (editor.runtime().ActiveForm() != &kWeaponsForm) term.Key(rt::Key::F6);
            term.Char('d', rt::kAlt);
          },
          [&] { EXPECT_EQ(Slot(0, 0).ProjCount, 77) << "Done stores it"; }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SlotEditsKeptTest,
    ::testing::Values(
        Path{"a ship clicked in the list", {[](SlotEditsKeptTest& t) { t.ClickShip(2); }}, true},
        Path{"a ship double clicked", {[](SlotEditsKeptTest& t) { t.DoubleClickShip(2); }}, true},
        Path{"Down in the list",
             {[](SlotEditsKeptTest& t) {
               t.Key(rt::Key::F6);
               t.Key(rt::Key::Tab);  // from the Weapons button to the list
               t.Key(rt::Key::Down);
             }},
             true},
        Path{"a letter in the list",
             {[](SlotEditsKeptTest& t) {
               t.Key(rt::Key::F6);
               t.Key(rt::Key::Tab);
               t.Char('s');
             }},
             true},
        Path{"the same ship double clicked",
             {[](SlotEditsKeptTest& t) { t.DoubleClickShip(0); }},
             true},
        Path{"F6, then Alt+W",
             {[](SlotEditsKeptTest& t) {
               t.Key(rt::Key::F6);
               t.Char('w', rt::kAlt);
             }},
             true},
        Path{"a click on Weapons", {[](SlotEditsKeptTest& t) { t.ClickWeapons(); }}, true},
        Path{"Esc", {[](SlotEditsKeptTest& t) { t.Key(rt::Key::Esc); }}, false},
        Path{"Alt+Space, the window menu's key",
             {[](SlotEditsKeptTest& t) { t.Char(' ', rt::kAlt); }},
             false},
        Path{"Ctrl+C", {[](SlotEditsKeptTest& t) { t.Char('c', rt::kCtrl); }}, false},
        Path{"F6 to the Ship form", {[](SlotEditsKeptTest& t) { t.Key(rt::Key::F6); }}, false},
        Path{"a resize below the minimum and back",
             {[](SlotEditsKeptTest& t) { t.Resize(rt::kScreenColumns, 12); },
              [](SlotEditsKeptTest& t) { t.Resize(rt::kScreenColumns, rt::kScreenRows); }},
             false}),
    [](const ::testing::TestParamInfo<Path>& info) {
      std::string name;
      for (const char ch : std::string_view(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// Leaving a slot nobody typed into changes none of its values, whichever way it is left.
TEST_F(SlotEditsKeptTest, UntypedSlotKeepsItsStoredValues) {
  WriteSample();
  PutSlotValue(0, 0, SlotField::ProjCount, kPlanted);
  PutSlotValue(0, 0, SlotField::XAxis, -32768);
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char('w', rt::kAlt); },
          [&] { ClickShip(1); }, [&] { ClickShip(0); }, [&] { ClickWeapons(); },
          [&] {
            EXPECT_EQ(Slot(0, 0).ProjCount, kPlanted);
            EXPECT_EQ(Slot(0, 0).XAxis, -32768);
            EXPECT_FALSE(editor.HasUnsavedChanges());
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Typed on ship 0, another ship picked, and back: the value is there, and counts as unsaved.
TEST_F(SlotEditsKeptTest, TypingSurvivesAVisitToAnotherShip) {
  TypeIntoFirstSlot();
  Script({[&] { term.Key(rt::Key::F6); }, [&] { ClickShip(3); },
          [&] {
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), rt::NumberToText(Slot(3, 0).ProjCount));
            term.Key(rt::Key::F6);
          },
          [&] { ClickShip(0); },
          [&] {
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), " 77");
            EXPECT_EQ(Caption(kWeaponsForm, "lblWeaponNum"), " 0");
            EXPECT_TRUE(editor.HasUnsavedChanges());
            Menu('f', 'x');
          },
          [&] {
            EXPECT_TRUE(Shows("Your edits are not saved."));
            term.Char('n');
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "") << "nothing was saved";
}

}  // namespace
}  // namespace editor::testing
