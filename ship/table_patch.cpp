/*
 * Reads a CSV into a list of field changes against the present table, and applies such a list to a
 * table. The header is read first, since it tells which column each later cell belongs to and
 * where the ship index stands. Problems are gathered rather than thrown, so one run reports as
 * many as it can, and a single one empties the list of changes. Applied works on a copy and trusts
 * the list, so the checks on widths and ranges are the reader's job.
 */
#include "ship/table_patch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "ship/csv_reader.h"
#include "ship/table_csv.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = text.substr(negative ? 1 : 0);
  // Twelve digits at most keep the sum far inside 64 bits, so the loop needs no overflow test. A
  // lone "-" has no digits and is refused; "007" is read as 7.
  if (digits.empty() || digits.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty problem means success; otherwise bytes holds just the part read before the trouble.
struct Unescaped {
  std::string bytes;
  std::string problem;
};

// The inverse of CsvText: \\ and \xHH, and printable ASCII as itself.
Unescaped Unescape(std::string_view text) {
  Unescaped out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        out.bytes += '\\';
        ++i;
        continue;
      }
      // The bound makes sure that both digits exist before they are read. For \x41 at the start of
      // a four-character text, i + 3 is 3, the digits are 4 and 1, and the byte is 4 * 16 + 1 =
      // 65, an "A".
      const int high = i + 3 < text.size() && text[i + 1] == 'x' ? HexDigit(text[i + 2]) : -1;
      const int low = high >= 0 ? HexDigit(text[i + 3]) : -1;
      if (low < 0) {
        out.problem = "a backslash that starts neither \\\\ nor \\xHH";
        return out;
      }
      out.bytes += static_cast<char>(high * 16 + low);
      i += 3;
    } else if (byte < 0x20 || byte >= 0x7F) {
      out.problem = "a character outside printable ASCII; write its byte as \\xHH";
      return out;
    } else {
      out.bytes += text[i];
    }
  }
  return out;
}

// Meant for number columns only; the kind of the field is settled by the caller before it asks.
NumberRange RangeOf(const Column& column) {
  if (column.kind == ColumnKind::ShipField) return kShipValueRange;
  return column.slot_field == SlotField::ProjCount ? kProjCountRange : kAxisRange;
}

// A cell as a problem shows it. Its control characters (C0, DEL and C1 in UTF-8) are written as
// \xHH, so that a shared file cannot send commands to the terminal the problems are shown on.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 characters take two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F, so both are tested and
    // escaped together. Other characters beyond ASCII pass unchanged and stay readable.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) {
      out += CsvText(text.substr(i, c1 ? 2 : 1));
      if (c1) ++i;
    } else {
      out += text[i];
    }
  }
  return out + "\"";
}

class PatchReader {
 public:
  // Keeps a reference, so the table must outlive the reader.
  explicit PatchReader(const ShipTable& present) : present_(present) {}

