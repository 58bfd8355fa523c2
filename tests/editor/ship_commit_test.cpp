/*
 * Drives the Ship form through scripted keys and clicks to pin down when a box's text reaches the
 * ship record and in what shape. Each test writes a sample file, queues its steps and only then
 * calls Run, which plays them in order; a key and the check of its effect sit in separate steps so
 * that the editor handles the key first. Results are read from the box, from the record in memory
 * and, where saving matters, from the bytes on disk.
 */
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

using ship::ShipField;

// The ship list's first row on the screen.
const rt::CellPosition kListItem0 = tests::TextCell(kShipForm, "lbShips");
const int kListColumn = kListItem0.column;
const int kListRow = kListItem0.row;

// The box and the record are expected separately because they can differ after a commit: "1.5"
// stays in the box while the record holds 2.
struct CommitCase {
  const char* box;
  std::string typed;
  std::string box_after;  // what the commit leaves in the box
  std::string stored;     // the field afterwards: a text, or a number as NumberToText shows it
};

std::string Stored(const ship::ShipRecord& record, ShipField field) {
  return ship::VisitField(record, field, [](const auto& member) -> std::string {
    // Numbers are the std::int16_t members, and every other member is read as fixed text with its
    // padding, so a stored "A" comes back as "A  ".
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>)
      return rt::NumberToText(member);
    else
      return rt::ReadFixedText(member);
  });
}

ShipField FieldOf(std::string_view box) {
  const std::pair<std::string_view, ShipField> boxes[] = {
      {"tbShortName", ShipField::ShortName},
      {"tbLongName", ShipField::LongName},
      {"tbEnginePower", ShipField::EnginePower},
      {"tbFwdShield", ShipField::FwdShield},
      {"tbRearShield", ShipField::RearShield},
      {"tbHull", ShipField::Hull},
      {"tbSpeed", ShipField::Speed},
      {"tbCPFileName", ShipField::CPFileName},
  };
  for (const auto& [name, field] : boxes)
    if (name == box) return field;
  // ADD_FAILURE does not stop the test, so a field must still be returned after a name that
  // matches no box.
  ADD_FAILURE() << "no box " << box;
  return ShipField::ShortName;
}

// Each case types into a box of ship 0 and commits it by Save Changes answered No, which
// leaves the box as the commit made it.
TEST_F(EditorTest, CommitCutsTextsAndKeepsNumbersInRange) {
  const std::string k24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
  // A number above 0 and up to 32000 keeps its typed text; zero, negatives, an empty box, words
  // and larger numbers turn into 32000. The range is judged before rounding, so 0.4 passes and is
  // stored as 0. Halves round to the even neighbour: 1.5 and 2.5 both give 2.
  const CommitCase cases[] = {
      {"tbShortName", "ABCD", "ABC", "ABC"},
      {"tbShortName", "A", "A", "A  "},
      {"tbShortName", "", "", "   "},
      {"tbLongName", k24, k24, k24},
      {"tbLongName", k24 + "Y", k24, k24},
      {"tbCPFileName", "ABCDEFG", "ABCDE", "ABCDE"},
      {"tbHull", "0", "32000", " 32000"},
      {"tbHull", "-5", "32000", " 32000"},
      {"tbSpeed", "", "32000", " 32000"},
      {"tbSpeed", "fast", "32000", " 32000"},
      {"tbFwdShield", "40000", "32000", " 32000"},
      {"tbFwdShield", "31999", "31999", " 31999"},
      {"tbRearShield", "32000", "32000", " 32000"},
      {"tbRearShield", " 12", " 12", " 12"},
      {"tbEnginePower", "0.4", "0.4", " 0"},
      {"tbEnginePower", "31999.5", "31999.5", " 32000"},
      {"tbEnginePower", "31999.7", "31999.7", " 32000"},
      {"tbHull", "1.5", "1.5", " 2"},
      {"tbHull", "2.5", "2.5", " 2"},
      {"tbHull", "&H10", "&H10", " 16"},
      {"tbHull", "32 000", "32000", " 32000"},
  };
  WriteSample();
  term.AtIdle([&] { term.Key(rt::Key::Enter); });
  for (const CommitCase& c : cases) {
    term.AtIdle([&] {
      SetText(kShipForm, c.box, c.typed);
      Menu('f', 's');
    });
    term.AtIdle([&] {
      EXPECT_TRUE(Shows("About to save changes!"));
      term.Char('n');
    });
    term.AtIdle([&] {
      // The trace is set inside the step because the checks run during Run, after the loop that
      // queued them has ended.
      SCOPED_TRACE(std::string(c.box) + " typed as \"" + c.typed + "\"");
      EXPECT_EQ(Text(kShipForm, c.box), c.box_after);
      EXPECT_EQ(Stored(Record(0), FieldOf(c.box)), c.stored);
    });
  }
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "") << "No writes nothing";
}

