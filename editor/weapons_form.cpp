/*
 * Shows one weapon slot of the current ship in four text boxes and writes edited boxes back into
 * the ship table. shown_slot_texts holds the text last put into or committed from each box, and a
 * box counts as edited while its text differs from that. Moving to another slot therefore needs a
 * fixed order: commit while current_slot still names the old slot, change current_slot, then
 * display. The button handlers end by handing the table to TakeChange, which puts what they
 * committed into the undo history.
 */
#include "editor/weapons_form.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/commit_rules.h"
#include "editor/design_rows.h"
#include "editor/editor_data.h"
#include "editor/undo_keys.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "ship/format/ship_table.h"

namespace editor {
namespace {

using enum rt::Kind;
using rt::TextProperty;
using ship::SlotField;

// clang-format off
constexpr rt::ControlDesign kWeaponsControls[] = {
    //      name            kind           caption             left top width height tab fg
    Control("cbNext",       CommandButton, "&Next",              12, 10,   10,     3,  5, kButtonFg),
    Control("cbPrev",       CommandButton, "&Prev",               2, 10,   10,     3,  4, kButtonFg),
    Control("Label1",       Label,         " Weapon Rack",        9,  1,   13,     1,  7, kRed),
    Control("lblWeaponNum", Label,         "",                   22,  1,    4,     1,  8, kYellow),
    Control("Label2",       Label,         " X Axis",             4,  3,    8,     1,  9, kBlue),
    Control("Label3",       Label,         " Y Axis",            14,  3,    8,     1, 10, kBlue),
    Control("Label4",       Label,         " Z Axis",            24,  3,    8,     1, 11, kBlue),
    Control("tbXAxis",      TextBox,       "",                    4,  4,    9,     3,  0, kBlack),
    Control("tbYAxis",      TextBox,       "",                   14,  4,    9,     3,  1, kBlack),
    Control("tbZAxis",      TextBox,       "",                   24,  4,    9,     3,  2, kBlack),
    Control("Label5",       Label,         " Projectile Count",   4,  8,   18,     1, 12, kGreen),
    Control("tbProjCount",  TextBox,       "",                   23,  7,    9,     3,  3, kBlack),
    Control("cbDone",       CommandButton, "&Done",              24, 10,   10,     3,  6, kButtonFg),
};
// clang-format on

constexpr int Place(std::string_view name) {
  return rt::PlaceOf(kWeaponsControls, name);
}

constexpr int kSlotNumberLabel = Place("lblWeaponNum");

// The boxes of the shown slot, in the order of commit and display, with the field each shows.
struct SlotBox {
  int place;
  SlotField field;
};
// A box's index here is also its index in shown_slot_texts.
constexpr SlotBox kSlotBoxes[kSlotBoxCount] = {
    {Place("tbXAxis"), SlotField::XAxis},
    {Place("tbYAxis"), SlotField::YAxis},
    {Place("tbZAxis"), SlotField::ZAxis},
    {Place("tbProjCount"), SlotField::ProjCount},
};

constexpr int kFirstSlot = 0;
constexpr int kLastSlot = ship::flight_ovl::kSlots - 1;

// Refers into the table itself, picked by the indices at the time of the call, so it must be
// fetched anew once current_ship or current_slot changes.
ship::WeaponSlot& ShownSlot(EditorData& data) {
  return data.ship.table.slots[data.current_ship][data.current_slot];
}

std::string BoxText(rt::Runtime& runtime, int place) {
  return runtime.GetProperty(kWeaponsForm, place, TextProperty::Text);
}

// Stores into the slot the boxes whose text differs from what the program last put there.
void CommitEditedBoxes(rt::Runtime& runtime, ship::WeaponSlot& slot) {
  // The shown texts are only read here: CommittedSlot can run this on a copy and the boxes still
  // count as edited afterwards. CommitShownSlot updates them itself.
  const EditorData& data = Data(runtime);
  for (int i = 0; i < kSlotBoxCount; ++i) {
    const SlotBox& box = kSlotBoxes[i];
    const std::string text = BoxText(runtime, box.place);
    // Text is compared, not numbers: if 12 was put in and the box now holds 012, it is committed.
    if (text == data.shown_slot_texts[i]) continue;
    ship::SlotValue(slot, box.field) = CommitSlotValue(text, box.field == SlotField::ProjCount);
  }
}

void DisplaySlot(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  runtime.SetProperty(kWeaponsForm, kSlotNumberLabel, TextProperty::Caption,
                      rt::NumberToText(data.current_slot));
  const ship::WeaponSlot& slot = ShownSlot(data);
  for (int i = 0; i < kSlotBoxCount; ++i) {
    // The recorded text and the box get the same string, so a box nobody types in compares equal
    // at the next commit.
    data.shown_slot_texts[i] = rt::NumberToText(ship::SlotValue(slot, kSlotBoxes[i].field));
    runtime.SetProperty(kWeaponsForm, kSlotBoxes[i].place, TextProperty::Text,
                        data.shown_slot_texts[i]);
  }
  // Otherwise the typing state could still hold the previous slot's text, which UndoTyping would
  // put into the new slot's box.
  RestartTyping(runtime, kWeaponsForm);
}

// Next (+1) and Prev (-1): commits the shown slot and shows its neighbour, stopping at the ends.
void StepSlot(rt::Runtime& runtime, int step) {
  // Must come before the index moves, or the boxes would be written into the neighbouring slot.
  CommitShownSlot(runtime);
  int& slot = Data(runtime).current_slot;
  // Prev on slot 0 clamps -1 to 0, so the same slot is displayed again, now with its values as
  // stored.
  slot = std::clamp(slot + step, kFirstSlot, kLastSlot);
  DisplaySlot(runtime);
  // The history ignores a table equal to the last one taken, so stepping through unedited slots
  // adds nothing to undo.
  TakeChange(runtime);
}

void CbNextClick(rt::Runtime& runtime) {
  StepSlot(runtime, +1);
}

void CbPrevClick(rt::Runtime& runtime) {
  StepSlot(runtime, -1);
}

void CbDoneClick(rt::Runtime& runtime) {
  CommitShownSlot(runtime);
  runtime.HideForm(kWeaponsForm);
  TakeChange(runtime);
}

// Nothing to fill at load: the boxes and the slot number are filled each time the form opens.
void WeaponsLoad(rt::Runtime&) {}

// The place is a template argument because a handler receives only the runtime; each box gets its
// own instance.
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

// The header's extern declaration gives this constant external linkage, so it has one address
// everywhere; undo_keys.cpp tells the forms apart by that address.
constexpr rt::FormDesign kWeaponsForm = {
    .form = {.name = "Weapons",
             .module = "WEAPONS",
             .caption = "Weapons Info",
             .outer = {22, 5, 38, 15},
             .control_box = false,
             .fg = kBlack,
             .bg = kBackground,
             .initially_visible = false},
    .controls = kWeaponsControls,
    .bindings = kWeaponsBindings,
};
static_assert(rt::ImplementsEverySwitch(kWeaponsForm));

void CommitShownSlot(rt::Runtime& runtime) {
  if (!runtime.IsLoaded(kWeaponsForm)) return;
  CommitEditedBoxes(runtime, ShownSlot(Data(runtime)));
  // The committed texts become the new baseline, so a second commit without further typing stores
  // nothing. The boxes keep the text as typed until the slot is displayed again.
  for (int i = 0; i < kSlotBoxCount; ++i)
    Data(runtime).shown_slot_texts[i] = BoxText(runtime, kSlotBoxes[i].place);
}

// Commits nothing: the boxes are overwritten, so the caller must first commit any typing worth
// keeping.
void ShowFirstSlot(rt::Runtime& runtime) {
  Data(runtime).current_slot = kFirstSlot;
  DisplaySlot(runtime);
}

void OpenWeapons(rt::Runtime& runtime) {
  // A second Weapons while the form is on screen keeps what was typed there.
  CommitShownSlot(runtime);
  // Reset only now, since the commit above needs the index of the slot the boxes belong to.
  Data(runtime).current_slot = kFirstSlot;
  runtime.ShowForm(kWeaponsForm);
  DisplaySlot(runtime);
  TakeChange(runtime);
}

void ShowSlot(rt::Runtime& runtime, int slot) {
  // Returns before current_slot is touched, so an undo or redo without the form leaves the index
  // alone.
  if (!runtime.IsLoaded(kWeaponsForm)) return;
  Data(runtime).current_slot = slot;
  DisplaySlot(runtime);
}

std::optional<std::string> SlotBoxText(int place, const ship::WeaponSlot& slot) {
  for (const SlotBox& box : kSlotBoxes)
    if (box.place == place) return rt::NumberToText(ship::SlotValue(slot, box.field));
  return std::nullopt;
}

void ShowHeldSlot(rt::Runtime& runtime, const ship::WeaponSlot& before) {
  if (!runtime.IsLoaded(kWeaponsForm)) return;
  EditorData& data = Data(runtime);
  const ship::WeaponSlot& slot = ShownSlot(data);
  for (int i = 0; i < kSlotBoxCount; ++i) {
    const SlotBox& box = kSlotBoxes[i];
    const std::int16_t value = ship::SlotValue(slot, box.field);
    // Say a count went from 3 to 5 in the table: an untouched box showing 3 now shows 5, but one
    // where the user typed 7 keeps it, and still counts as edited because its recorded text stays
    // 3.
    if (value == ship::SlotValue(before, box.field) ||
        BoxText(runtime, box.place) != data.shown_slot_texts[i])
      continue;
    // Recorded along with the box, or the new text would pass for the user's edit at the next
    // commit.
    data.shown_slot_texts[i] = rt::NumberToText(value);
    runtime.SetProperty(kWeaponsForm, box.place, TextProperty::Text, data.shown_slot_texts[i]);
    NoteShownText(data, kWeaponsForm, box.place, data.shown_slot_texts[i]);
  }
}

ship::WeaponSlot CommittedSlot(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  // A copy, so the edits land here and not in the table; with the form not loaded it is returned
  // as stored.
  ship::WeaponSlot slot = ShownSlot(data);
  if (runtime.IsLoaded(kWeaponsForm)) CommitEditedBoxes(runtime, slot);
  return slot;
}

}  // namespace editor
