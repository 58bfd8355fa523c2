#include "editor/editor.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/disk_changes.h"
#include "editor/key_help.h"
#include "editor/ship_form.h"
#include "editor/ship_overview.h"
#include "editor/undo_keys.h"
#include "editor/unsaved_changes.h"
#include "editor/weapons_form.h"
#include "runtime/forms/message_box_codes.h"
#include "runtime/screen/screen.h"

namespace editor {

namespace {

// The key-hint line's right end names the ship whose slots the Weapons form shows, when it is
// in front (it has no place of its own for the name), says whether there is anything to save,
// and whether the file changed on disk since it was loaded or saved.
void ShowStatus(rt::Runtime& runtime) {
  std::vector<std::string> told;
  if (runtime.ActiveForm() == &kWeaponsForm)
    told.emplace_back(ship::kShipListTexts[Data(runtime).current_ship]);
  const bool unsaved = HasUnsavedChanges(runtime);
  runtime.SetUnsavedEdits(unsaved);
  if (unsaved) told.emplace_back("Modified");
  if (ChangedOnDisk(Data(runtime))) told.emplace_back("Changed on disk");
  std::string status;
  for (const std::string& piece : told) status += (status.empty() ? "" : "  ") + piece;
  runtime.SetStatusText(status);
}

}  // namespace

rt::ScreenSize NeededScreenSize() {
  // Laid out once: the start-up asks twice, for the terminal and for the runtime.
  static const rt::ScreenSize needed = [] {
    // The About box is the tallest of the procedures' boxes; the others have one to three lines.
    std::vector<rt::Rect> areas = {
        rt::Runtime::DrawnArea(kShipForm),
        rt::Runtime::DrawnArea(kWeaponsForm),
        rt::Runtime::MessageBoxArea(kAboutMessage, rt::kMbOk, kAboutTitle),
    };
    for (const std::string_view page : kHelpPages)
      areas.push_back(rt::Runtime::MessageBoxArea(page, rt::kMbOk, kHelpTitle));
    int rows = 0;
    for (const rt::Rect& area : areas) rows = std::max(rows, area.top + area.height);
    // Every column: a box of a long message, an error's, may be as wide as the screen.
    return rt::ScreenSize{rt::kScreenColumns, std::min(rows, rt::kScreenRows)};
  }();
  return needed;
}

Editor::Editor(rt::Terminal& terminal, std::string overlay_path) : runtime_(terminal) {
  data_.overlay_path = std::move(overlay_path);
  runtime_.SetProgramData(&data_);
  // Closing the main window asks, as File > Exit does.
  runtime_.SetCloseHandler(kShipForm, &AskExit);
  runtime_.SetKeyProcedure(kShipForm, kShipsKey, &ShowShipOverview);
  runtime_.SetKeyProcedure(kShipForm, kReloadKey, &ReloadChanges);
  BindUndoKeys(runtime_);
  runtime_.SetDrawnRows(NeededScreenSize().rows);
  runtime_.SetKeyHints(KeyHints());
  runtime_.SetHelp(kHelpPages, kHelpTitle);
  runtime_.SetStatusProcedure(&ShowStatus);
}

int Editor::Run() {
  return runtime_.Run(kShipForm);
}

bool Editor::HasUnsavedChanges() {
  return editor::HasUnsavedChanges(runtime_);
}

}  // namespace editor
