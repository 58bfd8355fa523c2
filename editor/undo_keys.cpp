#include "editor/undo_keys.h"

#include <optional>
#include <string>
#include <utility>

#include "editor/backup_table.h"
#include "editor/box_types.h"
#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "ship/format/flight_ovl.h"

namespace editor {
namespace {

namespace fo = ship::flight_ovl;

constexpr std::string_view kBackupValueTitle = "Backup Value...";

// The focused box of the form in front, where it is one of a field.
struct FocusedBox {
  const rt::FormDesign* form;
  int place;
};

// The text the box shows of its field in the table, for the current ship and slot.
std::optional<std::string> TextOf(const EditorData& data, const FocusedBox& box,
                                  const ship::ShipTable& table) {
  if (box.form == &kShipForm) return ShipBoxText(box.place, table.records[data.current_ship]);
  return SlotBoxText(box.place, table.slots[data.current_ship][data.current_slot]);
}

std::optional<FocusedBox> Focused(rt::Runtime& runtime) {
  const rt::FormDesign* form = runtime.ActiveForm();
  if (form != &kShipForm && form != &kWeaponsForm) return std::nullopt;
  const FocusedBox box{form, runtime.FocusedPlace(*form)};
  if (!TextOf(Data(runtime), box, Data(runtime).ship.table)) return std::nullopt;
  return box;
}

std::string BoxText(rt::Runtime& runtime, const FocusedBox& box) {
  return runtime.GetProperty(*box.form, box.place, rt::TextProperty::Text);
}

void PutText(rt::Runtime& runtime, const FocusedBox& box, const std::string& text, bool selected) {
  runtime.SetProperty(*box.form, box.place, rt::TextProperty::Text, text);
  const int length = static_cast<int>(text.size());
  runtime.SetProperty(*box.form, box.place, rt::NumberProperty::SelStart, selected ? 0 : length);
  if (selected) runtime.SetProperty(*box.form, box.place, rt::NumberProperty::SelLength, length);
}

// The typing of the box in front, while there is one to take back (undo) or to put back (redo).
Typing* TypingIn(rt::Runtime& runtime, const std::optional<FocusedBox>& box) {
  Typing& typing = Data(runtime).typing;
  if (!box || typing.form != box->form || typing.place != box->place) return nullptr;
  return &typing;
}

bool UndoTyping(rt::Runtime& runtime) {
  const std::optional<FocusedBox> box = Focused(runtime);
  Typing* typing = TypingIn(runtime, box);
  if (typing == nullptr) return false;
  std::string typed = BoxText(runtime, *box);
  if (typed == typing->text) return false;
  PutText(runtime, *box, typing->text, true);
  typing->undone = std::move(typed);
  return true;
}

bool RedoTyping(rt::Runtime& runtime) {
  const std::optional<FocusedBox> box = Focused(runtime);
  Typing* typing = TypingIn(runtime, box);
  if (typing == nullptr || !typing->undone || BoxText(runtime, *box) != typing->text) return false;
  PutText(runtime, *box, *typing->undone, false);
  typing->undone.reset();
  return true;
}

// What the boxes of both forms hold, edited, becomes a change of its own, the last one.
void CommitBoxes(rt::Runtime& runtime) {
  CommitShip(runtime);
  CommitShownSlot(runtime);
  TakeChange(runtime);
}

bool ShipDiffers(const ship::ShipTable& a, const ship::ShipTable& b, int ship) {
  return a.records[ship] != b.records[ship] || a.slots[ship] != b.slots[ship];
}

// The ship to show after a step: the one shown, if the step changed it, else the first it did.
int ChangedShip(const ship::ShipTable& before, const ship::ShipTable& after, int shown) {
  if (ShipDiffers(before, after, shown)) return shown;
  for (int ship = 0; ship < fo::kShips; ++ship)
    if (ShipDiffers(before, after, ship)) return ship;
  return shown;
}

// And the slot: the first of that ship's that the step changed, else the one shown.
int ChangedSlot(const ship::ShipTable& before, const ship::ShipTable& after, int ship, int shown) {
  for (int slot = 0; slot < fo::kSlots; ++slot)
    if (before.slots[ship][slot] != after.slots[ship][slot]) return slot;
  return shown;
}

// Puts the table in and shows what the step changed.
void ShowTable(rt::Runtime& runtime, ship::ShipTable table) {
  EditorData& data = Data(runtime);
  const ship::ShipTable before = std::exchange(data.ship.table, std::move(table));
  const int ship = ChangedShip(before, data.ship.table, data.current_ship);
  ShowShip(runtime, ship);
  ShowSlot(runtime, ChangedSlot(before, data.ship.table, ship, data.current_slot));
}

void Undo(rt::Runtime& runtime) {
  if (UndoTyping(runtime)) return;
  CommitBoxes(runtime);
  if (std::optional<ship::ShipTable> table = Data(runtime).history.Undo())
    ShowTable(runtime, std::move(*table));
}

void Redo(rt::Runtime& runtime) {
  if (RedoTyping(runtime)) return;
  // An edit in a box since the undo is a change: there is nothing left to redo.
  CommitBoxes(runtime);
  if (std::optional<ship::ShipTable> table = Data(runtime).history.Redo())
    ShowTable(runtime, std::move(*table));
}

void PutBackupValue(rt::Runtime& runtime) {
  const std::optional<FocusedBox> box = Focused(runtime);
  if (!box) return;
  const EditorData& data = Data(runtime);
  const BackupTable backup = ReadBackupTable(data);
  if (!backup.table) {
    runtime.MessageBox("No backup value to put in: " + backup.why_none + ".", kNoticeBox,
                       kBackupValueTitle);
    return;
  }
  PutText(runtime, *box, *TextOf(data, *box, *backup.table), false);
}

struct UndoKey {
  rt::KeyEvent key;
  rt::Procedure procedure;
};
constexpr UndoKey kUndoKeys[] = {
    {kUndoKey, &Undo},
    {kUndoAltKey, &Undo},
    {kRedoKey, &Redo},
    {kBackupValueKey, &PutBackupValue},
};

}  // namespace

void BindUndoKeys(rt::Runtime& runtime) {
  for (const rt::FormDesign* form : {&kShipForm, &kWeaponsForm})
    for (const UndoKey& bound : kUndoKeys)
      runtime.SetKeyProcedure(*form, bound.key, bound.procedure);
}

void StartHistory(rt::Runtime& runtime) {
  Data(runtime).history.Start(Data(runtime).ship.table);
}

void TakeChange(rt::Runtime& runtime) {
  Data(runtime).history.Take(Data(runtime).ship.table);
}

}  // namespace editor
