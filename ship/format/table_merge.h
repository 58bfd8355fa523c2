#pragma once

#include <string>
#include <vector>

#include "ship/format/ship_table.h"
#include "ship/format/table_fields.h"

// The three-way merge of a ship table, field by field: what two writers made of one table they
// both started from. A field only one of them changed takes that one's value; a field both
// changed to the same value is no conflict; a field both changed to different values is a
// conflict, settled by the caller's choice of side.
namespace ship {

// One field of the file's table as the three tables hold it: its bytes in the file's form.
struct MergedField {
  FieldAt at;
  std::string base;
  std::string theirs;
  std::string yours;
};

struct TableMerge {
  // Yours, with every field that only they changed taking theirs; where both changed, yours.
  ShipTable yours_in_conflicts;
  // The same, but theirs where both changed.
  ShipTable theirs_in_conflicts;
  // Every field they changed, in the order of the walk over the fields, conflicts included.
  std::vector<MergedField> their_changes;
  // The fields both changed, to different values, in the same order.
  std::vector<MergedField> conflicts;
};

// Base is the table both started from; theirs and yours what each made of it. Only the fields
// the file holds are merged: what the tables' rooms beyond them hold comes from yours.
TableMerge MergeTables(const ShipTable& base, const ShipTable& theirs, const ShipTable& yours);

// "ship 5 (ZOR Bomber) Speed", "ship 3 (ZOR Fighter) Slot2.XAxis": the field, for a user.
std::string FieldLabel(const FieldAt& at);
// A field's bytes as a user reads them: a number in decimal, a name without its padding.
std::string FieldValueText(const FieldAt& at, const std::string& bytes);

}  // namespace ship
