#pragma once

#include "editor/editor_data.h"

// Whether FLIGHT.OVL changed on disk since the editor loaded, saved or reloaded it, told by one
// look at its name (its identity, size and time of writing) and never by reading it.
namespace editor {

// The file as it stands now is the one the editor knows: after a load, a save or a reload.
void NoteFileKnown(EditorData& data);

// Whether the file changed since, looked at no more often than data.disk_look_interval; between
// looks, what the last look found.
bool ChangedOnDisk(EditorData& data);

}  // namespace editor
