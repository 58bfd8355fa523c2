#pragma once

#include <string>
#include <string_view>

#include "ship/format/ship_table.h"

// The ship table as comma-separated values, for reading and comparing outside the editor.
namespace ship {

// A header row, then one row per ship, each line ended by a line feed. Columns:
//   Release, Ship (index 0..16), ListText, ShortName, LongName, EnginePower, FwdShield,
//   RearShield, Hull, Speed, CPFileName, then for each slot N from 0 to 7: SlotN.XAxis,
//   SlotN.YAxis, SlotN.ZAxis, SlotN.ProjCount.
// Numbers are plain decimals. Texts are whole, padding included, with each byte outside
// printable ASCII written as \xHH and a backslash as \\ (CsvText). A field holding a comma or a
// quote, or beginning or ending with a space, is quoted, its quotes doubled.
// `ships` rows are written: fewer than 17 for a file that holds only the first entries whole.
std::string TableToCsv(Release release, const ShipTable& table, int ships = flight_ovl::kShips);

// What differs between two tables, field by field, in the form of TableToCsv: the columns Release,
// Ship and ListText and those of the fields that differ in some row, in the dump's order; then one
// row for each ship with a field that differs, holding its ship index, its list text (so that a
// mod names its ships) and the fields' values in `after`; every other cell is empty.
struct TableDiff {
  std::string csv;
  int ships = 0;  // the rows written
};
TableDiff DiffToCsv(const ShipTable& before, const ShipTable& after);

// The bytes of a text in printable ASCII: "A\0B\\" gives "A\x00B\\\\" (as written in C++).
std::string CsvText(std::string_view bytes);

}  // namespace ship
