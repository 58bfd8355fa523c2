#pragma once

#include <string>

// A save into the game file that was cut (a kill, a power cut), as the command line meets it:
// undone, or told, before the file is read. Each says what it found in one line on standard
// error, and nothing when there was no cut save.
namespace app {

// Rolls the file back from its journal. False when a journal stands that could not be used:
// nothing may be written into the file then.
bool RollBackCutSave(const std::string& path);

// For a mode that only reads: tells of a cut save, changing nothing.
void TellCutSave(const std::string& path);

}  // namespace app
