/*
 * Brings another program's changes and the user's edits together. AskMerge compares both tables
 * with their common base, asks or tells the user as the case needs, and returns the table to use
 * without storing it. The caller passes that table to HoldTable, after its write in a save, which
 * makes it the editor's own and refreshes both forms.
 */
#include "editor/file_merge.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/box_types.h"
#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "ship/format/table_merge.h"

namespace editor {
namespace {

// The fields a box names one by one; the rest it counts. The boxes fit the rows of the forms.
constexpr std::size_t kFieldsListed = 3;
// Where both changed, the box asks which side wins; Cancel, its default, does nothing.
constexpr int kConflictBox = rt::kMbYesNoCancel + rt::kMbDefaultButton3;

std::string Fields(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

// The first few fields, a line each, then how many more.
template <class Line>
std::string Listed(const std::vector<ship::MergedField>& fields, Line&& line) {
  std::string text;
  // Each line begins with its own break, so the list can follow a sentence directly. Five fields
  // give three lines and "and 2 more".
  for (std::size_t i = 0; i < std::min(fields.size(), kFieldsListed); ++i)
    text += "\r  " + ship::FieldLabel(fields[i].at) + ": " + line(fields[i]);
  if (fields.size() > kFieldsListed)
    text += "\r  and " + std::to_string(fields.size() - kFieldsListed) + " more";
  return text;
}

std::string TheirChange(const ship::MergedField& field) {
  return ship::FieldValueText(field.at, field.base) + " -> " +
         ship::FieldValueText(field.at, field.theirs);
}
std::string BothChanged(const ship::MergedField& field) {
  return "on disk " + ship::FieldValueText(field.at, field.theirs) + ", yours " +
         ship::FieldValueText(field.at, field.yours);
}

std::string ChangedBy(const std::string& path) {
  return path + " was changed by another program\rsince it was loaded or saved";
}

// Which side wins where both changed; nothing for Cancel.
std::optional<bool> AskTheirsInConflicts(rt::Runtime& runtime, const ship::TableMerge& merge,
                                         MergeFor use) {
  const std::string& path = Data(runtime).overlay_path;
  std::string message = ChangedBy(path) + ", and " + Fields(merge.conflicts.size()) +
                        " changed there and here:" + Listed(merge.conflicts, BothChanged) + "\r";
  message += use == MergeFor::Save
                 ? "Yes saves yours in these, No the file's; both keep the file's\r"
                   "other changes and save your others. Cancel saves nothing."
                 : "Yes keeps yours in these, No takes the file's; both take the\r"
                   "file's other changes. Cancel takes nothing.";
  const int answer =
      runtime.MessageBox(message, kConflictBox, use == MergeFor::Save ? kSaveTitle : kReloadTitle);
  // The buttons are worded from the user's side and the result from the file's: Yes keeps yours,
  // so it is false.
  if (answer == rt::kAnswerYes) return false;
  if (answer == rt::kAnswerNo) return true;
  return std::nullopt;
}

}  // namespace

std::optional<ship::ShipTable> AskMerge(rt::Runtime& runtime, const ship::ShipTable& base,
                                        const ship::ShipTable& theirs, const ship::ShipTable& yours,
                                        MergeFor use) {
  const ship::TableMerge merge = ship::MergeTables(base, theirs, yours);
  // The file holds what it held, its changes undone since: nothing to ask.
  if (merge.their_changes.empty()) return yours;
  // One answer settles all conflicts. A save asks no second question here, as the box has already
  // said what Yes and No write.
  if (!merge.conflicts.empty()) {
    const std::optional<bool> theirs_first = AskTheirsInConflicts(runtime, merge, use);
    if (!theirs_first) return std::nullopt;
    return *theirs_first ? merge.theirs_in_conflicts : merge.yours_in_conflicts;
  }
  const std::string changes = ChangedBy(Data(runtime).overlay_path) + ": " +
                              Fields(merge.their_changes.size()) +
                              Listed(merge.their_changes, TheirChange);
  if (use == MergeFor::Reload) {
    runtime.MessageBox(changes + "\rThe editor holds them now; your edits not saved stay.",
                       kNoticeBox, kReloadTitle);
    // No field is in conflict here, so the table holds the file's changes and the user's side by
    // side.
    return merge.yours_in_conflicts;
  }
  const int answer = runtime.MessageBox(
      changes + "\rSaving keeps them and writes your changes. Save?", kConfirmBox, kSaveTitle);
  // Any answer but Yes gives no table, and the save stops before it writes.
  if (answer != rt::kAnswerYes) return std::nullopt;
  return merge.yours_in_conflicts;
}

// What counts as unsaved afterwards is the difference between the two tables. After a save both
// are the same and nothing is left to save; after a reload the user's own edits still differ from
// `on_disk`.
void HoldTable(rt::Runtime& runtime, const ship::ShipTable& table, const ship::ShipTable& on_disk) {
  EditorData& data = Data(runtime);
  // The new table goes in before the forms are refreshed, and the old one is kept for them: they
  // are handed the record and the slot held until now.
  const ship::ShipTable before = std::exchange(data.ship.table, table);
  data.on_disk = on_disk;
  // Set to the file's table, not the merged one, or edits kept through a reload would pass for
  // saved.
  data.as_saved = on_disk;
  ShowHeldShip(runtime, before.records[data.current_ship]);
  ShowHeldSlot(runtime, before.slots[data.current_ship][data.current_slot]);
}

}  // namespace editor
