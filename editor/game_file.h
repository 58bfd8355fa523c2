#pragma once

#include "runtime/forms/forms_runtime.h"

// The editor's work on FLIGHT.OVL: reading it at start-up and saving the table into it, with
// the boxes that tell the user what became of it.
namespace editor {

// Detects the release of the file and reads its ship table into the editor's data, then tells
// the release found and, where the file cannot be saved to, why. The table of a file whose
// release is unknown lies nowhere known: nothing is read, and the records stay blank. A file
// error is kept in the data, for a line on its cause, and let through to end the program.
void LoadGameFile(rt::Runtime& runtime);

// Asks, then writes the table back into the file, in place, merged with what another program
// changed in it since it was loaded or saved. A failure is told in a box and loses nothing: the
// table and the boxes stay as they are, to be saved again.
void SaveChanges(rt::Runtime& runtime);

// Merges what another program changed in the file since it was loaded or saved into the table,
// without writing: edits not saved stay, and where both changed a field the user chooses.
void ReloadGameFile(rt::Runtime& runtime);

}  // namespace editor
