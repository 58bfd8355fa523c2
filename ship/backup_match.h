#pragma once

#include <optional>
#include <string>

// Whether a file beside the game file is a backup of it: a copy of the same file that can differ
// only in what a save writes. A backup left from another release or another install is not one,
// and copying it back would put the wrong game file in place.
namespace ship {

// Why the file at backup_path is not a backup of the game file at path, in words that fit a
// message ("it is of V1.1, this file of V1.1a"); nullopt when it is one: the same size and
// release, and the same bytes everywhere outside the ship table's fields. Both files are only
// read; a file error (a backup that cannot be read, say) is raised as rt::RuntimeError.
std::optional<std::string> NotBackupBecause(const std::string& path,
                                            const std::string& backup_path);

}  // namespace ship
