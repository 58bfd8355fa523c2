#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "runtime/base/files.h"

// Finding a save that was cut (its journal stands beside the file) and undoing it. Every program
// of ours that opens the game file looks first: the editor at start-up, --apply, --revert and
// --dump, and every save before it writes.
namespace ship {

// How long one of our programs waits for another to finish with the file.
inline constexpr std::chrono::seconds kLockPatience{5};

enum class CutSave : std::uint8_t {
  None,        // no journal stands: nothing to tell
  RolledBack,  // the file holds again what it held before the cut save; the journal is gone
  Left,        // a journal stands that was not used (see the message); the file is as it was
  Found,       // a whole journal stands, and only reading was asked: nothing was done
};

struct Recovery {
  CutSave outcome = CutSave::None;
  // What to tell the user, in lines parted by '\r'; empty for None.
  std::string message;
};

// With the file at path open under `number` in `files` and locked: a journal that stands is
// applied when it is whole and names this file (same identity and size, the release's marker in
// place), and then removed; anything else is left as it is and told. Without roll_back nothing
// is written: a journal that stands is only told (Found).
Recovery RecoverOpen(rt::FileTable& files, int number, const std::string& path, bool roll_back);

// At a program's start: where a journal stands beside the file at path, opens the file (for
// reading and writing, or for reading only without roll_back), waits for its lock and recovers
// as RecoverOpen does. Raises nothing: a file that cannot be opened or locked is told (Left).
Recovery RecoverCutSave(rt::FileTable& files, const std::string& path, bool roll_back);

// Whether a journal (or anything else) stands under the journal's name of the file at path.
bool JournalStands(const std::string& path);

}  // namespace ship
