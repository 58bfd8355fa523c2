#include "editor/game_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/box_types.h"
#include "editor/disk_changes.h"
#include "editor/editor_data.h"
#include "editor/file_merge.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_file.h"
#include "ship/format/ship_table.h"
#include "ship/format/table_fields.h"
#include "ship/session/game_file.h"
#include "ship/session/overlay_recovery.h"
#include "ship/session/overlay_save.h"

namespace editor {
namespace {

constexpr std::string_view kCr = "\r";
constexpr std::string_view kVersionTitle = "Version Info...";
constexpr std::string_view kCutSaveTitle = "Interrupted Save...";

// The version box: the release found, or an empty box when none is.
void TellRelease(rt::Runtime& runtime, const std::optional<ship::Release>& release) {
  std::string message;
  std::string_view title;
  if (release) {
    const auto& marker = ship::flight_ovl::MarkerOf(*release);
    message = std::string(marker.found_text) + std::string(kCr) + std::string(marker.edition_text);
    title = kVersionTitle;
  }
  runtime.MessageBox(message, kNoticeBox, title);
}

// The boxes of our own that follow the version box when the file cannot be saved to.
std::string NotFoundMessage(const std::string& path) {
  return path + " was not found,\rso an empty one was made. It holds no ship\rtable, and no " +
         "changes can be saved to it.";
}
std::string UnknownReleaseMessage(const std::string& path) {
  return path + " is not a file of a known release.\rIts ship table cannot be found, and no " +
         "changes\rcan be saved to it.";
}
std::string CutShortMessage(const std::string& path, int entries) {
  return path + " ends inside its ship table:\r" + ship::ShipsBeyondTheEnd(entries) +
         "\rand show blank. No changes can be saved to it.";
}

// What a session at start-up found: the cut save it put right, and the file's contents.
struct Loaded {
  ship::Recovery cut_save;
  std::optional<ship::OverlayContents> contents;
  bool made = false;
};

// Opens the file (an empty one is made where none stands, as the editor always has), puts a cut
// save right and reads it, and lets go of it before anything is shown. A file error is kept,
// for a line on its cause once the error report is written, and goes on to end the program.
Loaded LoadKeepingStartUpError(EditorData& data, bool keep_file) {
  try {
    ship::GameFile file(data.files, data.overlay_path, ship::FileUse::Load,
                        {.keep_file = keep_file});
    Loaded loaded{file.cut_save(), file.Read(), file.made()};
    file.Close();
    return loaded;
  } catch (const rt::RuntimeError& error) {
    data.start_up_error = error.what();
    throw;
  }
}

// What a box of our own must add after the version box, if anything.
std::string Unsaveable(const EditorData& data, bool missing, int entries) {
  if (!data.ship.release) {
    return missing ? NotFoundMessage(data.overlay_path) : UnknownReleaseMessage(data.overlay_path);
  }
  if (entries < ship::flight_ovl::kShips) return CutShortMessage(data.overlay_path, entries);
  return "";
}

// What a save did beside writing, such as removing what a backup cut short left, in one box.
void TellNotes(rt::Runtime& runtime, const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  std::string message;
  for (const std::string& note : notes) {
    if (!message.empty()) message += kCr;
    message += note;
  }
  runtime.MessageBox(message, kNoticeBox, kSaveTitle);
}

// Where the first save that changed the file left the file as it was.
std::string BackupMadeNote(const std::string& path) {
  return "A backup of the file as it was is kept in " +
         std::filesystem::path(ship::BackupPathOf(path)).filename().string();
}

// Writes the table back, in place. Where another program has changed the file since it was
// loaded or saved, what it changed is merged with yours first, as the user agrees.
void WriteTable(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  const ship::ShipTable yours = data.ship.table;
  ship::ShipTable table = yours;
  std::optional<ship::ShipTable> expected = data.on_disk;
  std::vector<std::string> notes;
  try {
    for (;;) {
      const ship::SaveResult result = ship::SaveOverlay(
          data.files, data.overlay_path, *data.ship.release, table, expected, data.save_options);
      if (result.saved) {
        notes = result.notes;
        if (result.backup_made) notes.push_back(BackupMadeNote(data.overlay_path));
        break;
      }
      // Merged anew from what the editor knew whenever the file changes again before the write.
      const std::optional<ship::ShipTable> merged =
          AskMerge(runtime, *data.on_disk, result.on_disk, yours, MergeFor::Save);
      if (!merged) return;
      table = *merged;
      expected = result.on_disk;
    }
    HoldTable(runtime, table, table);
    NoteFileKnown(data);
    // Told once the editor holds the table as saved, which the line behind the box shows.
    TellNotes(runtime, notes);
  } catch (const ship::SaveFailure& failure) {
    if (!failure.FileUnchanged()) data.on_disk.reset();
    std::string message = failure.what();
    message += "\r" + data.overlay_path +
               (failure.FileUnchanged() ? " was not changed." : " may be partly written.");
    runtime.MessageBox(message + "\rYour changes are kept: you can save again.", kNoticeBox,
                       kSaveTitle);
  }
}

// Why the file beside the game file that a save would keep as its backup is not one of it;
// nothing when there is none, or when it is one, or when the save makes none. A file that no
// longer holds a whole table of the release it was loaded as, or that cannot be opened, the save
// itself refuses and tells why, and no question about its backup comes first.
std::optional<std::string> BackupMismatch(EditorData& data) {
  if (!data.save_options.backup) return std::nullopt;
  try {
    ship::GameFile file(data.files, data.overlay_path, ship::FileUse::Read);
    const std::optional<ship::OverlayContents> contents = file.Read();
    if (!contents || contents->release != data.ship.release ||
        contents->entries != ship::flight_ovl::kShips) {
      return std::nullopt;
    }
    std::optional<std::string> why = file.Backup().not_backup;
    file.Close();
    return why;
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

// A save never replaces a backup that stands, so one that is not a backup of this file would
// leave the file with none: the user says first whether to save so.
bool AgreedToSaveWithoutBackup(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  const std::optional<std::string> why = BackupMismatch(data);
  if (!why) return true;
  const std::string backup = ship::BackupPathOf(data.overlay_path);
  const std::string name = std::filesystem::path(backup).filename().string();
  const int answer = runtime.MessageBox(
      backup + " is not a backup of this file (" + *why + "): save without a backup?\r\r" +
          "To have a new backup made, move " + name + " away and save again.",
      kConfirmBox, kSaveTitle);
  return answer == rt::kAnswerYes;
}

}  // namespace

void LoadGameFile(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  data.ship = {};
  // A save that was cut is put right before the file is read, so that the editor starts from
  // the table as it was before it.
  Loaded loaded = LoadKeepingStartUpError(data, false);
  const ship::Recovery& cut_save = loaded.cut_save;
  if (cut_save.outcome == ship::CutSave::Changed) {
    const int answer = runtime.MessageBox(
        cut_save.message + "\r\rKeep " + data.overlay_path +
            " as it now is, and remove the journal?\rNo leaves both, and refuses saves.",
        kConfirmBox, kCutSaveTitle);
    if (answer == rt::kAnswerYes) {
      loaded = LoadKeepingStartUpError(data, true);
      if (!loaded.cut_save.message.empty()) {
        runtime.MessageBox(loaded.cut_save.message, kNoticeBox, kCutSaveTitle);
      }
    }
  } else if (!cut_save.message.empty()) {
    runtime.MessageBox(cut_save.message, kNoticeBox, kCutSaveTitle);
  }
  int entries = 0;
  if (loaded.contents) {
    data.ship.release = loaded.contents->release;
    data.ship.table = loaded.contents->table;
    entries = loaded.contents->entries;
  }
  data.on_disk = data.ship.table;
  data.as_saved = data.ship.table;
  NoteFileKnown(data);
  TellRelease(runtime, data.ship.release);
  const std::string unsaveable = Unsaveable(data, loaded.made, entries);
  if (!unsaveable.empty()) runtime.MessageBox(unsaveable, kNoticeBox, kVersionTitle);
}

void SaveChanges(rt::Runtime& runtime) {
  const int answer =
      runtime.MessageBox("About to save changes!\r     Are you sure?    ", kConfirmBox, kSaveTitle);
  if (answer != rt::kAnswerYes) return;
  if (!Data(runtime).ship.release) {
    runtime.MessageBox(
        Data(runtime).overlay_path + " is not a file of a known release.\rNothing was saved.",
        kNoticeBox, kSaveTitle);
    return;
  }
  if (!AgreedToSaveWithoutBackup(runtime)) return;
  WriteTable(runtime);
}

void ReloadGameFile(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  const auto refuse = [&](const std::string& why) {
    runtime.MessageBox(why + "\rNothing was taken.", kNoticeBox, kReloadTitle);
  };
  if (!data.ship.release) return refuse(data.overlay_path + " is not a file of a known release.");
  // The stamp before the read: a change during the read shows at the next look.
  const std::optional<rt::FileStamp> stamp = rt::StampOf(data.overlay_path);
  ship::OverlayContents contents;
  try {
    ship::GameFile file(data.files, data.overlay_path, ship::FileUse::Read);
    std::optional<ship::OverlayContents> read = file.Read();
    file.Close();
    if (!read) throw rt::RuntimeError(ship::kNoKnownRelease);
    contents = std::move(*read);
  } catch (const ship::FileHeld& held) {
    return refuse(held.what());
  } catch (const rt::RuntimeError& error) {
    return refuse(data.overlay_path + ": " + error.what());
  }
  if (contents.release != data.ship.release || contents.entries != ship::flight_ovl::kShips)
    return refuse(data.overlay_path + " no longer holds a whole table of the release it was\r" +
                  "loaded as.");
  // After a save that failed part-way nobody knows what the file held: the table as last saved
  // is the nearest.
  const ship::ShipTable base = data.on_disk.value_or(data.as_saved);
  std::optional<ship::ShipTable> held = data.ship.table;
  if (ship::TableFieldBytes(contents.table) == ship::TableFieldBytes(base)) {
    runtime.MessageBox(data.overlay_path + " has not changed\rsince it was loaded or saved.",
                       kNoticeBox, kReloadTitle);
  } else {
    held = AskMerge(runtime, base, contents.table, data.ship.table, MergeFor::Reload);
    if (!held) return;
  }
  HoldTable(runtime, *held, contents.table);
  data.known_stamp = stamp;
  data.changed_on_disk = false;
}

}  // namespace editor
