#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/overlay_lookup.h"
#include "runtime/base/files.h"
#include "ship/format/overlay_file.h"
#include "ship/mods/table_patch.h"
#include "ship/session/game_file.h"

// What --apply and --revert read before they change anything: the mod, the game's file whole,
// and the file's backup, the base that mods are measured against. The file is read in the
// session that writes it (exclusive from the read to the write; shared for --dry-run).
namespace app {

// Far beyond any real mod (a whole dump is about 10 KB); a larger patch is refused unread.
inline constexpr std::int64_t kPatchCap = std::int64_t{64} << 20;

struct ModInputs {
  std::string patch_name;  // as messages name it: "standard input" for "-"
  std::string csv;
  OverlayPlace place;
  std::unique_ptr<rt::FileTable> files;
  std::unique_ptr<ship::GameFile> session;
  ship::OverlayContents overlay;
  std::string backup_path;
  // The backup's table, when a backup of this file stands beside it.
  std::optional<ship::ShipTable> backup;
  // Why the file that stands under the backup's name is not a backup of this file.
  std::optional<std::string> not_backup;
};

// Everything read, or nullopt when something cannot be, told on standard error.
std::optional<ModInputs> ReadModInputs(const CommandLine& line);

// The mod read against a table, its problems and notes told on standard error; nullopt, with
// the closing line that nothing was written, when it has problems.
std::optional<ship::Patch> ReadMod(const ModInputs& inputs, const ship::ShipTable& against);

// "FLIGHT.OVL.orig is not a backup of FLIGHT.OVL (it is of V1.1, this file of V1.1a)"
std::string NotBackupLine(const ModInputs& inputs);

}  // namespace app