TEST_F(EditorTest, PickingAShipCommitsTheOneLeftAndShowsTheNewOne) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            term.Key(rt::Key::Tab);  // tbShortName, its text selected
            term.Type("ABCD");
            term.Click(kListColumn, kListRow + 1);
          },
          [&] {
            EXPECT_EQ(rt::ReadFixedText(Record(0).ShortName), "ABC");
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "MAR");
            EXPECT_EQ(editor.data().current_ship, 1);
            term.Click(kListColumn, kListRow);
          },
          [&] { EXPECT_EQ(Text(kShipForm, "tbShortName"), "ABC"); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// A commit alone would leave "007" in the box, as it leaves " 12"; showing the ship again rewrites
// it from the record as " 7", and "Z" gains its padding.
TEST_F(EditorTest, DoubleClickOnTheShownShipCommitsAndShowsItAgain) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "007");
            SetText(kShipForm, "tbShortName", "Z");
            term.DoubleClick(kListColumn, kListRow);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), " 7");
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "Z  ");
            EXPECT_EQ(Record(0).Hull, 7);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Values nobody typed are never changed, even those the range rule would replace.
TEST_F(EditorTest, VisitsAndSavesWithoutEditsKeepEveryByte) {
  WriteSample(ship::Release::V1_1);
  PutValue(0, ShipField::Hull, 0);
  PutValue(0, ShipField::Speed, 32767);
  PutValue(1, ShipField::RearShield, -7);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), " 0");
            // Sixteen steps down go from ship 0 to ship 16 and sixteen up return, so the ships
            // holding out-of-range values are both shown and left before the save.
            for (int i = 0; i < 16; ++i) term.Key(rt::Key::Down);
            for (int i = 0; i < 16; ++i) term.Key(rt::Key::Up);
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbSpeed"), " 32767");
            Menu('f', 's');
          },
          [&] { term.Char('y'); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(EditorTest, TextBoxesSelectTheirTextOnFocus) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            // Focus starts in the ship list, so the fourth Tab lands here. The box must then hold
            // "9" alone, which shows that typing replaced the old number.
            for (int i = 0; i < 4; ++i) term.Key(rt::Key::Tab);  // tbEnginePower
            term.Type("9");
          },
          [&] { EXPECT_EQ(Text(kShipForm, "tbEnginePower"), "9"); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, TabVisitsTheShipFormInItsOrder) {
  const std::vector<std::string> order = {
      "tbShortName", "tbCPFileName", "tbLongName",   "tbEnginePower", "tbHull",
      "tbSpeed",     "tbFwdShield",  "tbRearShield", "cbWeapons",     "lbShips",
  };
  WriteSample();
  term.AtIdle([&] { term.Key(rt::Key::Enter); });
  // The list ends with lbShips, where focus began, so ten Tabs make a full round and Shift+Tab
  // then steps back to cbWeapons.
  for (const std::string& name : order) {
    term.AtIdle([&] { term.Key(rt::Key::Tab); });
    term.AtIdle([&, name] { EXPECT_EQ(Focused(), name); });
  }
  term.AtIdle([&] { term.Key(rt::Key::Tab, rt::kShift); });
  term.AtIdle([&] { EXPECT_EQ(Focused(), "cbWeapons"); });
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
