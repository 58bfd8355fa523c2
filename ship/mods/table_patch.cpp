/*
 * Reads an edited CSV into a list of field changes against the present table, and applies such a
 * list. ReadPatch gives each patch a fresh PatchReader, which decodes the bytes, judges the
 * header's conventions, maps header cells to columns, and then checks rows and cells against that
 * map. What goes wrong is gathered as problems with a line and column, so that one reading can
 * tell of many; a single problem leaves the patch without changes. Applied stores finished changes
 * in a copy of a table, and ValueText shows a value.
 */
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
#include "ship/mods/relative_change.h"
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

// How R, pandas and databases write a cell that holds nothing, when told to.
bool IsMissingValueMarker(std::string_view text) {
  // Compared with upper and lower case told apart: "nan" and "NaN" are markers, "NAN" is not.
  static constexpr std::array<std::string_view, 7> kMarkers = {"NA",   "NaN",  "nan", "N/A",
                                                               "#N/A", "NULL", "None"};
  return std::find(kMarkers.begin(), kMarkers.end(), WithoutEndSpaces(text)) != kMarkers.end();
}

constexpr const char* kNoMarkers =
    "is a missing value as R and pandas write one; save with na = \"\" (R) or na_rep='' (pandas)";

// A number in exponent form that is the present value rounded to the cell's own significant
// digits, as a spreadsheet saving "as shown" a column formatted 0.00E+00 writes 5947: "5.95E+03".
bool LooksRounded(const NumberCell& number, std::int64_t present) {
  // Without an exponent form there is nothing to judge; an equal value is no change, and 0 has no
  // digits to round.
  if (!number.significant_digits || number.value == present || present == 0) return false;
  const std::int64_t magnitude = present < 0 ? -present : present;
  int digits = 0;
  for (std::int64_t rest = magnitude; rest > 0; rest /= 10) ++digits;
  std::int64_t unit = 1;
  // The unit is the place of the last digit kept. For 5947 with 3 significant digits of 4 it is
  // 10, and (5947 + 5) / 10 * 10 = 5950, which "5.95E+03" matches. With as many digits as the
  // present value or more it stays 1, so a different number is taken as a real edit.
  for (int i = *number.significant_digits; i < digits; ++i) unit *= 10;
  const std::int64_t rounded = (magnitude + unit / 2) / unit * unit;
  return (present < 0 ? -rounded : rounded) == number.value;
}

