/*
 * Writes a ship table, or what differs between two, as CSV text. Both writers take their columns
 * from TableColumns, so cells line up with the header, and both pass field values through
 * CellText, which escapes bytes first and quotes second. TableToCsv fills every cell; DiffToCsv
 * leaves unchanged ones empty, which the patch reader takes as no change.
 */
#include "ship/mods/table_csv.h"

#include <vector>

#include "ship/mods/table_columns.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

std::string Quoted(std::string_view field) {
  const bool needs_quotes = field.find_first_of(",\"") != std::string_view::npos ||
                            (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!needs_quotes) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string CellText(const FieldValue& value) {
  return value.is_text ? Quoted(CsvText(value.bytes)) : std::to_string(value.number);
}

// Joins the cells as they are, so quoting must be done before.
std::string Row(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) row += (i == 0 ? "" : ",") + cells[i];
  return row + "\n";
}

std::string HeaderRow() {
  std::vector<std::string> names;
  for (const Column& column : TableColumns()) names.push_back(column.name);
  return Row(names);
}

}  // namespace

std::string CsvText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the printable range, which holds the backslash too; written single, it could
    // be taken for the start of an escape.
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      // The high half of the byte, then the low: 0xE9 gives \xE9. The unsigned cast above keeps a
      // negative char from spoiling the index.
      text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return text;
}

// Ships 0 to ships - 1 index both the table and kShipListTexts, so ships may be at most kShips.
std::string TableToCsv(Release release, const ShipTable& table, int ships) {
  std::string csv = HeaderRow();
  for (int ship = 0; ship < ships; ++ship) {
    std::vector<std::string> cells;
    for (const Column& column : TableColumns()) {
      switch (column.kind) {
        case ColumnKind::Release:
          cells.emplace_back(fo::MarkerOf(release).text);
          break;
        case ColumnKind::Ship:
          cells.push_back(std::to_string(ship));
          break;
        case ColumnKind::ListText:
          cells.push_back(Quoted(kShipListTexts[ship]));
          break;
        case ColumnKind::ShipField:
        case ColumnKind::SlotField:
          cells.push_back(CellText(ValueOf(table, ship, column)));
          break;
      }
    }
    csv += Row(cells);
  }
  return csv;
}

TableDiff DiffToCsv(const ShipTable& before, const ShipTable& after) {
  const auto differs = [&](int ship, const Column& column) {
    // IsField comes first because ValueOf may be asked for fields alone.
    return column.IsField() && ValueOf(after, ship, column) != ValueOf(before, ship, column);
  };
  // The columns that name the row, and those of the fields that differ in some row.
  std::vector<const Column*> columns;
  // The columns are settled over all ships before any row, as the header is written first. Equal
  // tables leave the three columns that are not fields, and no rows.
  for (const Column& column : TableColumns()) {
    bool kept = !column.IsField();
    for (int ship = 0; ship < fo::kShips && !kept; ++ship) kept = differs(ship, column);
    if (kept) columns.push_back(&column);
  }
  std::vector<std::string> names;
  for (const Column* column : columns) names.push_back(column->name);
  TableDiff diff{.csv = Row(names)};
  for (int ship = 0; ship < fo::kShips; ++ship) {
    std::vector<std::string> cells;
    bool any = false;
    for (const Column* column : columns) {
      std::string cell;
      if (column->kind == ColumnKind::Ship) cell = std::to_string(ship);
      if (column->kind == ColumnKind::ListText) cell = Quoted(kShipListTexts[ship]);
      // A ship whose value is the same in a kept column gets an empty cell there. The Release cell
      // stays empty in each row.
      if (differs(ship, *column)) {
        cell = CellText(ValueOf(after, ship, *column));
        any = true;
      }
      cells.push_back(cell);
    }
    if (!any) continue;
    diff.csv += Row(cells);
    ++diff.ships;
  }
  return diff;
}

}  // namespace ship
