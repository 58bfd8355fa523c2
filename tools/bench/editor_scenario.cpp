#include "editor_scenario.h"

#include "runtime/base/values.h"
#include "ship/format/flight_ovl.h"
#include "tests/harness/key_bytes.h"
#include "tools/sample_overlay.h"

namespace bench {
namespace {

using harness::AltBytes;
using harness::CtrlBytes;
using harness::KeyBytes;
using rt::Key;

// Both the generated file and the marker texts awaited on the screen come from this release, so
// they agree.
constexpr ship::Release kRelease = ship::Release::V1_0;

// What the boxes show of ship 1 once the list has moved to it.
std::string LongNameOfShip1() {
  std::string name = rt::ReadFixedText(tools::SampleTable(tools::kDefaultSeed).records[1].LongName);
  // Drops the padding: "Arrow   " has its last non-space at 4 and is cut from 5. For an all-blank
  // name npos + 1 wraps to 0, leaving an empty text.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

Scenario EditorScenario(const std::string& editor, const tests::ScratchFolder& folder) {
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(kRelease, tools::kDefaultSeed));
  const ship::flight_ovl::Marker& marker = ship::flight_ovl::MarkerOf(kRelease);
  const std::string found(marker.found_text);
  // Budgets are in bytes and inclusive: a median of 12 meets this one, 13 misses it. A step left
  // at 0 gets no target.
  constexpr int kTypedBudget = 12;
  constexpr int kTabBudget = 48;
  constexpr int kListMoveBudget = 300;
  // Steps without a name still run, to set up the next one, but get no row in the report. No step
  // picks Save Changes, so repeated runs can share the one file.
  return {
      .spawn = {.argv = {editor}, .working_directory = folder.path()},
      .ready = {found, std::string(marker.edition_text), "OK"},
      .steps =
          {
              {.name = "Version box goes, Ship form appears",
               .keys = KeyBytes(Key::Enter),
               .shows = "Tolvek Ship Editor",
               .hides = found},
              {.name = "List move to another ship (commit, eight boxes shown)",
               .keys = KeyBytes(Key::Down),
               .shows = LongNameOfShip1(),
               .byte_budget = kListMoveBudget},
              {.name = "Tab from the list to a text box",
               .keys = KeyBytes(Key::Tab),
               .byte_budget = kTabBudget},
              {.keys = KeyBytes(Key::End)},
              {.name = "Character typed at the end of a text",
               .keys = "x",
               .byte_budget = kTypedBudget},
              {.name = "Tab between text boxes",
               .keys = KeyBytes(Key::Tab),
               .byte_budget = kTabBudget},
              {.name = "Weapons form opens", .keys = AltBytes('w'), .shows = "Weapon Rack"},
              {.keys = AltBytes('d'), .hides = "Weapon Rack"},
              {.name = "File menu opens", .keys = AltBytes('f'), .shows = "Save Changes"},
              {.name = "File menu closes (Esc)",
               .keys = KeyBytes(Key::Esc),
               .hides = "Save Changes"},
              {.name = "Message box appears (About)",
               .keys = AltBytes('a'),
               .shows = "Send comments to:"},
              {.name = "Message box goes",
               .keys = KeyBytes(Key::Enter),
               .hides = "Send comments to:"},
              {.name = "Ctrl+L: the whole screen again", .keys = CtrlBytes('l'), .repaints = true},
          },
  };
}

Scenario PeerScenario() {
  const std::string text = "Tolvek bench peer";
  return {.spawn = {.argv = {"dialog", "--msgbox", text, "7", "40"}}, .ready = {text, "OK"}};
}

Scenario FloorScenario(const std::string& floor) {
  // Must match the text one_write_frame.cpp writes, both spaces included.
  return {.spawn = {.argv = {floor}}, .ready = {"Tolvek bench floor  OK"}};
}

}  // namespace bench
