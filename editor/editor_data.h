#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "editor/table_history.h"
#include "runtime/base/files.h"
#include "runtime/forms/forms_runtime.h"
#include "ship/format/ship_table.h"
#include "ship/session/overlay_save.h"

namespace editor {

// What the text box in front held when it got the focus, or when the program last filled it,
// so that an undo can take back what was typed there since, and a redo put it back.
struct Typing {
  const rt::FormDesign* form = nullptr;
  int place = 0;
  std::string text;
  std::optional<std::string> undone;
};

inline constexpr int kShipBoxCount = 8;
inline constexpr int kSlotBoxCount = 4;

// What the procedures of both forms share: the ship data, the files, the table as FLIGHT.OVL
// holds it, and what the program last put into each box of the Ship form and of the Weapons
// form, so that a commit can tell a box the user edited from one that still shows the record or
// the slot.
struct EditorData {
  std::string overlay_path;  // as the user named it; our messages name the file so
  // The words of a file error that ended the start-up, kept for a line on its cause.
  std::string start_up_error;
  rt::FileTable files;
  ship::ShipData ship;
  int current_ship = 0;      // the ship the Ship form shows, 0..16
  int current_slot = 0;      // the slot the Weapons form shows, 0..7
  ship::ShipTable as_saved;  // as last loaded or saved, to tell unsaved changes
  // What the file's table held when last loaded or saved, to tell a change by another program;
  // empty after a save that failed part-way, when nobody knows.
  std::optional<ship::ShipTable> on_disk;
  ship::SaveOptions save_options;
  // The file as last loaded, saved or reloaded, to tell the user when it has changed since
  // (disk_changes.h); no more than one look in each interval.
  std::optional<rt::FileStamp> known_stamp;
  bool changed_on_disk = false;
  std::chrono::steady_clock::time_point last_disk_look;
  std::chrono::milliseconds disk_look_interval{1000};
  std::array<std::string, kShipBoxCount> shown_ship_texts;
  std::array<std::string, kSlotBoxCount> shown_slot_texts;
  TableHistory history;
  Typing typing;
};

inline EditorData& Data(rt::Runtime& runtime) {
  return runtime.ProgramData<EditorData>();
}

// The got-focus procedure of a text box: selects its whole text, wherever a click left the caret
// before, so that typing replaces it. A click that gives the focus places the caret after this.
template <const rt::FormDesign& form, int place>
void SelectTextOnFocus(rt::Runtime& runtime) {
  std::string text = runtime.GetProperty(form, place, rt::TextProperty::Text);
  runtime.SetProperty(form, place, rt::NumberProperty::SelStart, 0);
  runtime.SetProperty(form, place, rt::NumberProperty::SelLength, static_cast<int>(text.size()));
  Data(runtime).typing = {.form = &form, .place = place, .text = std::move(text)};
}

// The program has put a new text into a box the user had not edited: it is no typing to undo.
inline void NoteShownText(EditorData& data, const rt::FormDesign& form, int place,
                          const std::string& text) {
  if (data.typing.form != &form || data.typing.place != place) return;
  data.typing.text = text;
  data.typing.undone.reset();
}

// After the program has filled the form's boxes: what was typed before is no longer to undo.
inline void RestartTyping(rt::Runtime& runtime, const rt::FormDesign& form) {
  Typing& typing = Data(runtime).typing;
  if (typing.form != &form) return;
  typing.text = runtime.GetProperty(form, typing.place, rt::TextProperty::Text);
  typing.undone.reset();
}

}  // namespace editor
