#pragma once

#include <optional>

#include "runtime/forms/forms_runtime.h"
#include "ship/format/ship_table.h"

// Another program's changes to FLIGHT.OVL, merged field by field into the editor's table: what
// a save writes when the file changed since it was loaded or saved, and what F5 takes.
namespace editor {

enum class MergeFor { Save, Reload };

// Merges the file's table as it is now (theirs) and yours, both made from base, asking the user
// where it must: a save whether to write the merge, and either which side wins the fields both
// changed. The table to write or to hold; nothing when the user chose to do nothing. Where the
// file's fields are those of base, yours, without a question.
std::optional<ship::ShipTable> AskMerge(rt::Runtime& runtime, const ship::ShipTable& base,
                                        const ship::ShipTable& theirs, const ship::ShipTable& yours,
                                        MergeFor use);

// The editor holds `table` from now on, and `on_disk` as what the file holds: the boxes of both
// forms show it, but for those the user has edited, which keep what was typed.
void HoldTable(rt::Runtime& runtime, const ship::ShipTable& table, const ship::ShipTable& on_disk);

}  // namespace editor
