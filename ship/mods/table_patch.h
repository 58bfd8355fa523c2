#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ship/format/ship_table.h"
#include "ship/mods/table_columns.h"

// Reading back the CSV form of the ship table (a whole dump, or a diff of a few cells) as
// changes to a table, as spreadsheets and data tools save it (DecodePatch, CsvReader; the
// separator is the one the header uses). Columns are named by the header, rows by their Ship
// cell; both may come in any subset and order. An empty cell changes nothing, and so does one
// that holds the field's present value. A cell that differs holds a value the field can hold, as
// the dump prints it (ReadNumber, ReadName), or in a number field a change relative to the present
// value (ReadRelative): a patch holds stored values, so that every dump and every diff can be
// applied back. What the patch holds is read one line at a time.
namespace ship {

// What a number field can hold, and so what a change may store.
struct NumberRange {
  int low;
  int high;
};
inline constexpr NumberRange kNumberRange = {-32768, 32767};

struct PatchProblem {
  int line = 0;
  int column = 0;  // the cell, from 1; 0 for the whole line
  std::string message;
};

struct FieldChange {
  int ship = 0;
  std::size_t column = 0;  // in TableColumns
  FieldValue before;
  FieldValue after;
  // The cell of a change relative to the value before ("*1.1", "+10%", "-=25"); empty for a
  // value given whole.
  std::string relative;
};

// Problems beyond these are counted, not listed: a patch of a million bad rows is told in a page.
inline constexpr std::size_t kMostProblemsListed = 100;
// The widest sheet of a spreadsheet: a header of more cells is refused, unread.
inline constexpr std::size_t kMostColumns = 16384;

struct Patch {
  std::vector<FieldChange> changes;    // in the order of the rows, then of the columns
  std::vector<PatchProblem> problems;  // in the order of the file, up to kMostProblemsListed
  std::size_t unlisted_problems = 0;   // those found beyond them
  // What was passed over, to be told: columns without a name that hold nothing or row numbers.
  std::vector<std::string> notes;
  std::vector<Release> releases;  // those the Release cells name, each once, in order
};

// The changes the CSV makes to `present`, or every problem that stops it.
Patch ReadPatch(std::string_view csv, const ShipTable& present);

// The table with the changes made.
ShipTable Applied(ShipTable table, const std::vector<FieldChange>& changes);

// A field's value as its cell would hold it, for telling a change: a number as it is, a text in
// quotes with the escapes of the CSV form.
std::string ValueText(const FieldValue& value);

}  // namespace ship
