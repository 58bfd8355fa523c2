/*
 * Builds a table of all the ships, marks what differs from the backup, and makes the row the user
 * picks the selected ship. ShowShipOverview has ShipOverview gather the editor's table and the
 * backup and turn them into one row and, where there is a backup, one note entry per ship. The
 * ship table is only read here: a pick goes through the Ship form's list. Without a backup the
 * rows have no marks and no slot column.
 */
#include "editor/ship_overview.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "editor/backup_table.h"
#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/unsaved_changes.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "ship/format/ship_table.h"
#include "ship/format/table_fields.h"
#include "ship/session/backup_match.h"
#include "ship/session/overlay_save.h"

namespace editor {
namespace {

namespace fo = ship::flight_ovl;

// The columns in the order of the Ship form's boxes, left to right; the weapon slot column only
// with a backup.
struct ValueColumn {
  std::string_view heading;
  std::int16_t ship::ShipRecord::*value;
};
// Both the headings and the cells of each row come from this array, so an entry added here gets
// both.
constexpr ValueColumn kValueColumns[] = {
    {"Power", &ship::ShipRecord::EnginePower}, {"Hull", &ship::ShipRecord::Hull},
    {"Speed", &ship::ShipRecord::Speed},       {"FShld", &ship::ShipRecord::FwdShield},
    {"RShld", &ship::ShipRecord::RearShield},
};
// The ship's number, as the command line counts the ships.
constexpr rt::TableColumn kNumberColumn{"#", 2, true};
constexpr int kNumberColumnIndex = 0;
constexpr rt::TableColumn kNameColumn{"Ship", 15};
constexpr rt::TableColumn kShortNameColumn{"Short", 5};
// Six characters hold the longest 16-bit value, -32768.
constexpr int kValueWidth = 6;
constexpr rt::TableColumn kSlotsColumn{"Slots", 5, true};

// The bytes a field of the table puts into the file.
std::string BytesOf(const ship::ShipTable& table, const ship::FieldAt& at) {
  // A negative slot marks a field of the ship's record; otherwise the field lies in that weapon
  // slot.
  if (at.slot < 0) {
    return ship::VisitField(table.records[at.ship], at.ship_field,
                            [](const auto& member) { return ship::FieldBytes(member); });
  }
  return ship::FieldBytes(ship::SlotValue(table.slots[at.ship][at.slot], at.slot_field));
}

// Every field a save writes counts, those the overview has no column for included.
int FieldsDiffering(const ship::ShipTable& table, const ship::ShipTable& backup) {
  int differing = 0;
  ship::ForEachField(table, [&](const ship::FieldAt& at, const auto& member) {
    if (ship::FieldBytes(member) != BytesOf(backup, at)) ++differing;
  });
  return differing;
}

// Counts slots, not fields: one slot with four changed values adds 1 here but 4 to
// FieldsDiffering.
int SlotsDiffering(const ship::ShipTable& table, const ship::ShipTable& backup, int ship) {
  int differing = 0;
  for (int slot = 0; slot < fo::kSlots; ++slot)
    if (table.slots[ship][slot] != backup.slots[ship][slot]) ++differing;
  return differing;
}

// The cells must follow the order of the columns ShipOverview sets up, with the slot cell only
// where there is a backup. Without one, `then` is null, and each mark comes out false before the
// pointer is followed.
std::vector<rt::TableText> Row(const ship::ShipTable& table, int ship,
                               const std::optional<ship::ShipTable>& backup) {
  const ship::ShipRecord& record = table.records[ship];
  const ship::ShipRecord* then = backup ? &backup->records[ship] : nullptr;
  std::vector<rt::TableText> row = {
      {std::to_string(ship)},
      {std::string(ship::kShipListTexts[ship])},
      {rt::ReadFixedText(record.ShortName), then && record.ShortName != then->ShortName},
  };
  for (const ValueColumn& column : kValueColumns) {
    const std::int16_t value = record.*column.value;
    row.push_back({std::to_string(value), then && value != then->*column.value});
  }
  if (backup) {
    const int slots = SlotsDiffering(table, *backup, ship);
    row.push_back({std::to_string(slots), slots > 0});
  }
  return row;
}

// A field's value as the detail line shows it: a name in quotes, its padding left out.
template <class Member>
std::string ValueText(const Member& member) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    return std::to_string(member);
  } else {
    std::string text = rt::ReadFixedText(member);
    // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // goes and "" is shown.
    text.erase(text.find_last_not_of(' ') + 1);
    return '"' + text + '"';
  }
}

