// save-bench: a one-cell --apply, durable as a save is, against the floor of the same durable
// pattern in the system's calls alone (journal-floor) and against sqlite3's durable UPDATE of
// one blob of the table's field bytes in journal_mode=DELETE, each a process of its own, taking
// turns; prints a Markdown table of the medians and the ratios against their targets.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

extern char** environ;

namespace {

namespace fo = ship::flight_ovl;

constexpr const char* kUsage = "usage: save-bench [--rounds N]\n";

// A one-cell --apply against the floor and against sqlite3.
constexpr double kFloorTarget = 1.5;
constexpr double kSqliteTarget = 0.8;

// The bytes of the table's fields, which a save journals and writes: the blob sqlite3 updates.
constexpr std::int64_t kTableFieldBytes = fo::kShips * fo::KnownBytesPerEntry();

// The program's run, from its start to its end, in ms; its output goes nowhere.
double TimedRun(const std::vector<std::string>& argv, const std::string& folder) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + argv[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + argv[0]);
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Verdict(double ratio, double target) {
  char text[96];
  if (ratio <= target) {
    std::snprintf(text, sizeof text, "≤ %.1f ×: met", target);
  } else {
    std::snprintf(text, sizeof text, "≤ %.1f ×: **missed** by %.0f %%", target,
                  100 * (ratio / target - 1));
  }
  return text;
}

int Main(int argc, char** argv) {
  int rounds = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::stoi(argv[++i]));
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }

  const tests::ScratchFolder folder;
  const std::string sample = tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed);
  folder.Write("FLIGHT.OVL", sample);
  folder.Write("floor.ovl", sample);
  folder.Write("1.csv", "Ship,Hull\n3,1201\n");
  folder.Write("2.csv", "Ship,Hull\n3,1202\n");
  const std::string hull = std::to_string(
      fo::FieldOffset(fo::MarkerOf(ship::Release::V1_0).table_base, 3, ship::ShipField::Hull));
  const std::string blob = "randomblob(" + std::to_string(kTableFieldBytes) + ")";
  // Durable as a save is: the rollback journal, each commit flushed.
  const std::string pragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; ";
  TimedRun({"sqlite3", "-batch", "-init", "/dev/null", "ships.db",
            pragmas + "CREATE TABLE ships (id INTEGER PRIMARY KEY, fields BLOB); " +
                "INSERT INTO ships VALUES (1, " + blob + ");"},
           folder.path());
  // The first change makes the backup, once: every round after it is a player's later change.
  TimedRun({EDITOR_PROGRAM, "--apply", "2.csv"}, folder.path());

  std::vector<double> apply;
  std::vector<double> floor;
  std::vector<double> sqlite;
  // Taking turns, so that a change in the machine's load or the disk's touches all alike.
  for (int round = 0; round < rounds; ++round) {
    const std::string turn = std::to_string(1 + round % 2);
    apply.push_back(TimedRun({EDITOR_PROGRAM, "--apply", turn + ".csv"}, folder.path()));
    floor.push_back(TimedRun({JOURNAL_FLOOR_PROGRAM, "floor.ovl", hull, turn}, folder.path()));
    sqlite.push_back(TimedRun({"sqlite3", "-batch", "-init", "/dev/null", "ships.db",
                               pragmas + "UPDATE ships SET fields = " + blob + " WHERE id = 1;"},
                              folder.path()));
  }

  const double mine = Median(apply);
  const double lowest = Median(floor);
  const double theirs = Median(sqlite);
  std::printf(
      "A durable change of one cell, each a process of its own: medians of %d rounds taking "
      "turns, in one folder. The floor `journal-floor` makes the save's pattern in system calls "
      "alone (create, write and flush a 2 KB journal, flush the folder, one `pwrite`, "
      "`fdatasync`, remove the journal, flush the folder); `sqlite3` updates one %d-byte blob "
      "in `journal_mode=DELETE` with `synchronous=FULL`.\n\n",
      rounds, static_cast<int>(kTableFieldBytes));
  std::printf("| Durable one-cell change | ms | `--apply` / it | Target |\n");
  std::printf("|---|--:|--:|---|\n");
  std::printf("| `--apply` of one cell | %.2f |  |  |\n", mine);
  std::printf("| Floor: the journal pattern alone | %.2f | %.2f | %s |\n", lowest, mine / lowest,
              Verdict(mine / lowest, kFloorTarget).c_str());
  std::printf("| `sqlite3` UPDATE of one blob | %.2f | %.2f | %s |\n", theirs, mine / theirs,
              Verdict(mine / theirs, kSqliteTarget).c_str());
  std::printf(
      "\nThe floor takes %.2f × the time of `sqlite3`'s UPDATE: both flush four times, the floor "
      "its new journal, the folder, the file and the folder again after the journal's removal, "
      "`sqlite3` its journal twice, the folder and the database, leaving the removal of its "
      "journal unflushed.\n",
      lowest / theirs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "save-bench: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "save-bench: %s\n", error.what());
    return 1;
  }
}
