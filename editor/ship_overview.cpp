#include "editor/ship_overview.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/unsaved_changes.h"
#include "runtime/base/runtime_error.h"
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
constexpr ValueColumn kValueColumns[] = {
    {"Power", &ship::ShipRecord::EnginePower}, {"Hull", &ship::ShipRecord::Hull},
    {"Speed", &ship::ShipRecord::Speed},       {"FShld", &ship::ShipRecord::FwdShield},
    {"RShld", &ship::ShipRecord::RearShield},
};
constexpr rt::TableColumn kNameColumn{"Ship", 15};
constexpr rt::TableColumn kShortNameColumn{"Short", 5};
constexpr int kValueWidth = 6;
constexpr rt::TableColumn kSlotsColumn{"Slots", 5, true};

// The backup's table where the backup is one of this file; else why there is none to compare
// with.
struct Backup {
  std::string name;  // of the backup's file, without its folder
  std::optional<ship::ShipTable> table;
  std::string why_none;
};

Backup ReadBackup(const EditorData& data) {
  const std::string path = ship::BackupPathOf(data.overlay_path);
  Backup backup{.name = std::filesystem::path(path).filename().string()};
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    backup.why_none = "No marks: there is no backup " + backup.name + " to compare with.";
    return backup;
  }
  try {
    backup.table = ship::ReadBackupOf(data.overlay_path, path).table;
    if (!backup.table)
      backup.why_none = "No marks: " + backup.name + " is not a backup of this file.";
  } catch (const rt::RuntimeError&) {
    backup.why_none = "No marks: " + backup.name + " cannot be read.";
  }
  return backup;
}

// The bytes a field of the table puts into the file.
std::string BytesOf(const ship::ShipTable& table, const ship::FieldAt& at) {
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

int SlotsDiffering(const ship::ShipTable& table, const ship::ShipTable& backup, int ship) {
  int differing = 0;
  for (int slot = 0; slot < fo::kSlots; ++slot)
    if (table.slots[ship][slot] != backup.slots[ship][slot]) ++differing;
  return differing;
}

std::vector<rt::TableText> Row(const ship::ShipTable& table, int ship,
                               const std::optional<ship::ShipTable>& backup) {
  const ship::ShipRecord& record = table.records[ship];
  const ship::ShipRecord* then = backup ? &backup->records[ship] : nullptr;
  std::vector<rt::TableText> row = {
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

rt::TableView ShipOverview(rt::Runtime& runtime) {
  const EditorData& data = Data(runtime);
  const Backup backup = ReadBackup(data);
  rt::TableView view{.title = "Ships", .highlighted = data.current_ship};
  view.columns = {kNameColumn, kShortNameColumn};
  for (const ValueColumn& column : kValueColumns)
    view.columns.push_back({column.heading, kValueWidth, true});
  if (backup.table) view.columns.push_back(kSlotsColumn);
  const ship::ShipTable table = CommittedTable(runtime);
  for (int ship = 0; ship < fo::kShips; ++ship) view.rows.push_back(Row(table, ship, backup.table));
  if (!backup.table) {
    view.note = {{backup.why_none}};
    return view;
  }
  const int differing = FieldsDiffering(table, *backup.table);
  view.note = {{"Marked", true},
               {" values differ from " + backup.name + ": " + std::to_string(differing) +
                (differing == 1 ? " field" : " fields") + " in all."}};
  return view;
}

}  // namespace

void ShowShipOverview(rt::Runtime& runtime) {
  const rt::TableView view = ShipOverview(runtime);
  const int chosen = runtime.ChooseRow(view);
  if (chosen == rt::kNoRowChosen) return;
  runtime.SetPropertyByName(kShipForm, "lbShips", rt::NumberProperty::SelectedIndex, chosen);
}

}  // namespace editor
