#include "editor/weapons_form.h"

#include <string>
#include <string_view>

#include "editor/commit_rules.h"
#include "editor/editor_data.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "ship/ship_table.h"

namespace editor {
namespace {

using rt::Kind;
using rt::TextProperty;
using ship::SlotField;

// Places 1 to 13. Every control has background 7.
constexpr rt::ControlDesign kWeaponsControls[] = {
    {.name = "cbNext",
     .kind = Kind::CommandButton,
     .caption = "&Next",
     .rect = {12, 10, 10, 3},
     .tab_index = 5,
     .bg = 7},
    {.name = "cbPrev",
     .kind = Kind::CommandButton,
     .caption = "&Prev",
     .rect = {2, 10, 10, 3},
     .tab_index = 4,
     .bg = 7},
    {.name = "Label1",
     .kind = Kind::Label,
     .caption = " Weapon Rack",
     .rect = {9, 1, 13, 1},
     .tab_index = 7,
     .fg = 4,
     .bg = 7},
    {.name = "lblWeaponNum",
     .kind = Kind::Label,
     .rect = {22, 1, 4, 1},
     .tab_index = 8,
     .fg = 14,
     .bg = 7},
    {.name = "Label2",
     .kind = Kind::Label,
     .caption = " X Axis",
     .rect = {4, 3, 8, 1},
     .tab_index = 9,
     .fg = 1,
     .bg = 7},
    {.name = "Label3",
     .kind = Kind::Label,
     .caption = " Y Axis",
     .rect = {14, 3, 8, 1},
     .tab_index = 10,
     .fg = 1,
     .bg = 7},
    {.name = "Label4",
     .kind = Kind::Label,
     .caption = " Z Axis",
     .rect = {24, 3, 8, 1},
     .tab_index = 11,
     .fg = 1,
     .bg = 7},
    {.name = "tbXAxis",
     .kind = Kind::TextBox,
     .rect = {4, 4, 9, 3},
     .tab_index = 0,
     .fg = 0,
     .bg = 7},
    {.name = "tbYAxis",
     .kind = Kind::TextBox,
     .rect = {14, 4, 9, 3},
     .tab_index = 1,
     .fg = 0,
     .bg = 7},
    {.name = "tbZAxis",
     .kind = Kind::TextBox,
     .rect = {24, 4, 9, 3},
     .tab_index = 2,
     .fg = 0,
     .bg = 7},
    {.name = "Label5",
     .kind = Kind::Label,
     .caption = " Projectile Count",
     .rect = {4, 8, 18, 1},
     .tab_index = 12,
     .fg = 2,
     .bg = 7},
    {.name = "tbProjCount",
     .kind = Kind::TextBox,
     .rect = {23, 7, 9, 3},
     .tab_index = 3,
     .fg = 0,
     .bg = 7},
    {.name = "cbDone",
     .kind = Kind::CommandButton,
     .caption = "&Done",
     .rect = {24, 10, 10, 3},
     .tab_index = 6,
     .bg = 7},
};

constexpr int Place(std::string_view name) {
  return rt::PlaceOf(kWeaponsControls, name);
}

constexpr std::string_view kSlotNumberLabel = "lblWeaponNum";

// The boxes of the shown slot, in the order of commit and display, with the field each shows.
struct SlotBox {
  std::string_view name;
  SlotField field;
};
constexpr SlotBox kSlotBoxes[kSlotBoxCount] = {
    {"tbXAxis", SlotField::XAxis},
    {"tbYAxis", SlotField::YAxis},
    {"tbZAxis", SlotField::ZAxis},
    {"tbProjCount", SlotField::ProjCount},
};

constexpr int kFirstSlot = 0;
constexpr int kLastSlot = ship::flight_ovl::kSlots - 1;

ship::WeaponSlot& ShownSlot(EditorData& data) {
  return data.ship.table.slots[data.ship.current_ship][data.ship.current_slot];
}

// Stores the boxes the user has edited into the shown slot. A box that still holds what the
// program last put into it leaves its field as it stands, so that stepping through the slots
// never changes a value nobody typed (a stored projectile count above the cap, for one).
void CommitSlot(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  ship::WeaponSlot& slot = ShownSlot(data);
  for (int i = 0; i < kSlotBoxCount; ++i) {
    const SlotBox& box = kSlotBoxes[i];
    const std::string text = runtime.GetProperty(kWeaponsForm, Place(box.name), TextProperty::Text);
    if (text == data.shown_slot_texts[i]) continue;
    ship::SlotValue(slot, box.field) = CommitSlotValue(text, box.field == SlotField::ProjCount);
    data.shown_slot_texts[i] = text;
  }
}

void DisplaySlot(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  runtime.SetPropertyByName(kWeaponsForm, kSlotNumberLabel, TextProperty::Caption,
                            rt::NumberToText(data.ship.current_slot));
  const ship::WeaponSlot& slot = ShownSlot(data);
  for (int i = 0; i < kSlotBoxCount; ++i) {
    data.shown_slot_texts[i] = rt::NumberToText(ship::SlotValue(slot, kSlotBoxes[i].field));
    runtime.SetPropertyByName(kWeaponsForm, kSlotBoxes[i].name, TextProperty::Text,
                              data.shown_slot_texts[i]);
  }
}

void CbNextClick(rt::Runtime& runtime) {
  CommitSlot(runtime);
  int& slot = Data(runtime).ship.current_slot;
  slot = slot >= kLastSlot ? kLastSlot : slot + 1;
  DisplaySlot(runtime);
}

void CbPrevClick(rt::Runtime& runtime) {
  CommitSlot(runtime);
  int& slot = Data(runtime).ship.current_slot;
  slot = slot <= kFirstSlot ? kFirstSlot : slot - 1;
  DisplaySlot(runtime);
}

void CbDoneClick(rt::Runtime& runtime) {
  CommitSlot(runtime);
  runtime.HideForm(kWeaponsForm);
}

// Nothing to fill at load: the boxes and the slot number are filled each time the form opens.
void WeaponsLoad(rt::Runtime&) {}

template <int place>
constexpr rt::EventBinding FocusBinding() {
  return {place, rt::Event::GotFocus, &SelectTextOnFocus<kWeaponsForm, place>};
}

constexpr rt::EventBinding kWeaponsBindings[] = {
    {Place("cbPrev"), rt::Event::Click, &CbPrevClick},
    {Place("cbNext"), rt::Event::Click, &CbNextClick},
    {Place("cbDone"), rt::Event::Click, &CbDoneClick},
    FocusBinding<Place("tbXAxis")>(),
    FocusBinding<Place("tbYAxis")>(),
    FocusBinding<Place("tbZAxis")>(),
    FocusBinding<Place("tbProjCount")>(),
    {0, rt::Event::Load, &WeaponsLoad},
};

}  // namespace

constexpr rt::FormDesign kWeaponsForm = {
    .form = {.name = "Weapons",
             .module = "WEAPONS",
             .caption = "Weapons Info",
             .outer = {22, 5, 38, 15},
             .control_box = false,
             .fg = 0,
             .bg = 7,
             .initially_visible = false},
    .controls = kWeaponsControls,
    .bindings = kWeaponsBindings,
};
static_assert(rt::ImplementsEverySwitch(kWeaponsForm));

void ShowFirstSlot(rt::Runtime& runtime) {
  Data(runtime).ship.current_slot = kFirstSlot;
  DisplaySlot(runtime);
}

void OpenWeapons(rt::Runtime& runtime) {
  Data(runtime).ship.current_slot = kFirstSlot;
  runtime.ShowForm(kWeaponsForm);
  DisplaySlot(runtime);
}

}  // namespace editor
