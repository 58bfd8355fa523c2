/*
 * Reads the table in a short read-only session and prints it as CSV only after the file is closed,
 * so the game's file is not held while standard output is written. The exit code is 0 only when
 * the whole table was read and printed.
 */
#include <optional>
#include <utility>

#include "app/cut_save.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/overlay_lookup.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_file.h"
#include "ship/mods/table_csv.h"

namespace app {

// Prints the table; a file cut inside its table gives the rows it holds whole, and a warning.
int Dump(const CommandLine& line) {
  // Stands outside the try: a LookupError passes on to main, which tells it.
  const OverlayPlace place = FindOverlay(line.path);
  ship::OverlayContents overlay;
  try {
    rt::FileTable files;
    ship::GameFile file(files, place.path, ship::FileUse::Read);
    TellCutSave(file, false);
    std::optional<ship::OverlayContents> contents = file.Read();
    file.Close();
    if (!contents) throw rt::RuntimeError(ship::kNoKnownRelease);
    overlay = std::move(*contents);
  } catch (const ship::FileHeld& held) {
    Complain(held.what());
    return 1;
  } catch (const rt::RuntimeError& error) {
    Complain(place.path + ": " + error.what());
    return 1;
  }
  if (const int status = Print(ship::TableToCsv(overlay.release, overlay.table, overlay.entries));
      status != 0) {
    return status;
  }
  if (overlay.entries == ship::flight_ovl::kShips) return 0;
  // The rows are already out; the warning and the 1 let a script know that they are not the whole
  // table.
  Complain(place.path + " ends inside its ship table: " + ship::ShipsBeyondTheEnd(overlay.entries) +
           ", and only the ships before are printed");
  return 1;
}

}  // namespace app
