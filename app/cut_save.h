#pragma once

#include "ship/session/game_file.h"

// A save into the game file that was cut (a kill, a power cut), as the command line meets it:
// put right, or told, by the session that opened the file. What it found is said in one line on
// standard error, and nothing when there was no cut save.
namespace app {

// Tells what the session found. For a mode that writes, false when a journal still stands that
// could not be used: nothing may be written into the file then, and the line says how to go on.
bool TellCutSave(const ship::GameFile& file, bool writing);

}  // namespace app
