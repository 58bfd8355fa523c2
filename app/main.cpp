// The command line of the editor, and its start.

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "runtime/terminal/tty/tty_terminal.h"
#include "ship/overlay_io.h"
#include "ship/table_csv.h"

namespace {

constexpr const char* kProgram = "tolvek-ship-editor";
constexpr const char* kFileName = "FLIGHT.OVL";  // always the one in the current folder

constexpr const char* kUsage =
    "usage: tolvek-ship-editor [--no-backup | --dump | --help | --version]\n"
    "Edits the table of ship types in FLIGHT.OVL in the current folder.\n"
    "  --no-backup  edit without first copying FLIGHT.OVL to FLIGHT.OVL.orig\n"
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

// The editor on this process's terminal. An error the editor reports itself (a file error at
// start-up) ends it with its exit code; one before the terminal is taken is a plain message.
int EditOverlay(bool backup) {
  // A save past a file-size limit then fails with "Disk full", told in a box with every edit
  // kept, instead of the signal ending the editor.
  std::signal(SIGXFSZ, SIG_IGN);
  std::optional<rt::TtyTerminal> terminal;
  try {
    terminal.emplace("Tolvek Ship Editor");
  } catch (const rt::RuntimeError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    return 1;
  }
  editor::Editor editor(*terminal, kFileName);
  editor.data().save_options.backup = backup;
  return editor.Run();
}

int Run(int argc, char** argv) {
  const std::string_view option = argc == 2 ? argv[1] : "";
  if (argc == 1) return EditOverlay(true);
  if (option == "--no-backup") return EditOverlay(false);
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
