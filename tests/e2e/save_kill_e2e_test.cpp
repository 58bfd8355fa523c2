// --apply and --revert killed at each system call of their run in turn, through a symbolic link
// and through the plain name (strace injects the kill): the next run, through the other name,
// finds the file as it was before or as the whole change made it, never mixed, and no journal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "ship/format/table_fields.h"
#include "ship/mods/table_csv.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unjournaled_save.h"
#include "tools/sample_overlay.h"

namespace {

constexpr ship::Release kRelease = ship::Release::V1_1;

// The calls a run makes, each killed at in turn; a read of the table's fields is killed at only
// every `stride`-th time, as a kill there is one before the next call of another kind.
struct Call {
  const char* name;
  int stride;
};
constexpr Call kCalls[] = {
    {"openat", 1},     {"newfstatat", 1}, {"fstat", 1},     {"fcntl", 1},     {"flock", 1},
    {"pread64", 97},   {"pwrite64", 1},   {"fsync", 1},     {"fdatasync", 1}, {"fallocate", 1},
    {"unlink", 1},     {"link", 1},       {"renameat2", 1}, {"ftruncate", 1}, {"lseek", 1},
    {"getdents64", 1}, {"close", 1},      {"readlink", 1},
};

struct Mode {
  const char* what;
  const char* option;  // --apply or --revert
  bool through_link;   // the killed run names the file through the link; the next the plain name
  int write_stride;    // of the table's writes, each stride-th is killed at
};

void PrintTo(const Mode& mode, std::ostream* out) {
  *out << mode.what;
}

class SaveKillTest : public ::testing::TestWithParam<Mode> {
 protected:
  SaveKillTest() {
    std::filesystem::create_directory(folder.PathOf("mods"));
    std::filesystem::create_symlink("../FLIGHT.OVL", folder.PathOf("mods/MY.OVL"));
    ship::ShipTable modded = stock;
    for (auto& record : modded.records) {
      record.Hull = static_cast<std::int16_t>(record.Hull + 1);
      record.Speed = static_cast<std::int16_t>(record.Speed + 1);
    }
    folder.Write("mod.csv", ship::DiffToCsv(stock, modded).csv);
    folder.Write("none.csv", "Ship\n");
    modded_bytes = tests::WithTable(original, kRelease, modded);
  }
  // The file as the killed run finds it, and as the whole change leaves it.
  std::string Before() const { return Revert() ? modded_bytes : original; }
  std::string After() const { return Revert() ? original : modded_bytes; }
  bool Revert() const { return std::string(GetParam().option) == "--revert"; }
  void Lay() const {
    folder.Write("FLIGHT.OVL", Before());
    for (const char* name : {"FLIGHT.OVL.orig", "mods/MY.OVL.orig", "FLIGHT.OVL.journal"}) {
      std::filesystem::remove(folder.PathOf(name));
    }
    if (Revert())
      folder.Write(GetParam().through_link ? "mods/MY.OVL.orig" : "FLIGHT.OVL.orig", original);
  }
  std::string Killed() const { return GetParam().through_link ? "mods/MY.OVL" : "FLIGHT.OVL"; }
  std::string Next() const { return GetParam().through_link ? "FLIGHT.OVL" : "mods/MY.OVL"; }

  tests::ScratchFolder folder;
  const std::string original = tools::SampleOverlay(kRelease, tools::kDefaultSeed);
  const ship::ShipTable stock = tools::SampleTable(tools::kDefaultSeed);
  std::string modded_bytes;
};

TEST_P(SaveKillTest, AKillAtAnyCallLeavesTheFileBeforeOrAfter) {
  if (std::string(STRACE_PROGRAM).empty()) GTEST_SKIP() << "strace is not installed";
  const Mode& mode = GetParam();
  Lay();
  const tests::ProgramRun whole =
      tests::RunProgram(TOLVEK_EDITOR, {mode.option, "mod.csv", Killed()}, folder.path());
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  ASSERT_TRUE(folder.Read("FLIGHT.OVL") == After());

  int kills = 0;
  for (const Call& call : kCalls) {
    const int stride = std::string(call.name) == "pwrite64" ? mode.write_stride : call.stride;
    for (int at = 1;; at += (at < 8 ? 1 : stride)) {
      SCOPED_TRACE(std::string(call.name) + " " + std::to_string(at));
      Lay();
      const std::string trace = folder.PathOf("trace");
      tests::RunProgram(
          STRACE_PROGRAM,
          {"-f", "-o", trace, "-e", std::string("trace=") + call.name, "-e",
           std::string("inject=") + call.name + ":signal=SIGKILL:when=" + std::to_string(at),
           TOLVEK_EDITOR, mode.option, "mod.csv", Killed()},
          folder.path());
      const bool killed = folder.Read("trace").find("killed by SIGKILL") != std::string::npos;
      if (!killed) break;
      ++kills;
      const tests::ProgramRun next = tests::RunProgram(
          TOLVEK_EDITOR, {"--apply", "none.csv", Next(), "--no-backup"}, folder.path());
      EXPECT_EQ(next.exit_code, 0) << next.err;
      const std::string now = folder.Read("FLIGHT.OVL");
      EXPECT_TRUE(now == Before() || now == After())
          << "mixed: " << tests::FirstDifference(now, Before()) << "\n"
          << next.err;
      EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
      EXPECT_FALSE(folder.Holds("mods/MY.OVL.journal"));
      for (const char* backup : {"FLIGHT.OVL.orig", "mods/MY.OVL.orig"}) {
        if (folder.Holds(backup)) {
          EXPECT_TRUE(folder.Read(backup) == original) << backup;
        }
      }
    }
  }
  EXPECT_GT(kills, 680 / mode.write_stride) << "the table's writes are killed at";
}

INSTANTIATE_TEST_SUITE_P(Runs, SaveKillTest,
                         ::testing::Values(Mode{"ApplyThroughALink", "--apply", true, 1},
                                           Mode{"ApplyThroughThePlainName", "--apply", false, 5},
                                           Mode{"RevertThroughALink", "--revert", true, 5},
                                           Mode{"RevertThroughThePlainName", "--revert", false, 5}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
