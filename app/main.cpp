// The command line of the editor, and its start.

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "runtime/runtime_error.h"
#include "ship/overlay_io.h"
#include "ship/table_csv.h"

namespace {

constexpr const char* kProgram = "tolvek-ship-editor";
constexpr const char* kFileName = "FLIGHT.OVL";  // always the one in the current folder

constexpr const char* kUsage =
    "usage: tolvek-ship-editor [--dump | --help | --version]\n"
    "Edits the table of ship types in FLIGHT.OVL in the current folder.\n"
    "  --dump     print that table as CSV; the file is only read\n"
    "  --help     print this help\n"
    "  --version  print the version\n";

struct Overlay {
  ship::Release release;
  ship::ShipTable table;
};

std::string KnownReleases() {
  std::string names;
  for (const auto& marker : ship::flight_ovl::kMarkers) {
    names += (names.empty() ? "" : ", ") + std::string(marker.text);
  }
  return names;
}

// Reads FLIGHT.OVL without ever creating or writing it.
Overlay ReadOverlay() {
  rt::FileTable files;
  const int number = files.NextFileNumber();
  files.OpenReadOnly(kFileName, number);
  const auto release = ship::DetectRelease(files, number);
  if (!release) throw rt::RuntimeError("no version marker of " + KnownReleases() + " found");
  Overlay overlay{*release, {}};
  ship::LoadTable(files, number, *release, overlay.table);
  files.CloseAllFiles();
  return overlay;
}

int Print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the output\n", kProgram);
    return 1;
  }
  return 0;
}

int Dump() {
  const Overlay overlay = ReadOverlay();
  return Print(ship::TableToCsv(overlay.release, overlay.table));
}

// Stands in for the editor until its forms exist: the release found and the table.
int ShowOverlay() {
  const Overlay overlay = ReadOverlay();
  const auto& marker = ship::flight_ovl::MarkerOf(overlay.release);
  return Print(std::string(marker.found_text) + "\n" + std::string(marker.edition_text) + "\n\n" +
               ship::TableToCsv(overlay.release, overlay.table));
}

int Run(int argc, char** argv) {
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (argc == 1) return ShowOverlay();
  if (option == "--dump") return Dump();
  if (option == "--help") return Print(kUsage);
  if (option == "--version") return Print(std::string(kProgram) + " " + TOLVEK_VERSION + "\n");
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const rt::RuntimeError& error) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, kFileName, error.what());
    return 1;
  }
}