  Patch Read(std::string_view csv) {
    CsvRecords csv_records = ReadCsv(csv);
    for (const CsvProblem& p : csv_records.problems) Problem(p.line, p.column, p.message);
    if (csv_records.records.empty()) {
      // When the CSV reader has already said what is wrong, a missing header would only be a
      // second complaint about the same thing.
      if (patch_.problems.empty()) Problem(1, 0, "no header line");
    } else {
      ReadHeader(csv_records.records.front());
      for (std::size_t i = 1; i < csv_records.records.size(); ++i) {
        ReadRow(csv_records.records[i]);
      }
    }
    // The CSV reader's problems were all added first, so sorting brings them among the others by
    // place. Problems at the same place stay in the order they were found.
    std::stable_sort(patch_.problems.begin(), patch_.problems.end(),
                     [](const PatchProblem& a, const PatchProblem& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    if (!patch_.problems.empty()) patch_.changes.clear();
    // The result is moved out, so a reader serves for one Read.
    return std::move(patch_);
  }

 private:
  void Problem(int line, int column, std::string message) {
    patch_.problems.push_back({line, column, std::move(message)});
  }

  void ReadHeader(const CsvRecord& header) {
    // By column: the header cell that named it, from 1; 0 while none has.
    std::vector<int> seen_at(TableColumns().size());
    for (std::size_t cell = 0; cell < header.cells.size(); ++cell) {
      const int at = static_cast<int>(cell) + 1;
      const std::optional<std::size_t> column = ColumnNamed(header.cells[cell]);
      if (!column) {
        Problem(header.line, at, "unknown column " + Quote(header.cells[cell]));
      } else if (seen_at[*column] != 0) {
        Problem(header.line, at,
                "column " + Quote(header.cells[cell]) + " again (first in column " +
                    std::to_string(seen_at[*column]) + ")");
      } else {
        seen_at[*column] = at;
        if (TableColumns()[*column].kind == ColumnKind::Ship) ship_cell_ = cell;
      }
      // Unknown and repeated cells are entered too, which keeps columns_ in step with the header's
      // cells: ReadRow compares its size with the row's and uses the same index for both.
      columns_.push_back(column);
    }
    if (!ship_cell_) Problem(header.line, 0, "no Ship column, which names the ship of each row");
  }

  void ReadRow(const CsvRecord& row) {
    // This comes before any cell is looked up, since ship_cell_ and columns_ are indexed by header
    // cell. A row of empty cells must have the right count as well.
    if (row.cells.size() != columns_.size()) {
      Problem(row.line, 0,
              std::to_string(row.cells.size()) + " cells where the header has " +
                  std::to_string(columns_.size()));
      return;
    }
    if (std::all_of(row.cells.begin(), row.cells.end(),
                    [](const std::string& cell) { return cell.empty(); })) {
      return;  // a spreadsheet's empty row
    }
    // ReadHeader has reported the missing column once; the rows need not repeat it.
    if (!ship_cell_) return;
    const std::string& ship_text = row.cells[*ship_cell_];
    const int ship_at = static_cast<int>(*ship_cell_) + 1;
    const std::optional<std::int64_t> ship = WholeNumber(ship_text);
    if (!ship || *ship < 0 || *ship >= fo::kShips) {
      Problem(row.line, ship_at,
              "Ship: " + Quote(ship_text) + " is not a ship index from 0 to " +
                  std::to_string(fo::kShips - 1));
      return;
    }
    const int index = static_cast<int>(*ship);
    if (row_of_ship_[index] != 0) {
      Problem(row.line, ship_at,
              "ship " + std::to_string(index) + " has a row already, on line " +
                  std::to_string(row_of_ship_[index]));
      return;
    }
    // Noted before the cells are read, so a row with a bad cell still counts as the ship's row and
    // a second one is refused.
    row_of_ship_[index] = row.line;
    for (std::size_t cell = 0; cell < row.cells.size(); ++cell) {
      // An empty cell leaves its field as it is. To blank a text field, the cell must hold at
      // least one space, which is then filled up to the width.
      if (columns_[cell] && !row.cells[cell].empty()) {
        ReadCell(row.line, static_cast<int>(cell) + 1, index, *columns_[cell], row.cells[cell]);
      }
    }
  }

  void ReadCell(int line, int at, int ship, std::size_t column_index, const std::string& text) {
    const Column& column = TableColumns()[column_index];
    const auto problem = [&](const std::string& what) {
      Problem(line, at, column.name + ": " + what);
    };
    switch (column.kind) {
      case ColumnKind::Ship:
        return;
      case ColumnKind::Release:
        // Only the name is checked: the release of the present table is not known here, so the two
        // are not compared.
        if (!fo::ReleaseNamed(text)) problem(Quote(text) + " is not a known release");
        return;
      case ColumnKind::ListText:
        if (text != kShipListTexts[ship]) {
          problem(Quote(text) + " is not the list text of ship " + std::to_string(ship) + ", " +
                  Quote(kShipListTexts[ship]) + ", which cannot be changed");
        }
        return;
      case ColumnKind::ShipField:
      case ColumnKind::SlotField:
        break;
    }
    const FieldValue before = ValueOf(present_, ship, column);
    FieldValue after = before;
    if (before.is_text) {
      const Unescaped name = Unescape(text);
      if (!name.problem.empty()) return problem(Quote(text) + " holds " + name.problem);
      // The width is measured after unescaping, so \x41 counts as one character and not four.
      if (name.bytes.size() > TextWidth(column)) {
        return problem(Quote(text) + " is " + std::to_string(name.bytes.size()) +
                       " characters long; the field holds " + std::to_string(TextWidth(column)));
      }
      after.bytes = name.bytes;
      // Padding before the comparison makes texts that differ only in trailing spaces count as the
      // same: in a field of 5, "Ab" and "Ab " both become "Ab" and three spaces.
      after.bytes.resize(TextWidth(column), ' ');
    } else {
      const std::optional<std::int64_t> number = WholeNumber(text);
      if (!number) return problem(Quote(text) + " is not a whole number");
      // Stands before the range test, so that a value already in the table may stay even when it
      // is out of range, and an exported table can be read back unedited.
      if (*number == before.number) return;
      const NumberRange range = RangeOf(column);
      if (*number < range.low || *number > range.high) {
        return problem(text + " is outside " + std::to_string(range.low) + ".." +
                       std::to_string(range.high));
      }
      // The range must be tested before this cast, which keeps just 16 bits: 70000 would turn into
      // 4464.
      after.number = static_cast<std::int16_t>(*number);
    }
    if (after != before) patch_.changes.push_back({ship, column_index, before, after});
  }

  const ShipTable& present_;
  Patch patch_;
  std::vector<std::optional<std::size_t>> columns_;  // by header cell
  std::optional<std::size_t> ship_cell_;
  std::array<int, fo::kShips> row_of_ship_{};  // the line of each ship's row, 0 for none yet
};

}  // namespace

Patch ReadPatch(std::string_view csv, const ShipTable& present) {
  return PatchReader(present).Read(csv);
}

// The table is taken by value, so the caller's own is untouched. Each change's before is not
// compared with what the table holds, and the last change to a field wins.
ShipTable Applied(ShipTable table, const std::vector<FieldChange>& changes) {
  for (const FieldChange& change : changes) {
    Store(table, change.ship, TableColumns()[change.column], change.after);
  }
  return table;
}

// CsvText has escaped the text by now, so Quote finds no control characters left and adds only the
// quotes around it.
std::string ValueText(const FieldValue& value) {
  return value.is_text ? Quote(CsvText(value.bytes)) : std::to_string(value.number);
}

}  // namespace ship
