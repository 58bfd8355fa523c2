/*
 * Runs the editor program in a scratch folder and checks its exit code, standard output, standard
 * error and what became of the files. The larger tests are tables: a loop makes a fresh folder for
 * a row, fills it, runs the program there and compares. The sample overlays and the expected CSV
 * are both generated, so a dump is checked against the table the overlay was made from. The exit
 * codes told apart are 0 for success, 1 for a file or terminal that will not do, 2 for a wrong
 * command line and 255 for a file error at start-up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "ship/mods/table_csv.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using ship::Release;

// What stands as FLIGHT.OVL when the program starts. The trace prints the value as a number, so
// Missing shows as 0 and Unrecognised as 3; a new value put in between shifts those after it.
enum class Overlay { Missing, V1_0, V1_1, Unrecognised };

// One run and its outcome. The two texts are prefixes, so an empty one accepts any output on that
// stream; the check that one stream is empty then closes most of that gap.
struct Case {
  std::vector<std::string> arguments;
  Overlay overlay;
  int exit_code;
  std::string out_starts;  // what standard output begins with
  std::string err_starts;  // what standard error begins with
};

// Missing falls out of the switch to the empty string, which the test never writes: it asks for
// Missing first, so no empty FLIGHT.OVL is made.
std::string SampleFor(Overlay overlay) {
  switch (overlay) {
    case Overlay::V1_0:
      return tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
    case Overlay::V1_1:
      return tools::SampleOverlay(Release::V1_1, tools::kDefaultSeed);
    case Overlay::Unrecognised:
      return tools::SampleOverlay(std::nullopt, tools::kDefaultSeed);
    case Overlay::Missing:
      break;
  }
  return "";
}

TEST(CommandLine, AnswersEachOptionAndLeavesTheFileAsItWas) {
  // The overlay is made with kDefaultSeed but this table with 1, so the dump row passes only while
  // both seeds give the same table.
  const std::string v1_1_csv = ship::TableToCsv(Release::V1_1, tools::SampleTable(1));
  const Case cases[] = {
      {{"--help"}, Overlay::Missing, 0, "usage: tolvek-ship-editor", ""},
      {{"--version"}, Overlay::Missing, 0, "tolvek-ship-editor 1.", ""},
      {{"-h"}, Overlay::Missing, 0, "usage: tolvek-ship-editor", ""},
      {{"-V"}, Overlay::Missing, 0, "tolvek-ship-editor 1.", ""},
      {{"-h", "FLIGHT.OVL"}, Overlay::V1_0, 2, "", "usage: tolvek-ship-editor"},
      {{"--dump"}, Overlay::V1_1, 0, v1_1_csv, ""},
      {{"--dump"}, Overlay::Missing, 1, "", "tolvek-ship-editor: FLIGHT.OVL: File not found\n"},
      {{"--dump"}, Overlay::Unrecognised, 1, "", "tolvek-ship-editor: FLIGHT.OVL: no version"},
      // The editor needs a terminal, and without one opens nothing.
      {{}, Overlay::V1_0, 1, "", "tolvek-ship-editor: Tolvek Ship Editor needs a terminal\n"},
      {{}, Overlay::Missing, 1, "", "tolvek-ship-editor: Tolvek Ship Editor needs a terminal\n"},
      {{"--bogus"}, Overlay::Missing, 2, "", "usage: tolvek-ship-editor"},
      {{"--dump", "--help"}, Overlay::V1_0, 2, "", "usage: tolvek-ship-editor"},
      {{"FLIGHT.OVL", "other"}, Overlay::V1_0, 2, "", "usage: tolvek-ship-editor"},
      {{"FLIGHT.OVL"},
       Overlay::V1_0,
       1,
       "",
       "tolvek-ship-editor: Tolvek Ship Editor needs a terminal\n"},
  };
  for (const auto& c : cases) {
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    // The trace names only the first argument and the overlay, which is enough to tell apart rows
    // such as the three that start with --dump alone.
    SCOPED_TRACE(what + " with overlay " + std::to_string(static_cast<int>(c.overlay)));
    tests::ScratchFolder folder;
    const std::string sample = SampleFor(c.overlay);
    if (c.overlay != Overlay::Missing) folder.Write("FLIGHT.OVL", sample);

    const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, c.arguments, folder.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    // Cutting the output to the length of the prefix compares beginnings only. A shorter output is
    // left whole by substr and so fails, as it should.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    EXPECT_EQ(run.err.substr(0, c.err_starts.size()), c.err_starts);
    // Output goes to one stream or the other. For --help the prefix already forces text on
    // standard output, so this line demands that standard error be empty.
    EXPECT_TRUE(run.out.empty() || run.err.empty()) << run.err;
    // An error with exit code 1 must fit on one line. The usage text that comes with exit code 2
    // may take several, and 99 is only a loose bound for it.
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), c.exit_code == 1 ? 1 : 99);

    if (c.overlay == Overlay::Missing) {
      EXPECT_FALSE(folder.Holds("FLIGHT.OVL"));
    } else {
      EXPECT_EQ(folder.Read("FLIGHT.OVL"), sample);
    }
  }
}

// As GNU programs do: the name and version, then the copyright and the licence, which is
// LICENSE's own.
TEST(CommandLine, VersionTellsTheCopyrightAndTheLicence) {
  std::ifstream license(LICENSE_FILE);
  std::string copyright;
  while (std::getline(license, copyright) && !copyright.starts_with("Copyright ")) {
  }
  ASSERT_FALSE(copyright.empty()) << LICENSE_FILE << " has no copyright line";

  for (const char* option : {"--version", "-V"}) {
    tests::ScratchFolder folder;
    const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, {option}, folder.path());
    EXPECT_EQ(run.exit_code, 0) << option;
    std::istringstream out(run.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // An assertion that ends the test, since the lines are indexed up to 2 straight after; further
    // lines are allowed.
    ASSERT_GE(lines.size(), 3u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("tolvek-ship-editor 1.")) << lines[0];
    EXPECT_EQ(lines[1], copyright);
    EXPECT_NE(lines[2].find("MIT"), std::string::npos) << lines[2];
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Every file under the folder, by its path there, with its bytes; folders as "/".
std::map<std::string, std::string> Contents(const std::string& folder) {
  // A map keeps the names sorted, so two snapshots compare equal whatever order the folder is
  // walked in.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      contents[name] = "/";
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      contents[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      // Anything else, such as a pipe, is recorded by a mark and not opened, because reading a
      // pipe that has no writer could block the test.
      contents[name] = "?";
    }
  }
  return contents;
}

TEST(CommandLine, FindsTheFileByThePathGivenOrInTheFolderWhateverItsCase) {
  const std::string v1_1 = tools::SampleOverlay(Release::V1_1, tools::kDefaultSeed);
  const std::string v1_1_csv = ship::TableToCsv(Release::V1_1, tools::SampleTable(1));
  // Here standard output is compared whole and standard error by its beginning. Files are made in
  // the order listed, so a folder must come before what lies in it: "GAME" before
  // "GAME/Flight.Ovl".
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // "/" makes a folder
    std::vector<std::string> arguments;
    int exit_code;
    std::string out;
    std::string err;
  };
  // The row with FLIGHT.OVL.orig puts an empty FLIGHT.OVL beside it, so taking the folder's usual
  // file instead of the one named would show. The rows with two spellings of one name need a file
  // system that tells case apart. The --apply row lacks both its files, and the one reported is
  // GAME, not the change file.
  const Case cases[] = {
      {{{"flight.ovl", v1_1}}, {"--dump"}, 0, v1_1_csv, ""},
      {{{"GAME", "/"}, {"GAME/Flight.Ovl", v1_1}}, {"--dump", "GAME"}, 0, v1_1_csv, ""},
      {{{"GAME", "/"}, {"GAME/Flight.Ovl", v1_1}}, {"--dump", "GAME/"}, 0, v1_1_csv, ""},
      {{{"GAME", "/"}, {"GAME/FLIGHT.OVL.orig", v1_1}, {"GAME/FLIGHT.OVL", ""}},
       {"--dump", "GAME/FLIGHT.OVL.orig"},
       0,
       v1_1_csv,
       ""},
      {{{"-odd", v1_1}}, {"--dump", "--", "-odd"}, 0, v1_1_csv, ""},
      {{{"FLIGHT.OVL", v1_1}, {"flight.ovl", v1_1}},
       {"--dump"},
       1,
       "",
       "tolvek-ship-editor: this folder holds "},
      {{{"FLIGHT.OVL", v1_1}, {"flight.ovl", v1_1}},
       {},
       1,
       "",
       "tolvek-ship-editor: this folder holds "},
      {{}, {"nothing"}, 1, "", "tolvek-ship-editor: nothing: no such file or folder\n"},
      {{}, {"--dump", "nothing"}, 1, "", "tolvek-ship-editor: nothing: no such file or folder\n"},
      {{},
       {"--apply", "nothing", "GAME"},
       1,
       "",
       "tolvek-ship-editor: GAME: no such file or folder\n"},
      {{{"GAME", "/"}},
       {"GAME"},
       1,
       "",
       "tolvek-ship-editor: GAME: no FLIGHT.OVL in this folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    tests::ScratchFolder folder;
    for (const auto& [name, bytes] : c.files) {
      if (bytes == "/") {
        fs::create_directory(folder.PathOf(name));
      } else {
        folder.Write(name, bytes);
      }
    }
    const auto before = Contents(folder.path());
    const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, c.arguments, folder.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    // Where an error is expected it must be one line, even though only its beginning was compared;
    // where none is, no line may appear.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.err.empty() ? 0 : 1) << run.err;
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of
    // whole overlays.
    EXPECT_TRUE(Contents(folder.path()) == before) << "a file was made or changed";
  }
}

// Without a terminal the editor still opens its file: an error gives the report on standard
// output and its cause on standard error; a good file, that a terminal is needed.
TEST(CommandLine, AStartUpFileErrorIsReportedWithItsCauseEvenWithoutATerminal) {
  struct Case {
    std::string made;  // "folder" or "pipe", named FLIGHT.OVL
    std::vector<std::string> arguments;
    std::string cause;
  };
  const Case cases[] = {
      {"folder", {}, "FLIGHT.OVL is a folder"},
      {"pipe", {}, "FLIGHT.OVL is a named pipe, not a file"},
      {"folder", {"GAME"}, "GAME/FLIGHT.OVL is a folder"},
      {"pipe", {"GAME/FLIGHT.OVL"}, "GAME/FLIGHT.OVL is a named pipe, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made + (c.arguments.empty() ? "" : " " + c.arguments.front()));
    tests::ScratchFolder folder;
    // Both "GAME" and "GAME/FLIGHT.OVL" lead to the same place, so the cause must name the full
    // path even when only the folder was given.
    const std::string at = c.arguments.empty() ? "FLIGHT.OVL" : "GAME/FLIGHT.OVL";
    if (!c.arguments.empty()) fs::create_directory(folder.PathOf("GAME"));
    if (c.made == "folder") fs::create_directory(folder.PathOf(at));
    if (c.made == "pipe") {
      // No process opens the writing end, so a program that opened this pipe for plain reading
      // would hang here instead of reporting it.
      ASSERT_EQ(::mkfifo(folder.PathOf(at).c_str(), 0644), 0);
    }
    const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, c.arguments, folder.path());
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_TRUE(run.out.starts_with("\nPath/File access error in module SHIP     at address "))
        << run.out;
    // The report begins with a newline, so one of the two is already spent and just one more may
    // follow.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << "no wait for a key";
    EXPECT_EQ(run.err, "tolvek-ship-editor: " + c.cause + "\n");
  }
}

TEST(CommandLine, ADumpOfAFileCutInsideItsTableGivesTheWholeShipsAndAWarning) {
  const std::string sample = tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
  const std::int32_t base = ship::flight_ovl::MarkerOf(Release::V1_0).table_base;
  // Ship 12's entry is cut after its first byte.
  const std::string cut = sample.substr(0, ship::flight_ovl::EntryOffset(base, 12) + 1);
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", cut);
  const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, {"--dump"}, folder.path());
  EXPECT_EQ(run.exit_code, 1);
  // The last argument stops the expected CSV before ship 12, whose single byte must not be shown
  // as data. The exit code is 1 although this much is printed, so a script can tell that the dump
  // is partial.
  EXPECT_EQ(run.out, ship::TableToCsv(Release::V1_0, tools::SampleTable(1), 12));
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: FLIGHT.OVL ends inside its ship table: ships 12 to 16 lie "
            "beyond its end, and only the ships before are printed\n");
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), cut);
}

}  // namespace
