#pragma once

#include <string>

#include "app/command_line.h"
#include "app/mod_inputs.h"
#include "ship/format/ship_table.h"
#include "ship/mods/table_patch.h"

// How --apply and --revert write the table and tell each change.
namespace app {

// Writes the table through the editor's save path, in the session that read the inputs: a
// backup first unless refused, only the fields' bytes, all or nothing; a change by another
// program since the inputs were read is refused. True when it is written; else the cause is
// told on standard error. The session is closed either way.
bool SaveTable(const CommandLine& line, ModInputs& inputs, const ship::ShipTable& table);

// A report that cannot be written once the file is (a pipe closed early) is told by the exit
// status: the signal would end the program unannounced, as if nothing had been written.
void KeepRunningOnAClosedPipe();

// Prints the report of `count` changed fields of the file at path: 0, or kChangedUnreported,
// told on standard error, when it cannot be written.
int PrintWritten(const std::string& report, const std::string& path, const std::string& count);

// "ship 3 (ZOR Fighter) Hull: 243 -> 1200", without a line end; a change relative to the value
// before with its cell: "ship 3 (ZOR Fighter) Speed: 660 -> 726 (*1.1)".
std::string ChangeLine(const ship::FieldChange& change);

// "1 field", "2 fields".
std::string FieldCount(std::size_t count);

}  // namespace app
