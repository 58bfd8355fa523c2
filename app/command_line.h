#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The command line: what the program is asked to do, read from its arguments alone.
namespace app {

enum class Mode : std::uint8_t { Edit, Dump, Diff, Apply, Revert, Help, Version };

struct CommandLine {
  Mode mode = Mode::Edit;
  std::optional<std::string> path;  // Edit, Dump, Apply, Revert: the game's folder or file
  std::string patch;                // Apply, Revert: the CSV, or "-" for standard input
  std::string before;               // Diff
  std::string after;                // Diff
  bool dry_run = false;             // Apply, Revert: tell the changes, write nothing
  bool no_backup = false;           // Edit, Apply: no copy of the file before it is first written
  bool no_mouse = false;            // Edit: the mouse left to the terminal
  bool keep_file = false;  // Apply, Revert: remove a cut save's journal that no longer fits

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// What is wrong with the arguments, for a line after the usage.
struct UsageError {
  std::string message;
};

// The arguments after the program's name. Options may stand anywhere; "--" ends them, so that a
// path beginning with "-" can be named.
std::variant<CommandLine, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

inline constexpr std::string_view kUsage =
    "usage: tolvek-ship-editor [--no-backup] [--no-mouse] [PATH]\n"
    "       tolvek-ship-editor --dump [PATH]\n"
    "       tolvek-ship-editor --diff BEFORE AFTER\n"
    "       tolvek-ship-editor --apply CSV [PATH] [--dry-run] [--no-backup]\n"
    "                          [--keep-file]\n"
    "       tolvek-ship-editor --revert CSV [PATH] [--dry-run] [--keep-file]\n"
    "       tolvek-ship-editor --help | --version\n"
    "Edits the table of ship types in the game's FLIGHT.OVL. PATH is the game's\n"
    "folder, in which FLIGHT.OVL is found whatever the case of its name, or the file\n"
    "itself under any name; without PATH, FLIGHT.OVL in the current folder.\n"
    "  --dump         print the table as CSV; the file is only read\n"
    "  --diff         print as CSV the fields that differ (exit 1 if any do, else 0)\n"
    "  --apply        set the fields that a CSV of --dump or --diff gives, or change\n"
    "                 them as its cells say (*1.1, +10%, -10%, +=25, -=25); a CSV of -\n"
    "                 is read from standard input\n"
    "  --revert       take a mod off: put back the backup's value of each field that\n"
    "                 still holds the CSV's value (needs PATH's backup, .orig added)\n"
    "  --dry-run      with --apply, --revert: print what would change, write nothing\n"
    "  --no-backup    save without first copying the file to its name with .orig\n"
    "                 added\n"
    "  --keep-file    with --apply, --revert: where a cut save's journal no longer\n"
    "                 fits the file, keep the file as it now is, remove the journal\n"
    "  --no-mouse     leave the mouse to the terminal, for selecting text\n"
    "  -h, --help     print this help\n"
    "  -V, --version  print the version, the copyright and the licence\n";

}  // namespace app
