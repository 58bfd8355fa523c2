// A box that gets the focus by the keyboard or by a procedure selects its whole text, wherever a
// click left its caret before, so that typing replaces the value: on both forms.
#include <functional>
#include <string>
#include <string_view>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

struct Way {
  std::string_view name;
  std::function<void(rt::MemoryTerminal&)> away_and_back;
};

class FocusSelectionTest : public EditorTest {};

void Tab(rt::MemoryTerminal& term, int times, unsigned mods = rt::kNoMods) {
  for (int i = 0; i < times; ++i) term.Key(rt::Key::Tab, mods);
}

// The Ship form: the Tab ring holds ten controls.
const Way kShipWays[] = {
    {"Shift+Tab, Tab",
     [](rt::MemoryTerminal& term) {
       Tab(term, 1, rt::kShift);
       Tab(term, 1);
     }},
    {"Tab round the ring", [](rt::MemoryTerminal& term) { Tab(term, 10); }},
    {"Alt+W and Alt+D, the Weapons form opened and closed by access keys, then Shift+Tab back",
     [](rt::MemoryTerminal& term) {
       term.Char('w', rt::kAlt);
       term.Char('d', rt::kAlt);
       Tab(term, 4, rt::kShift);  // from the Weapons button
     }},
    {"a ship picked in the list, then Tab back",
     [](rt::MemoryTerminal& term) {
       Tab(term, 5);  // Hull, Speed, FShld, RShld, Weapons: the list
       term.Key(rt::Key::Down);
       term.Key(rt::Key::Up);
       Tab(term, 5);
     }},
};

TEST_F(FocusSelectionTest, ShipBoxesSelectTheirWholeText) {
  for (const Way& way : kShipWays) {
    SCOPED_TRACE(way.name);
    WriteSample();
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    rt::MemoryTerminal& t = run.terminal;
    const rt::CellPosition hull = tests::TextCell(kShipForm, "tbHull");
    t.AtIdle([&] { t.Key(rt::Key::Enter); });
    t.AtIdle([&] { t.Click(hull.column + 2, hull.row); });
    t.AtIdle([&] { way.away_and_back(t); });
    t.AtIdle([&] { t.Type("500"); });
    t.AtIdle([&] {
      EXPECT_EQ(run.editor.runtime().GetPropertyByName(kShipForm, "tbHull", rt::TextProperty::Text),
                "500");
      run.editor.runtime().EndProgram();
    });
    EXPECT_EQ(run.editor.Run(), 0);
  }
}

// A name, where the old selection from the caret on left the start of the name in place.
TEST_F(FocusSelectionTest, NameBoxesSelectTheirWholeText) {
  WriteSample();
  const rt::CellPosition name = tests::TextCell(kShipForm, "tbShortName");
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Click(name.column + 1, name.row); },
          [&] {
            term.Key(rt::Key::Tab, rt::kShift);
            term.Key(rt::Key::Tab);
            term.Type("ABC");
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "ABC");
            editor.runtime().EndProgram();
          }});
  EXPECT_EQ(Run(), 0);
}

// A click still puts the caret where it lands, selecting nothing.
TEST_F(FocusSelectionTest, AClickPlacesTheCaret) {
  WriteSample();
  const rt::CellPosition hull = tests::TextCell(kShipForm, "tbHull");
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Click(hull.column + 2, hull.row); },
          [&] { term.Type("5"); },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), " 8588");
            editor.runtime().EndProgram();
          }});
  EXPECT_EQ(Run(), 0);
}

// The Weapons form: the Tab ring holds its four boxes and three buttons.
TEST_F(FocusSelectionTest, WeaponBoxesSelectTheirWholeText) {
  const Way ways[] = {{"Shift+Tab, Tab",
                       [](rt::MemoryTerminal& term) {
                         Tab(term, 1, rt::kShift);
                         Tab(term, 1);
                       }},
                      {"Tab round the ring", [](rt::MemoryTerminal& term) { Tab(term, 7); }},
                      {"F6 to the Ship form and back", [](rt::MemoryTerminal& term) {
                         term.Key(rt::Key::F6);
                         term.Key(rt::Key::F6);
                       }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    WriteSample();
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    rt::MemoryTerminal& t = run.terminal;
    const rt::CellPosition y_axis = tests::TextCell(kWeaponsForm, "tbYAxis");
    t.AtIdle([&] { t.Key(rt::Key::Enter); });
    t.AtIdle([&] { t.Char('w', rt::kAlt); });
    t.AtIdle([&] { t.Click(y_axis.column + 2, y_axis.row); });
    t.AtIdle([&] { way.away_and_back(t); });
    t.AtIdle([&] { t.Type("7"); });
    t.AtIdle([&] {
      EXPECT_EQ(
          run.editor.runtime().GetPropertyByName(kWeaponsForm, "tbYAxis", rt::TextProperty::Text),
          "7");
      run.editor.runtime().EndProgram();
    });
    EXPECT_EQ(run.editor.Run(), 0);
  }
}

}  // namespace
}  // namespace editor::testing
