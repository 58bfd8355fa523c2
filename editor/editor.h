#pragma once

#include <string>

#include "editor/editor_data.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/screen/geometry.h"

namespace rt {
class Terminal;
}

namespace editor {

// The smallest terminal that holds everything the editor draws: its two forms with their
// shadows and menus, and its message boxes.
rt::ScreenSize NeededScreenSize();

// The whole editor on a terminal: the Ship form as start form, the Weapons form on demand, and
// the data both share.
class Editor {
 public:
  // The editor works on "FLIGHT.OVL" in the current folder; tests name another file.
  explicit Editor(rt::Terminal& terminal, std::string overlay_path = "FLIGHT.OVL");

  // Runs until the user exits; returns the exit code.
  [[nodiscard]] int Run();

  // Whether the table, or an edited box, differs from FLIGHT.OVL as last loaded or saved.
  bool HasUnsavedChanges();

  rt::Runtime& runtime() { return runtime_; }
  const EditorData& data() const { return data_; }
  EditorData& data() { return data_; }

 private:
  EditorData data_;
  rt::Runtime runtime_;
};

}  // namespace editor
