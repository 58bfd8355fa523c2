/*
 * Drives the Weapons form through a simulated terminal and checks how it steps through a ship's
 * weapon slots and when typing reaches the stored records. OpenOn() queues the opening keys, the
 * test queues its own steps behind them, and Run() then plays them all in order. Previous, Next
 * and Done commit the shown slot, even where stepping cannot move any further; activating the Ship
 * form or picking another ship does not. Slot() reads the editor's records, whereas FileBytes()
 * shows what a save has written.
 */
#include <algorithm>
#include <string>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

using ship::SlotField;

// The ship list's first row on the screen.
const rt::CellPosition kListItem0 = tests::TextCell(kShipForm, "lbShips");
// A click at kListRow + n picks ship n as long as the list is not scrolled.
const int kListColumn = kListItem0.column;
const int kListRow = kListItem0.row;

class WeaponsTest : public EditorTest {
 protected:
  // Closes the version box and opens the Weapons form on ship `ship`.
  void OpenOn(int ship) {
    term.AtIdle([&] { term.Key(rt::Key::Enter); });
    // The ship number is copied because the closure runs inside Run(), long after this call has
    // returned and its parameter is gone.
    term.AtIdle([&, ship] {
      for (int i = 0; i < ship; ++i) term.Key(rt::Key::Down);
      term.Char('w', rt::kAlt);
    });
  }
  // Numbers that are not negative carry a leading blank, so slot 0 reads " 0".
  std::string Label() { return Caption(kWeaponsForm, "lblWeaponNum"); }
  void Button(char access_key) { term.Char(static_cast<char32_t>(access_key), rt::kAlt); }
};

TEST_F(WeaponsTest, OpensOnSlotZeroAndStepsStopAtTheEnds) {
  WriteSample();
  OpenOn(2);
  Script({[&] {
            EXPECT_TRUE(Shows("Weapons Info"));
            EXPECT_EQ(Label(), " 0");
            EXPECT_EQ(Text(kWeaponsForm, "tbXAxis"), rt::NumberToText(Slot(2, 0).XAxis));
            EXPECT_EQ(Focused(), "tbXAxis");
            // Seven presses reach slot 7; the other two have to leave it there.
            for (int i = 0; i < 9; ++i) Button('n');
          },
          [&] {
            EXPECT_EQ(Label(), " 7");
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), rt::NumberToText(Slot(2, 7).ProjCount));
            SetText(kWeaponsForm, "tbProjCount", "300");
            // There is no slot to move to, but the press still commits, so the box comes back as
            // the capped 255.
            Button('n');
          },
          [&] {
            EXPECT_EQ(Label(), " 7");
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), " 255");
            for (int i = 0; i < 9; ++i) Button('p');
          },
          [&] {
            EXPECT_EQ(Label(), " 0");
            // Done is pressed on slot 2, so that the slot 0 seen at the next opening cannot be a
            // leftover.
            Button('n');
            Button('n');
            Button('d');
          },
          [&] {
            EXPECT_FALSE(Shows("Weapons Info"));
            EXPECT_TRUE(editor.runtime().IsLoaded(kWeaponsForm)) << "hidden, not unloaded";
            term.Char('w', rt::kAlt);
          },
          [&] { EXPECT_EQ(Label(), " 0") << "every opening starts at slot 0"; }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

struct SlotCase {
  SlotField field;
  const char* typed;
  std::int16_t stored;
};

