#include "ship/mods/table_patch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "ship/mods/cell_text.h"
#include "ship/mods/csv_reader.h"
#include "ship/mods/patch_text.h"
#include "ship/mods/table_csv.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

using Kind = NumberCell::Kind;

std::string SeparatorName(char separator) {
  return separator == '\t' ? "a tab" : std::string("\"") + separator + "\"";
}

// The words of a cell that does not hold a number of the range.
std::optional<std::string> NumberProblem(const std::string& text, const NumberCell& number,
                                         NumberRange range) {
  switch (number.kind) {
    case Kind::NotANumber:
    case Kind::NotWhole:
      return Quote(text) + " is not a whole number";
    case Kind::ThousandsSeparator:
      return Quote(text) + ": remove the thousands separator";
    case Kind::Whole:
      break;
  }
  if (number.value < range.low || number.value > range.high) {
    return Quote(text) + " is outside " + std::to_string(range.low) + ".." +
           std::to_string(range.high);
  }
  return std::nullopt;
}

// A column whose header cell is empty: passed over if it holds nothing but row numbers.
struct UnnamedColumn {
  std::size_t cell;
  bool holds_other = false;
};

class PatchReader {
 public:
  explicit PatchReader(const ShipTable& present) : present_(present) {}

  Patch Read(std::string_view bytes) {
    const PatchText text = DecodePatch(bytes);
    if (!text.problem.empty()) {
      Problem(text.problem_line, 0, text.problem);
    } else {
      ReadText(text.utf8);
    }
    std::stable_sort(patch_.problems.begin(), patch_.problems.end(),
                     [](const PatchProblem& a, const PatchProblem& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    if (!patch_.problems.empty()) patch_.changes.clear();
    return std::move(patch_);
  }

 private:
  void Problem(int line, int column, std::string message) {
    patch_.problems.push_back({line, column, std::move(message)});
  }

  void ReadText(std::string_view text) {
    const std::string separators = SeparatorsOfFirstLine(text);
    if (separators.size() > 1) {
      return Problem(FirstLineWithText(text), 0,
                     "the header separates its names by both " + SeparatorName(separators[0]) +
                         " and " + SeparatorName(separators[1]) + "; save with one separator");
    }
    separator_ = separators.empty() ? ',' : separators[0];
    CsvRecords csv = ReadCsv(text, separator_);
    if (separator_ == '\t' && HasTsvEscapes(text)) {
      for (CsvRecord& record : csv.records) {
        for (std::string& cell : record.cells) cell = WithoutTsvEscapes(cell);
      }
    }
    const int header_line = FirstLineWithText(text);
    for (const CsvProblem& p : csv.problems) {
      // An unreadable header is the one problem: nothing after it can be read by its names.
      if (p.line == header_line) return Problem(p.line, p.column, p.message);
      Problem(p.line, p.column, p.message);
    }
    if (csv.records.empty()) {
      if (patch_.problems.empty()) Problem(1, 0, "no header line");
      return;
    }
    ReadHeader(csv.records.front());
    for (std::size_t i = 1; i < csv.records.size(); ++i) ReadRow(csv.records[i]);
    TellUnnamedColumns();
    CountThousandsSeparators();
  }

  // One problem for a column formatted with thousands separators, not one for each cell.
  void CountThousandsSeparators() {
    for (const auto& [problem, cells] : thousands_) {
      if (cells > 1) {
        patch_.problems[problem].message += " (and so in " + std::to_string(cells - 1) +
                                            (cells == 2 ? " more cell" : " more cells") +
                                            " of this column)";
      }
    }
  }

  static int FirstLineWithText(std::string_view text) {
    int line = 1;
    for (std::size_t at = 0; LineEndAt(text, at) != 0; at += LineEndAt(text, at)) ++line;
    return line;
  }

  void ReadHeader(const CsvRecord& header) {
    // By column: the header cell that named it, from 1; 0 while none has.
    std::vector<int> seen_at(TableColumns().size());
    for (std::size_t cell = 0; cell < header.cells.size(); ++cell) {
      const int at = static_cast<int>(cell) + 1;
      const std::string& name = header.cells[cell];
      const std::optional<std::size_t> column = ColumnNamed(name);
      if (name.empty()) {
        unnamed_.push_back({cell});
      } else if (!column) {
        const std::optional<std::size_t> near = ColumnNear(name);
        Problem(header.line, at,
                "unknown column " + Quote(name) +
                    (near ? "; did you mean " + Quote(TableColumns()[*near].name) + "?" : ""));
      } else if (seen_at[*column] != 0) {
        Problem(header.line, at,
                "column " + Quote(name) + " again (first in column " +
                    std::to_string(seen_at[*column]) + ")");
      } else {
        seen_at[*column] = at;
        if (TableColumns()[*column].kind == ColumnKind::Ship) ship_cell_ = cell;
      }
      columns_.push_back(column);
    }
    if (!ship_cell_) Problem(header.line, 0, "no Ship column, which names the ship of each row");
  }

  void ReadUnnamedCells(const CsvRecord& row) {
    for (UnnamedColumn& unnamed : unnamed_) {
      const std::string& text = row.cells[unnamed.cell];
      if (unnamed.holds_other || text.empty() || ReadNumber(text).kind == Kind::Whole) continue;
      unnamed.holds_other = true;
      Problem(row.line, static_cast<int>(unnamed.cell) + 1,
              Quote(text) + " in a column without a name; name the column, or remove it");
    }
  }

  void TellUnnamedColumns() {
    std::string passed;
    int count = 0;
    for (const UnnamedColumn& unnamed : unnamed_) {
      if (unnamed.holds_other) continue;
      passed += (count++ == 0 ? "" : ", ") + std::to_string(unnamed.cell + 1);
    }
    if (count == 0) return;
    patch_.notes.push_back((count == 1 ? "column " : "columns ") + passed +
                           (count == 1 ? " has no name and holds" : " have no name and hold") +
                           " only row numbers or nothing: passed over");
  }

  // A row with another count of cells than the header: told once for a file saved with two
  // separators, so that its every line does not repeat it.
  void WrongCellCount(const CsvRecord& row) {
    for (const char other : kSeparators) {
      if (other == separator_) continue;
      const CsvRecords split = ReadCsv(row.source, other);
      if (split.records.size() == 1 && split.records[0].cells.size() == columns_.size()) {
        if (!mixed_told_) {
          Problem(row.line, 0,
                  "the cells are separated by " + SeparatorName(other) + ", the header's by " +
                      SeparatorName(separator_) + "; save the file with one separator");
        }
        mixed_told_ = true;
        return;
      }
    }
    Problem(row.line, 0,
            std::to_string(row.cells.size()) + " cells where the header has " +
                std::to_string(columns_.size()));
  }

  void ReadRow(const CsvRecord& row) {
    if (row.cells.size() != columns_.size()) return WrongCellCount(row);
    if (std::all_of(row.cells.begin(), row.cells.end(),
                    [](const std::string& cell) { return cell.empty(); })) {
      return;  // a spreadsheet's empty row
    }
    ReadUnnamedCells(row);
    if (!ship_cell_) return;
    const std::string& ship_text = row.cells[*ship_cell_];
    const int ship_at = static_cast<int>(*ship_cell_) + 1;
    const NumberCell ship = ReadNumber(ship_text);
    if (ship.kind != Kind::Whole || ship.value < 0 || ship.value >= fo::kShips) {
      Problem(row.line, ship_at,
              "Ship: " + Quote(ship_text) + " is not a ship index from 0 to " +
                  std::to_string(fo::kShips - 1));
      return;
    }
    const int index = static_cast<int>(ship.value);
    if (row_of_ship_[index] != 0) {
      Problem(row.line, ship_at,
              "ship " + std::to_string(index) + " has a row already, on line " +
                  std::to_string(row_of_ship_[index]));
      return;
    }
    row_of_ship_[index] = row.line;
    for (std::size_t cell = 0; cell < row.cells.size(); ++cell) {
      if (columns_[cell] && !row.cells[cell].empty()) {
        ReadCell(row.line, static_cast<int>(cell) + 1, index, *columns_[cell], row.cells[cell]);
      }
    }
  }

  void NameRelease(Release release) {
    if (std::find(patch_.releases.begin(), patch_.releases.end(), release) ==
        patch_.releases.end()) {
      patch_.releases.push_back(release);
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
        if (const auto release = fo::ReleaseNamed(text)) {
          NameRelease(*release);
        } else {
          problem(Quote(text) + " is not a known release");
        }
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
      const NameCell name = ReadName(text);
      if (!name.problem.empty()) return problem(Quote(text) + " holds " + name.problem);
      if (name.bytes.size() > TextWidth(column)) {
        return problem(Quote(text) + " is " + std::to_string(name.bytes.size()) +
                       " characters long; the field holds " + std::to_string(TextWidth(column)));
      }
      after.bytes = name.bytes;
      after.bytes.resize(TextWidth(column), ' ');
    } else {
      const NumberCell number = ReadNumber(text);
      if (number.kind == Kind::ThousandsSeparator) {
        auto [at_column, first] = thousands_column_.try_emplace(column_index, thousands_.size());
        if (first) {
          thousands_.push_back({patch_.problems.size(), 0});
          problem(*NumberProblem(text, number, kNumberRange));
        }
        ++thousands_[at_column->second].second;
        return;
      }
      if (const auto wrong = NumberProblem(text, number, kNumberRange)) return problem(*wrong);
      after.number = static_cast<std::int16_t>(number.value);
    }
    if (after != before) patch_.changes.push_back({ship, column_index, before, after});
  }

  const ShipTable& present_;
  Patch patch_;
  char separator_ = ',';
  std::vector<std::optional<std::size_t>> columns_;  // by header cell
  std::vector<UnnamedColumn> unnamed_;
  std::optional<std::size_t> ship_cell_;
  std::array<int, fo::kShips> row_of_ship_{};  // the line of each ship's row, 0 for none yet
  bool mixed_told_ = false;
  // Of each column with a thousands separator: its first problem's index, and how many cells.
  std::map<std::size_t, std::size_t> thousands_column_;  // column: index in thousands_
  std::vector<std::pair<std::size_t, std::size_t>> thousands_;
};

}  // namespace

Patch ReadPatch(std::string_view csv, const ShipTable& present) {
  return PatchReader(present).Read(csv);
}

ShipTable Applied(ShipTable table, const std::vector<FieldChange>& changes) {
  for (const FieldChange& change : changes) {
    Store(table, change.ship, TableColumns()[change.column], change.after);
  }
  return table;
}

std::string ValueText(const FieldValue& value) {
  // Whole: the escapes keep it printable, and a name is short.
  return value.is_text ? "\"" + CsvText(value.bytes) + "\"" : std::to_string(value.number);
}

}  // namespace ship