// Separators and quotes of other conventions than CSV's, in a header that shows them: one
// problem for the file, not one for each of its cells.
std::optional<std::string> OtherConvention(std::string_view header, std::string_view separators) {
  constexpr const char* kSeparate =
      "; save the file with commas, semicolons or tabs between the cells";
  if (separators.empty() && header.find('|') != std::string_view::npos) {
    return std::string("the header's names are separated by \"|\", which CSV does not use") +
           kSeparate + " (sqlite3: .mode csv)";
  }
  // A cell of the header, as the separator it uses parts them, in single quotes.
  const char separator = separators.empty() ? '\0' : separators[0];
  bool apostrophes = false;
  for (std::size_t at = 0; !apostrophes;) {
    const std::size_t end = header.find(separator, at);
    const std::string_view name =
        WithoutEndSpaces(header.substr(at, end == std::string_view::npos ? end : end - at));
    // Two characters at least, or a lone apostrophe would count as both the opening and the
    // closing quote.
    apostrophes = name.size() >= 2 && name.front() == '\'' && name.back() == '\'';
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (apostrophes) {
    return std::string(
        "the header's names are quoted with \"'\", which CSV does not use; save the "
        "cells in double quotes (\"), or without quotes (sqlite3: .mode csv)");
  }
  // Tested after the apostrophes: 'Ship' 'Hull' is one name here, begins and ends with an
  // apostrophe, and so gets the message about quotes. The trim keeps spaces at the end of a single
  // name from counting as separators.
  if (separators.empty() && WithoutEndSpaces(header).find(' ') != std::string_view::npos) {
    return std::string("the header's names are separated by spaces, which CSV does not use") +
           kSeparate + " (R: write.csv)";
  }
  return std::nullopt;
}

// The text without what ends it after its last line: the form feed that ends a sheet of
// xls2csv, with the line ends around it.
std::string_view WithoutTrailingFormFeed(std::string_view text) {
  // Line ends after the form feed go with it, those before it stay. Left in, it would be read as a
  // row of one cell and reported for its cell count.
  const std::size_t last = text.find_last_not_of("\r\n");
  if (last == std::string_view::npos || text[last] != '\f') return text;
  return text.substr(0, last);
}

// A column whose header cell is empty: passed over if it holds nothing but row numbers.
struct UnnamedColumn {
  // The index in the row's cells, from 0; messages and notes add 1.
  std::size_t cell;
  bool holds_other = false;
};

// Problems that a tool's setting gives every cell of a column: told once for the column.
enum class ColumnWide : std::uint8_t { ThousandsSeparator, MissingValue, Rounded };

// Holds the state of one reading: the header's map, the rows seen and the patch being built. Read
// moves the patch out and resets nothing, so a reader serves for one patch.
class PatchReader {
 public:
  explicit PatchReader(const ShipTable& present) : present_(present) {}

  Patch Read(std::string_view bytes) {
    // Must live until ReadText returns, since the view from utf8() may point into its decoded
    // string.
    const PatchText text = DecodePatch(bytes);
    if (!text.problem.empty()) {
      Problem(text.problem_line, 0, text.problem);
    } else {
      if (text.inner_marks > 0) {
        patch_.notes.push_back(std::to_string(text.inner_marks) +
                               (text.inner_marks == 1 ? " byte order mark" : " byte order marks") +
                               " inside the text (as Gnumeric writes one in each piece of "
                               "UTF-16): left out");
      }
      ReadText(text.utf8());
    }
    // Problems are not found in order: a row's unnamed cells are checked before its others, and a
    // lacking Ship column is told after the header's cells. The sort has to wait until here
    // because column_wide_ refers to problems by their index.
    std::stable_sort(patch_.problems.begin(), patch_.problems.end(),
                     [](const PatchProblem& a, const PatchProblem& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    // All or nothing: one bad cell withholds the changes of the good rows too, while the notes and
    // releases stay.
    if (!patch_.problems.empty()) patch_.changes.clear();
    return std::move(patch_);
  }

 private:
  // False when the problem is only counted, beyond those listed.
  bool Problem(int line, int column, std::string message) {
    // The limit keeps the problems found first; the sort in Read orders them later. A caller that
    // needs the index of its problem must look at the result.
    if (patch_.problems.size() == kMostProblemsListed) {
      ++patch_.unlisted_problems;
      return false;
    }
    patch_.problems.push_back({line, column, std::move(message)});
    return true;
  }

  // Settles the separator from the header line before any record is read, then reads the first
  // record as the header and the rest as rows. Problems with the header's conventions end the
  // reading at once, as they would spoil each row.
  void ReadText(std::string_view text) {
    text = WithoutTrailingFormFeed(text);
    const int header_line = FirstLineWithText(text);
    const std::string separators = SeparatorsOfFirstLine(text);
    if (const auto other = OtherConvention(FirstLine(text), separators)) {
      Problem(header_line, 0, *other);
      return;
    }
    if (separators.size() > 1) {
      Problem(header_line, 0,
              "the header separates its names by both " + SeparatorName(separators[0]) + " and " +
                  SeparatorName(separators[1]) + "; save with one separator");
      return;
    }
    // A header without separators is a single column, for which the comma is as good as any.
    separator_ = separators.empty() ? ',' : separators[0];
    decimal_comma_ = separator_ == ';';
    const bool tsv_escapes = separator_ == '\t' && HasTsvEscapes(text);
    CsvReader reader(text, separator_);
    // Bounds what a runaway header can hold in memory; cell_count still tells its true length for
    // the check below.
    reader.KeepCells(kMostColumns);
    CsvRecord record;
    bool header_read = false;
    while (reader.Next(record)) {
      if (record.problem) {
        Problem(record.problem->line, record.problem->column, record.problem->message);
        // An unreadable header is the one problem: nothing after it can be read by its names.
        if (!header_read) return;
        // An unreadable row is reported and passed over, so that later rows are still checked.
        continue;
      }
      if (tsv_escapes) {
        // Undone after the record is split, so that a tab or line break written as an escape
        // becomes part of the cell and does not divide it.
        for (std::string& cell : record.cells) cell = WithoutTsvEscapes(cell);
      }
      if (header_read) {
        ReadRow(record);
        continue;
      }
      header_read = true;
      if (record.cell_count > kMostColumns) {
        Problem(record.line, 0,
                "the header has " + std::to_string(record.cell_count) + " cells, more than the " +
                    std::to_string(kMostColumns) + " columns of a spreadsheet");
        return;
      }
      // Rows are read even if this reports problems, so that theirs are told in the same reading.
      ReadHeader(record);
      // A row is read only as far as the header: more cells are a problem, and only counted.
      reader.KeepCells(columns_.size());
    }
    if (!header_read) {
      if (patch_.problems.empty()) Problem(1, 0, "no header line");
      return;
    }
    // Both wait for the last row: any row may still put other text in an unnamed column or add to
    // a column's count.
    TellUnnamedColumns();
    CountColumnWideProblems();
  }

  // Passes over the empty lines in front and returns the next line without its line end. LineEndAt
  // gives 0 at the end of the text, which stops the first loop there; a text of nothing but line
  // ends gives an empty line.
  static std::string_view FirstLine(std::string_view text) {
    std::size_t at = 0;
    while (LineEndAt(text, at) != 0) at += LineEndAt(text, at);
    std::size_t end = at;
    while (end < text.size() && LineEndAt(text, end) == 0) ++end;
    return text.substr(at, end - at);
  }

  static int FirstLineWithText(std::string_view text) {
    int line = 1;
    for (std::size_t at = 0; LineEndAt(text, at) != 0; at += LineEndAt(text, at)) ++line;
    return line;
  }

  // One problem for a column that a tool's setting filled with them, not one for each cell.
  void ColumnProblem(int line, int at, std::size_t column_index, ColumnWide which,
                     const std::string& message) {
    // Cells are grouped by column and kind of problem, so one column can have a message for each
    // kind.
    const auto [entry, first] = column_wide_.try_emplace({column_index, which});
    if (first) {
      // The index the new problem is about to get, taken before Problem adds it.
      entry->second.problem = patch_.problems.size();
      if (!Problem(line, at, TableColumns()[column_index].name + ": " + message)) {
        entry->second.problem = kUnlisted;
      }
    }
    // The first cell counts too, which is why CountColumnWideProblems takes one off.
    ++entry->second.cells;
  }

  void CountColumnWideProblems() {
    for (const auto& [key, column] : column_wide_) {
      // A problem beyond the list has no message to extend, and one cell needs no count. Five
      // cells add "4 more cells".
      if (column.problem == kUnlisted || column.cells < 2) continue;
      patch_.problems[column.problem].message +=
          " (and so in " + std::to_string(column.cells - 1) +
          (column.cells == 2 ? " more cell" : " more cells") + " of this column)";
    }
  }

  // Gives columns_ one entry for each header cell, empty for a cell without a name or with an
  // unknown one, so that a row's cell and its column share an index.
  void ReadHeader(const CsvRecord& header) {
    // By column: the header cell that named it, from 1; 0 while none has.
    std::vector<int> seen_at(TableColumns().size());
    for (std::size_t cell = 0; cell < header.cells.size(); ++cell) {
      const int at = static_cast<int>(cell) + 1;
      const std::string_view name = WithoutEndSpaces(header.cells[cell]);
      const std::optional<std::size_t> column = ColumnNamed(name);
      if (name.empty()) {
        // No problem yet: ReadUnnamedCells judges the column by what its rows hold.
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

  // Needs a row with as many cells as the header. A column is reported at its first cell that is
  // neither empty nor a whole number, and not looked at again.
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
      // Such a column has its problem already and was not passed over.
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
      // Splits the row's own text again by each other separator. Under the header Ship;Hull;Speed
      // the row 3,120,45 is one cell by ";" but three by ",", which points to mixed separators.
      if (CellCount(row.source, other) == columns_.size()) {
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
            std::to_string(row.cell_count) + " cells where the header has " +
                std::to_string(columns_.size()));
  }

  void ReadRow(const CsvRecord& row) {
    // Checked first, since everything below finds cells by the header's indexes.
    if (row.cell_count != columns_.size()) return WrongCellCount(row);
    if (std::all_of(row.cells.begin(), row.cells.end(),
                    [](const std::string& cell) { return cell.empty(); })) {
      return;  // a spreadsheet's empty row
    }
    // Comes before the check for a Ship column, so that unnamed columns are judged even without
    // one.
    ReadUnnamedCells(row);
    if (!ship_cell_) return;
    const std::string& ship_text = row.cells[*ship_cell_];
    const int ship_at = static_cast<int>(*ship_cell_) + 1;
    const NumberCell ship = ReadNumber(ship_text, decimal_comma_);
    // The range is checked on the wide value, before it is narrowed to an index into the table and
    // row_of_ship_.
    if (ship.kind != Kind::Whole || ship.value < 0 || ship.value >= fo::kShips) {
      Problem(row.line, ship_at,
              "Ship: " + Quote(ship_text) + " is not a ship index from 0 to " +
                  std::to_string(fo::kShips - 1));
      return;
    }
    const int index = static_cast<int>(ship.value);
    // Lines count from 1, so 0 can mean that no row has named the ship. A second row is refused
    // whole, which leaves at most one change for a field.
    if (row_of_ship_[index] != 0) {
      Problem(row.line, ship_at,
              "ship " + std::to_string(index) + " has a row already, on line " +
                  std::to_string(row_of_ship_[index]));
      return;
    }
    row_of_ship_[index] = row.line;
    for (std::size_t cell = 0; cell < row.cells.size(); ++cell) {
      // An empty cell keeps the present value: under Ship,Hull,Speed the row 3,,120 leaves Hull
      // alone. Cells under an empty or unknown name are not read here.
      if (columns_[cell] && !row.cells[cell].empty()) {
        ReadCell({row.line, static_cast<int>(cell) + 1, index, *columns_[cell]}, row.cells[cell],
                 row.quoted[cell]);
      }
    }
  }

  // Lists each release once, in the order the rows first name them.
  void NameRelease(Release release) {
    if (std::find(patch_.releases.begin(), patch_.releases.end(), release) ==
        patch_.releases.end()) {
      patch_.releases.push_back(release);
    }
  }

  // Where a cell stands: its line and column, the ship of its row, the column it names.
  struct CellAt {
    int line;
    // The column in the file, counted from 1, for messages.
    int at;
    int ship;
    // An index into TableColumns, which can differ from the place in the file.
    std::size_t column;
  };

  // Checks one cell that is not empty and records a change if it gives the field another value.
  // Each failed check reports its problem and returns, so a cell brings at most one. The order
  // matters: markers first, then relative changes, then plain numbers.
  void ReadCell(const CellAt& cell, const std::string& text, bool quoted) {
    const Column& column = TableColumns()[cell.column];
    const auto problem = [&](const std::string& what) {
      Problem(cell.line, cell.at, column.name + ": " + what);
    };
    // In quotes the same letters can be a real name, so a text column takes them then. A number
    // column refuses them below, quoted or not.
    if (!quoted && column.kind != ColumnKind::Ship && IsMissingValueMarker(text)) {
      return ColumnProblem(
          cell.line, cell.at, cell.column, ColumnWide::MissingValue,
          Quote(text) +
              (column.IsField() && !ValueOf(present_, 0, column).is_text ? " "
                                                                         : " without quotes ") +
              kNoMarkers);
    }
    switch (column.kind) {
      case ColumnKind::Ship:
        // ReadRow has read this cell already.
        return;
      case ColumnKind::Release:
        if (const auto release = fo::ReleaseNamed(text)) {
          NameRelease(*release);
        } else {
          problem(Quote(text) + " is not a known release");
        }
        return;
      case ColumnKind::ListText:
        // Guards against a row whose ship index was changed or mixed up: the text must match that
        // ship's exactly.
        if (text != kShipListTexts[cell.ship]) {
          problem(Quote(text) + " is not the list text of ship " + std::to_string(cell.ship) +
                  ", " + Quote(kShipListTexts[cell.ship]) + ", which cannot be changed");
        }
        return;
      case ColumnKind::ShipField:
      case ColumnKind::SlotField:
        break;
    }
    const FieldValue before = ValueOf(present_, cell.ship, column);
    FieldValue after = before;
    std::string relative;
    if (before.is_text) {
      const NameCell name = ReadName(text);
      if (!name.problem.empty()) return problem(Quote(text) + " holds " + name.problem);
      // Measured in the bytes to be stored, and before the resize below, which would cut a longer
      // name without a word.
      if (name.bytes.size() > TextWidth(column)) {
        return problem(Quote(text) + " is " + std::to_string(name.bytes.size()) +
                       " characters long; the field holds " + std::to_string(TextWidth(column)));
      }
      after.bytes = name.bytes;
      // Padded to the full width, as the present value is; otherwise retyping a name without its
      // padding would count as a change.
      after.bytes.resize(TextWidth(column), ' ');
    } else if (IsMissingValueMarker(text)) {
      return ColumnProblem(cell.line, cell.at, cell.column, ColumnWide::MissingValue,
                           Quote(text) + " " + kNoMarkers);
    } else if (const RelativeCell change = ReadRelative(text, decimal_comma_);
               change.change || !change.problem.empty()) {
      if (!change.problem.empty()) return problem(change.problem);
      // Worked out from the present value: 25 with "*1.1" is 27.5 and becomes 28. The result is
      // tested at 64 bits, before it is narrowed.
      const std::int64_t value = change.change->Of(before.number);
      if (value < kNumberRange.low || value > kNumberRange.high) {
        return problem(Quote(text) + " makes " + std::to_string(value) + " of " +
                       std::to_string(before.number) + ", outside " +
                       std::to_string(kNumberRange.low) + ".." + std::to_string(kNumberRange.high));
      }
      after.number = static_cast<std::int16_t>(value);
      relative = std::string(WithoutEndSpaces(text));
    } else {
      const NumberCell number = ReadNumber(text, decimal_comma_);
      // Told apart from other bad numbers because a number format gives it to a whole column, and
      // one message then stands for all its cells.
      if (number.kind == Kind::ThousandsSeparator) {
        return ColumnProblem(cell.line, cell.at, cell.column, ColumnWide::ThousandsSeparator,
                             *NumberProblem(text, number, kNumberRange));
      }
      if (const auto wrong = NumberProblem(text, number, kNumberRange)) return problem(*wrong);
      // Comes after the range check, when the value is known to be a whole number. Taken as an
      // edit, 5.95E+03 would quietly turn 5947 into 5950.
      if (LooksRounded(number, before.number)) {
        return ColumnProblem(cell.line, cell.at, cell.column, ColumnWide::Rounded,
                             Quote(text) +
                                 " looks rounded by the spreadsheet's number format; format the "
                                 "column as a plain number");
      }
      after.number = static_cast<std::int16_t>(number.value);
    }
    // A cell that repeats the present value is no change, so a full dump with one edited cell
    // gives one change.
    if (after != before) {
      patch_.changes.push_back({cell.ship, cell.column, before, after, std::move(relative)});
    }
  }

  // The largest index there is, which no listed problem can have.
  static constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
  struct ColumnWideCount {
    std::size_t problem = kUnlisted;  // its index in the problems, if it is listed
    // Every cell with the problem, the one that was listed included.
    std::size_t cells = 0;
  };

  // Held by reference, so the table must outlive the reader.
  const ShipTable& present_;
  Patch patch_;
  char separator_ = ',';
  bool decimal_comma_ = false;
  std::vector<std::optional<std::size_t>> columns_;  // by header cell
  std::vector<UnnamedColumn> unnamed_;
  std::optional<std::size_t> ship_cell_;
  std::array<int, fo::kShips> row_of_ship_{};  // the line of each ship's row, 0 for none yet
  // Set once a row with another separator has been told; later rows of that kind are then passed
  // over in silence.
  bool mixed_told_ = false;
  std::map<std::pair<std::size_t, ColumnWide>, ColumnWideCount> column_wide_;
};

}  // namespace

Patch ReadPatch(std::string_view csv, const ShipTable& present) {
  return PatchReader(present).Read(csv);
}

// Works on its own copy, so the caller's table stays as it was. Each column is an index into
// TableColumns, as ReadCell stored it, and the change's earlier value is not compared with the
// table.
ShipTable Applied(ShipTable table, const std::vector<FieldChange>& changes) {
  for (const FieldChange& change : changes) {
    Store(table, change.ship, TableColumns()[change.column], change.after);
  }
  return table;
}

// For showing, not for a CSV cell: a text is put in quotes whatever it holds, padding included,
// and quotes inside are not doubled.
std::string ValueText(const FieldValue& value) {
  // Whole: the escapes keep it printable, and a name is short.
  return value.is_text ? "\"" + CsvText(value.bytes) + "\"" : std::to_string(value.number);
}

}  // namespace ship