std::string SlotText(const ship::WeaponSlot& slot) {
  std::string text;
  for (const auto& place : fo::kSlotFields) {
    if (!text.empty()) text += ' ';
    text += std::to_string(ship::SlotValue(slot, place.field));
  }
  return text;
}

// What differs in one ship from the backup, field by field in the file's order, then slot by
// slot: "Hull 32000 (was 888)", "Slot 3: -20 0 50 99 (was 12 -4 77 233)".
std::vector<std::string> Differences(const ship::ShipTable& table, const ship::ShipTable& backup,
                                     int ship) {
  std::vector<std::string> items;
  for (const auto& place : fo::kShipFields) {
    ship::VisitField(table.records[ship], place.field, [&](const auto& now) {
      ship::VisitField(backup.records[ship], place.field, [&](const auto& then) {
        // The inner visitor is compiled for every pairing of member types, though at run time both
        // visits take the same field. The test drops the mixed pairings and loses no difference.
        if constexpr (std::is_same_v<decltype(now), decltype(then)>) {
          if (ship::FieldBytes(now) != ship::FieldBytes(then))
            items.push_back(std::string(place.name) + " " + ValueText(now) + " (was " +
                            ValueText(then) + ")");
        }
      });
    });
  }
  for (int slot = 0; slot < fo::kSlots; ++slot) {
    const ship::WeaponSlot& now = table.slots[ship][slot];
    const ship::WeaponSlot& then = backup.slots[ship][slot];
    if (now != then)
      items.push_back("Slot " + std::to_string(slot) + ": " + SlotText(now) + " (was " +
                      SlotText(then) + ")");
  }
  return items;
}

// As many of the items as fit the width, whole, and how many more there are.
std::string FittedItems(const std::vector<std::string>& items, int width) {
  // Tries all the items first, then one fewer each time. At a width of 36, "Hull 32000 (was 888),
  // Speed 5 (was 7)" is 37 characters, so the line becomes "Hull 32000 (was 888), and 1 more", 32
  // long.
  for (std::size_t shown = items.size(); shown > 0; --shown) {
    std::string line;
    for (std::size_t i = 0; i < shown; ++i) line += (i == 0 ? "" : ", ") + items[i];
    if (shown < items.size()) line += ", and " + std::to_string(items.size() - shown) + " more";
    if (static_cast<int>(line.size()) <= width) return line;
  }
  // Reached when even a single item makes too long a line; this text is not itself measured
  // against the width.
  return std::to_string(items.size()) + " values differ from the backup";
}

rt::TableView ShipOverview(rt::Runtime& runtime) {
  const EditorData& data = Data(runtime);
  const BackupTable backup = ReadBackupTable(data);
  rt::TableView view{
      .title = "Ships", .highlighted = data.current_ship, .sorted_by = kNumberColumnIndex};
  view.columns = {kNumberColumn, kNameColumn, kShortNameColumn};
  for (const ValueColumn& column : kValueColumns)
    view.columns.push_back({column.heading, kValueWidth, true});
  if (backup.table) view.columns.push_back(kSlotsColumn);
  const ship::ShipTable table = CommittedTable(runtime);
  for (int ship = 0; ship < fo::kShips; ++ship) view.rows.push_back(Row(table, ship, backup.table));
  if (!backup.table) {
    view.note = {{"No marks: " + backup.why_none + (backup.missing ? " to compare with." : ".")}};
    return view;
  }
  const int differing = FieldsDiffering(table, *backup.table);
  view.note = {{"Marked", true},
               {" values differ from " + backup.name + ": " + std::to_string(differing) +
                (differing == 1 ? " field" : " fields") + " in all."}};
  // Measured before row_notes is filled, so the notes are cut to this width and have no part in
  // setting it.
  const int width = rt::TableTextWidth(view);
  for (int ship = 0; ship < fo::kShips; ++ship) {
    const std::vector<std::string> items = Differences(table, *backup.table, ship);
    // A ship with no differences still gets an empty entry, which keeps row_notes in step with the
    // rows.
    view.row_notes.push_back({});
    if (!items.empty()) view.row_notes.back().push_back({FittedItems(items, width)});
  }
  return view;
}

}  // namespace

void ShowShipOverview(rt::Runtime& runtime) {
  const rt::TableView view = ShipOverview(runtime);
  const int chosen = runtime.ChooseRow(view);
  if (chosen == rt::kNoRowChosen) return;
  // The row index serves as the ship number because the rows were added in ship order. Setting the
  // list's selection, not current_ship, leaves the change to SelectShip, which commits what was
  // typed for the old ship before it shows the new one.
  runtime.SetPropertyByName(kShipForm, "lbShips", rt::NumberProperty::SelectedIndex, chosen);
}

}  // namespace editor
