/*
 * Feeds argument lists to app::ParseCommandLine and compares what comes back, one test for lists
 * it accepts and one for lists it refuses. The result is a variant, so each test first asks
 * std::get_if which alternative it holds and only then looks inside. An accepted list must give a
 * whole CommandLine, a refused one the exact message of a UsageError.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::CommandLine;
using app::Mode;

TEST(ParseCommandLine, ReadsEachModeWithItsOperands) {
  struct Case {
    std::vector<std::string> arguments;
    CommandLine line;
  };
  // Fields a row leaves out keep CommandLine's defaults, so the comparison also catches an option
  // set by mistake. With --apply the first operand is the patch and the second the path, wherever
  // --dry-run stands.
  const Case cases[] = {
      {{}, {.mode = Mode::Edit}},
      {{"GAMES/TOLVEK"}, {.mode = Mode::Edit, .path = "GAMES/TOLVEK"}},
      {{"--", "-odd name"}, {.mode = Mode::Edit, .path = "-odd name"}},
      {{"--no-backup", "GAME"}, {.mode = Mode::Edit, .path = "GAME", .no_backup = true}},
      {{"GAME", "--no-mouse"}, {.mode = Mode::Edit, .path = "GAME", .no_mouse = true}},
      {{"-"}, {.mode = Mode::Edit, .path = "-"}},
      {{"--dump"}, {.mode = Mode::Dump}},
      {{"flight.ovl", "--dump"}, {.mode = Mode::Dump, .path = "flight.ovl"}},
      {{"--diff", "A", "B"}, {.mode = Mode::Diff, .before = "A", .after = "B"}},
      {{"--apply", "mod.csv"}, {.mode = Mode::Apply, .patch = "mod.csv"}},
      {{"--apply", "mod.csv", "GAME", "--dry-run"},
       {.mode = Mode::Apply, .path = "GAME", .patch = "mod.csv", .dry_run = true}},
      {{"--dry-run", "--apply", "mod.csv"},
       {.mode = Mode::Apply, .patch = "mod.csv", .dry_run = true}},
      {{"--help"}, {.mode = Mode::Help}},
      {{"--version"}, {.mode = Mode::Version}},
      {{"-h"}, {.mode = Mode::Help}},
      {{"-V"}, {.mode = Mode::Version}},
      {{"--", "-h"}, {.mode = Mode::Edit, .path = "-h"}},
  };
  for (const Case& c : cases) {
    const auto parsed = app::ParseCommandLine(c.arguments);
    const auto* line = std::get_if<CommandLine>(&parsed);
    // The message is streamed only when the check fails, so std::get does not throw on a good
    // parse.
    ASSERT_NE(line, nullptr) << std::get<app::UsageError>(parsed).message;
    EXPECT_TRUE(*line == c.line) << (c.arguments.empty() ? "" : c.arguments.front());
  }
}

TEST(ParseCommandLine, RefusesWhatNoModeTakes) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Messages use the long names even for short options, in the order given: -h --dump names --help
  // first, --dump --help names it last. Joined short options are not split, so -hV is one unknown
  // option.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"-v"}, "unknown option -v"},
      {{"-hV"}, "unknown option -hV"},
      {{"-h", "--dump"}, "--help and --dump cannot be combined"},
      {{"-V", "A"}, "too many operands for --version"},
      {{"--dump", "--help"}, "--dump and --help cannot be combined"},
      {{"--diff", "A"}, "--diff needs more operands"},
      {{"--diff", "A", "B", "C"}, "too many operands for --diff"},
      {{"--apply"}, "--apply needs more operands"},
      {{"A", "B"}, "too many operands for the editor"},
      {{"--help", "A"}, "too many operands for --help"},
      {{"--dry-run"}, "--dry-run does not go with the editor"},
      {{"--dump", "--dry-run"}, "--dry-run does not go with --dump"},
      {{"--dump", "--no-backup"}, "--no-backup does not go with --dump"},
      {{"--apply", "x.csv", "--no-mouse"}, "--no-mouse does not go with --apply"},
  };
  for (const Case& c : cases) {
    const auto parsed = app::ParseCommandLine(c.arguments);
    const auto* error = std::get_if<app::UsageError>(&parsed);
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
