#include <optional>

#include "app/cut_save.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/overlay_lookup.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_file.h"
#include "ship/mods/table_csv.h"

namespace app {

namespace {

constexpr int kError = 2;

// The table of a game file or folder; nullopt, told on standard error, if there is none to
// compare: a file error, no known release, or a file cut inside its table.
std::optional<ship::ShipTable> TableOf(const std::string& given) {
  std::string name = given;
  try {
    const OverlayPlace place = FindOverlay(given);
    name = place.path;
    rt::FileTable files;
    ship::GameFile file(files, place.path, ship::FileUse::Read);
    TellCutSave(file, false);
    const std::optional<ship::OverlayContents> contents = file.Read();
    file.Close();
    if (!contents) throw rt::RuntimeError(ship::kNoKnownRelease);
    const ship::OverlayContents& overlay = *contents;
    if (overlay.entries < ship::flight_ovl::kShips) {
      Complain(place.path +
               " ends inside its ship table: " + ship::ShipsBeyondTheEnd(overlay.entries));
      return std::nullopt;
    }
    return overlay.table;
  } catch (const LookupError& error) {
    Complain(error.what());
  } catch (const ship::FileHeld& held) {
    Complain(held.what());
  } catch (const rt::RuntimeError& error) {
    Complain(name + ": " + error.what());
  }
  return std::nullopt;
}

}  // namespace

int Diff(const CommandLine& line) {
  const std::optional<ship::ShipTable> before = TableOf(line.before);
  const std::optional<ship::ShipTable> after = TableOf(line.after);
  if (!before || !after) return kError;
  const ship::TableDiff diff = ship::DiffToCsv(*before, *after);
  if (Print(diff.csv) != 0) return kError;
  return diff.ships == 0 ? 0 : 1;
}

}  // namespace app