TEST_F(WeaponsTest, SlotCommitRoundsCapsAndSaturates) {
  // Halves round to the even neighbour: 254.5 and 253.5 both give 254. ProjCount is capped at 255
  // from above only, so -1 stays -1, while -40000 stops at the 16-bit minimum, -32768. An empty
  // box stores 0, and &HFFFF is read as a signed 16-bit number, -1.
  const SlotCase cases[] = {
      {SlotField::ProjCount, "256", 255},       {SlotField::ProjCount, "1000", 255},
      {SlotField::ProjCount, "255", 255},       {SlotField::ProjCount, "255.3", 255},
      {SlotField::ProjCount, "254.5", 254},     {SlotField::ProjCount, "253.5", 254},
      {SlotField::ProjCount, "-1", -1},         {SlotField::ProjCount, "", 0},
      {SlotField::ProjCount, "-40000", -32768}, {SlotField::XAxis, "-32768", -32768},
      {SlotField::XAxis, "32767", 32767},       {SlotField::XAxis, "32767.4", 32767},
      {SlotField::YAxis, "40000", 32767},       {SlotField::ZAxis, "-99999", -32768},
      {SlotField::ZAxis, "1e9", 32767},         {SlotField::YAxis, "&HFFFF", -1},
  };
  // Indexed by the value of SlotField, so the order has to follow that enumeration.
  const char* const names[] = {"tbXAxis", "tbYAxis", "tbZAxis", "tbProjCount"};
  WriteSample();
  OpenOn(0);
  for (const SlotCase& c : cases) {
    term.AtIdle([&] {
      SetText(kWeaponsForm, names[static_cast<int>(c.field)], c.typed);
      Button('p');  // commits slot 0 and stays there
    });
    // A separate step, since the commit happens only once the editor has handled the key.
    term.AtIdle([&] {
      SCOPED_TRACE(std::string(names[static_cast<int>(c.field)]) + " typed as \"" + c.typed + "\"");
      EXPECT_EQ(ship::SlotValue(Slot(0, 0), c.field), c.stored);
    });
  }
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Stepping commits the shown slot; values nobody typed stay as stored, even beyond the cap.
TEST_F(WeaponsTest, SteppingLeavesUneditedSlotValuesAsStored) {
  struct Planted {
    int slot;
    SlotField field;
    std::int16_t value;
  };
  const Planted planted[] = {
      {0, SlotField::ProjCount, 300}, {1, SlotField::ProjCount, 32767},
      {2, SlotField::ProjCount, 256}, {1, SlotField::XAxis, -32768},
      {2, SlotField::ZAxis, 32767},   {3, SlotField::ProjCount, -32768},
  };
  WriteSample();
  for (const Planted& p : planted) PutSlotValue(0, p.slot, p.field, p.value);
  OpenOn(0);
  Script({[&] {
            // The path is 0, 1, 2, 3, 2, 1 and Done then commits slot 1, so all four planted slots
            // are committed at least once with nothing typed.
            for (int i = 0; i < 3; ++i) Button('n');
            Button('p');
            Button('p');
          },
          [&] {
            EXPECT_EQ(Label(), " 1");
            // Typing 300 would be stored as 255, but a stored 32767 that nobody edited is shown
            // and kept whole.
            EXPECT_EQ(Text(kWeaponsForm, "tbProjCount"), " 32767");
            Button('d');
            Menu('f', 's');
          },
          [&] { term.Char('y'); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(WeaponsTest, TypingNotYetCommittedIsNotSaved) {
  WriteSample();
  OpenOn(0);
  Script({[&] {
            SetText(kWeaponsForm, "tbXAxis", "123");
            const rt::CellPosition title = tests::TitleBarCell(kShipForm);
            term.Click(title.column, title.row);  // activates the Ship form
          },
          [&] {
            // Makes sure that the click moved the activation, as the menu keys go to the active
            // form.
            EXPECT_EQ(editor.runtime().ActiveForm(), &kShipForm);
            Menu('f', 's');
          },
          [&] { term.Char('y'); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(WeaponsTest, PickingAnotherShipShowsItsFirstSlot) {
  WriteSample();
  OpenOn(0);
  Script({[&] {
            Button('n');
            // Typed on slot 1 of ship 0 and not committed, so picking another ship has to drop it.
            SetText(kWeaponsForm, "tbXAxis", "999");
            term.Click(kListColumn, kListRow + 2);  // ship 2, beside the Weapons form
          },
          [&] {
            EXPECT_EQ(editor.data().current_ship, 2);
            const auto shown = editor.runtime().ShownForms();
            EXPECT_NE(std::find(shown.begin(), shown.end(), &kWeaponsForm), shown.end())
                << "the form stays shown, behind the Ship form";
            EXPECT_EQ(Label(), " 0");
            EXPECT_EQ(Text(kWeaponsForm, "tbXAxis"), rt::NumberToText(Slot(2, 0).XAxis));
            term.Key(rt::Key::F6);  // back to the Weapons form
            // Commits slot 0 of ship 2, so a 999 left over in the box would be caught on its way
            // to the wrong ship.
            Button('n');
          },
          [&] {
            EXPECT_EQ(Label(), " 1");
            EXPECT_NE(Slot(0, 1).XAxis, 999) << "the typing was dropped";
            // The form's slots end at index kSlots - 1, so the record's slot at kSlots has to stay
            // blank for all ships.
            for (int ship = 0; ship < fo::kShipRoom; ++ship)
              EXPECT_EQ(Slot(ship, fo::kSlots), ship::WeaponSlot{}) << "the ninth slot";
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(WeaponsTest, TabVisitsTheWeaponsFormInItsOrder) {
  // Starts with the box after tbXAxis, which has the focus on opening, and ends with tbXAxis to
  // show that Tab wraps around.
  const char* const order[] = {"tbYAxis", "tbZAxis", "tbProjCount", "cbPrev",
                               "cbNext",  "cbDone",  "tbXAxis"};
  WriteSample();
  OpenOn(0);
  for (const char* name : order) {
    term.AtIdle([&] { term.Key(rt::Key::Tab); });
    // The name is copied because the loop variable is gone by the time Run() calls the closure.
    term.AtIdle([&, name] { EXPECT_EQ(Focused(), name); });
  }
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
