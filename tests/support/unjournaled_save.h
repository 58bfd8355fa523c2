#pragma once

#include <string>

#include "runtime/base/files.h"
#include "ship/format/ship_table.h"

// The table written into a game file without a lock, a journal or a backup: the bare writes
// that the tests of the file's format check, and what the session's tests compare with.
namespace tests {

// ReadTableToSave, then WriteTableWhole over what it read, on the file open under number.
void SaveTable(rt::FileTable& files, int number, ship::Release release,
               const ship::ShipTable& table);

// The bytes of a game file of the release with the table's fields put in, as a save puts them.
std::string WithTable(std::string bytes, ship::Release release, const ship::ShipTable& table);

}  // namespace tests
