#pragma once

namespace rt {
class Runtime;
}

namespace editor {

// Whether what the user sees differs from FLIGHT.OVL as last loaded or saved: the table in
// memory, or what committing the edited boxes of either form would make of it. Only the fields
// that a save writes count.
bool HasUnsavedChanges(rt::Runtime& runtime);

}  // namespace editor
