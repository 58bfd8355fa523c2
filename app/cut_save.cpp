/*
 * Turns what the session found of a cut save into one complaint, and into the answer whether a
 * writing mode may go on.
 */
#include "app/cut_save.h"

#include "app/output.h"

namespace app {

bool TellCutSave(const ship::GameFile& file, bool writing) {
  const ship::Recovery& recovery = file.cut_save();
  if (recovery.message.empty()) return true;
  std::string line = OneLine(recovery.message);
  // A mode that only reads goes on even while the journal stands.
  const bool refused = writing && recovery.journal_stands;
  if (refused) {
    line += " Nothing was written.";
    if (recovery.outcome == ship::CutSave::Changed) {
      line += " To keep " + file.path() +
              " as it now is and remove the journal, run again with --keep-file.";
    }
  }
  Complain(line);
  return !refused;
}

}  // namespace app
