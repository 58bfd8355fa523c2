#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/files.h"

// Finding a save that was cut (its journal stands beside the file) and putting it right, by
// what the file holds now. Every session of ours on the game file looks first (game_file.h).
namespace ship {

// How long one of our programs waits for another to finish with the file.
inline constexpr std::chrono::seconds kLockPatience{5};

enum class CutSave : std::uint8_t {
  None,        // no journal stands: nothing to tell
  RolledBack,  // the file holds again what it held before the cut save
  Removed,     // a journal that had nothing to undo was removed: the file is as it was
  Left,        // a journal stands that was not used (see the message); the file is as it was
  Changed,     // a whole journal of this file stands, but fields of the file hold values the
               // save neither found nor wrote: nothing was rolled back (see KeepFile)
  Found,       // a journal stands that a save would roll back from; only reading was asked
};

struct Recovery {
  CutSave outcome = CutSave::None;
  // What to tell the user, in lines parted by '\r'; empty for None.
  std::string message;
  // Whether anything was written into the file (a rollback, whole or in part).
  bool file_changed = false;
  // Whether the journal still stands: saves are refused while it does.
  bool journal_stands = false;
  // For Changed: the fields that hold a third value, as "ship 5 Speed".
  std::vector<std::string> changed_fields;
};

// What the recovery may do.
enum class PutRight : std::uint8_t {
  Tell,      // nothing is written or removed: what would be done is told
  Roll,      // under an exclusive lock: a journal is rolled back or removed by the rule
  KeepFile,  // as Roll, and a journal whose fields the file no longer holds is removed too,
             // the file kept as it now is
};

// With the file at path open under `number` in `files` and locked (exclusively unless only
// telling), puts right the save whose journal stands at journal_path, by what the file holds:
//   - a journal cut while it was written (shorter than a whole one, none at all included) was
//     cut before any field was written: it is removed;
//   - every field holds what the journal says it held before: nothing to undo; removed;
//   - every field holds what the save was writing: the save was whole; removed;
//   - every field holds one or the other: the save was cut; the file is rolled back to before;
//   - any field holds a third value (the file was changed since by something that did not see
//     the journal, or replaced, or restored): nothing is rolled back (Changed);
//   - a journal that is not a plain file, damaged, or made for another file (identity, size or
//     release) is left, and told.
// Each is told in the result's message. Raises nothing.
Recovery RecoverOpen(rt::FileTable& files, int number, const std::string& path,
                     const std::string& journal_path, PutRight put_right);

// Whether a journal (or anything else) stands under the name journal_path.
bool JournalStands(const std::string& journal_path);

}  // namespace ship
