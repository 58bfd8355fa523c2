#include "editor/editor.h"

#include <utility>

#include "editor/ship_form.h"
#include "editor/unsaved_changes.h"

namespace editor {

Editor::Editor(rt::Terminal& terminal, std::string overlay_path) : runtime_(terminal) {
  data_.overlay_path = std::move(overlay_path);
  runtime_.SetProgramData(&data_);
  // Closing the main window asks, as File > Exit does.
  runtime_.SetCloseHandler(kShipForm, &AskExit);
}

int Editor::Run() {
  return runtime_.Run(kShipForm);
}

bool Editor::HasUnsavedChanges() {
  return editor::HasUnsavedChanges(runtime_);
}

}  // namespace editor
