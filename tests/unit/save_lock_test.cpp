// Two writers of ours take turns on one game file, and a save writes only into the file that
// still bears the name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/files.h"
#include "ship/format/table_fields.h"
#include "ship/mods/table_csv.h"
#include "ship/session/game_file.h"
#include "ship/session/overlay_save.h"
#include "ship/session/save_journal.h"
#include "tests/support/file_compare.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

// POSIX leaves this declaration to the program; Start passes it on so that the spawned editor gets
// the test's own environment.
extern char** environ;

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

constexpr Release kRelease = Release::V1_1;
// The file's bytes and the loaded table are both made from this seed, so they describe the same
// ships.
constexpr std::uint64_t kSeed = 5;

// Takes the table by value, so the caller's stays unchanged and can still be passed as the loaded
// one.
ship::ShipTable WithHull(ship::ShipTable table, int ship, std::int16_t hull) {
  table.records[ship].Hull = hull;
  return table;
}

// Makes the same change as WithHull, but in the file's raw bytes. Two bytes replace two, so the
// size stays the same.
std::string BytesWithHull(std::string bytes, int ship, std::int16_t hull) {
  const auto at = static_cast<std::size_t>(
      fo::FieldOffset(fo::MarkerOf(kRelease).table_base, ship, fo::ShipField::Hull));
  bytes.replace(at, 2, ship::EncodeInt16(hull));
  return bytes;
}

// Reads the hull straight from the file's bytes, so that a check does not depend on the code that
// saves.
std::int16_t HullIn(const std::string& file, int ship) {
  const auto at = static_cast<std::size_t>(
      fo::FieldOffset(fo::MarkerOf(kRelease).table_base, ship, fo::ShipField::Hull));
  return ship::DecodeInt16(std::string_view(file).substr(at, 2));
}

class SaveLockTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so both folder and original are ready
  // for the write.
  SaveLockTest() { folder.Write("FLIGHT.OVL", original); }

  tests::ScratchFolder folder;
  // Built from folder, which therefore has to stay declared before it.
  const std::string path = folder.PathOf("FLIGHT.OVL");
  const std::string original = tools::SampleOverlay(kRelease, kSeed);
  const ship::ShipTable loaded = tools::SampleTable(kSeed);
};

// A process that holds the lock on a file until told to let go.
class LockHolder {
 public:
  // Two pipes join the processes: locked_ brings one answer byte back from the child, and release_
  // carries no data, its closing being the signal to end. The constructor returns only after the
  // answer or the child's end, so held() is settled from then on.
  explicit LockHolder(const std::string& path) {
    if (::pipe(locked_) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ == 0) {
      ::close(locked_[0]);
      ::close(release_[1]);
      // Opened after the fork, so the open file and its lock are the child's own.
      rt::FileTable files;
      files.OpenForSave(path, 1);
      const char answer =
          files.Lock(1, rt::LockKind::Exclusive, std::chrono::seconds(30)) ? 'L' : 'x';
      // _exit ends the child without running the exit handlers and destructors it copied from the
      // test process.
      if (::write(locked_[1], &answer, 1) != 1) ::_exit(1);
      char ignored = 0;
      // Blocks until the parent closes its write end, when read returns 0. The child closed its
      // own copy of that end above; with it open, the end of the pipe would never come.
      while (::read(release_[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(locked_[1]);
    ::close(release_[0]);
    char answer = 0;
    // A child that dies before answering closes the last write end, so read gives 0 and held_
    // stays false instead of the test hanging.
    held_ = ::read(locked_[0], &answer, 1) == 1 && answer == 'L';
  }
  ~LockHolder() { LetGo(); }
  bool held() const { return held_; }
  // Ends the process, and with it its lock.
  void LetGo() {
    // Makes a second call harmless: the destructor calls this again after a test has already let
    // go.
    if (child_ <= 0) return;
    ::close(release_[1]);
    ::close(locked_[0]);
    // Waiting for the child's end means that its lock is gone before the caller's next save
    // begins.
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }

 private:
  int locked_[2]{};
  int release_[2]{};
  pid_t child_ = -1;
  bool held_ = false;
};

TEST_F(SaveLockTest, ALockHeldByAnotherProcessRefusesTheSaveUntilItLetsGo) {
  LockHolder holder(path);
  ASSERT_TRUE(holder.held());
  const ship::ShipTable edited = WithHull(loaded, 3, 1111);
  rt::FileTable files;
  try {
    // The holder does not let go by itself, so the save has to run out of its 200 milliseconds and
    // give up.
    ship::SaveOverlay(files, path, kRelease, edited, loaded,
                      {.backup = false, .lock_patience = std::chrono::milliseconds(200)});
    ADD_FAILURE() << "saved under another's lock";
  } catch (const ship::SaveFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "FLIGHT.OVL is being saved by another program; it has held the file for more "
                 "than 200 milliseconds; nothing was written");
    EXPECT_TRUE(failure.FileUnchanged());
  }
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));

  holder.LetGo();
  // The same FileTable serves again, so the refused save must not have left it unable to open or
  // lock the file.
  EXPECT_TRUE(ship::SaveOverlay(files, path, kRelease, edited, loaded, {.backup = false}).saved);
  EXPECT_EQ(HullIn(folder.Read("FLIGHT.OVL"), 3), 1111);
}

// Another program that takes no lock changes the file after the journal is made and before the
// table's writes: the write is refused, nothing is written, and the journal goes.
TEST_F(SaveLockTest, AFileChangedUnderTheSaveBeforeItsWritesIsRefusedAndKeptAsItIs) {
  // Differs from the original in one hull only, with the same size and marker, so only the file's
  // identity can give the replacement away.
  const std::string copy = BytesWithHull(original, 9, 999);
  // The index into the string is one less than read_position.
  const auto marker = static_cast<std::size_t>(fo::MarkerOf(kRelease).read_position - 1);
  struct Case {
    const char* what;
    std::function<std::string()> change;  // gives what the file holds after
    const char* message;
  };
  const Case cases[] = {
      {"replaced: a copy moved over its name",
       [&] {
         folder.Write("FLIGHT.OVL.new", copy);
         EXPECT_EQ(std::rename(folder.PathOf("FLIGHT.OVL.new").c_str(), path.c_str()), 0);
         return copy;
       },
       "FLIGHT.OVL was replaced by another file while it was saved; nothing was written"},
      {"grown by a byte",
       [&] {
         std::FILE* file = std::fopen(path.c_str(), "ab");
         std::fputc('x', file);
         std::fclose(file);
         return original + "x";
       },
       "FLIGHT.OVL changed its size while it was saved; nothing was written"},
      {"its marker overwritten",
       [&] {
         std::string bytes = original;
         // Spaces of the same length keep the file's size, so the size check cannot be what
         // refuses this case.
         bytes.replace(marker, fo::kMarkerReadLength, std::string(fo::kMarkerReadLength, ' '));
         // Mode r+b writes over the same file without cutting it to nothing first.
         std::FILE* file = std::fopen(path.c_str(), "r+b");
         std::fwrite(bytes.data(), 1, bytes.size(), file);
         std::fclose(file);
         return bytes;
       },
       "FLIGHT.OVL lost its version marker while it was saved; nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("FLIGHT.OVL", original);
    rt::FileTable files;
    bool changed = false;
    std::string after;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      // Once the journal is written, before the table's writes.
      if (changed || access.kind != rt::FileAccess::Kind::Write) return;
      // Later writes find the flag set, so the file is changed once. The change goes through stdio
      // and rename, not through files, and so does not call this hook again.
      changed = true;
      after = c.change();
    });
    try {
      ship::SaveOverlay(files, path, kRelease, WithHull(loaded, 3, 1111), loaded,
                        {.backup = false});
      ADD_FAILURE() << "saved into a file changed under it";
    } catch (const ship::SaveFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
      EXPECT_TRUE(failure.FileUnchanged());
    }
    EXPECT_TRUE(changed);
    // Compared with what the other program left, not with the original: its change has to survive
    // the refused save.
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after), "");
    EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
  }
}

// A failed table write takes its journal with it when undoing it worked, and leaves it, for the
// next session to roll the file back from, when undoing failed too; a journal whose own write
// fails leaves none.
TEST_F(SaveLockTest, AFailedWriteKeepsTheJournalOnlyWhileTheFileNeedsIt) {
  using Kind = rt::FileAccess::Kind;
  struct Case {
    const char* what;
    std::function<bool(const rt::FileAccess&, int)> fails;  // the access, the writes before it
    bool unchanged;
  };
  const Case cases[] = {
      {"the journal's write",
       [](const rt::FileAccess& a, int w) { return a.kind == Kind::Write && w == 0; }, true},
      {"the journal's flush",
       [](const rt::FileAccess& a, int) { return a.kind == Kind::Flush && a.number == 2; }, true},
      {"the 100th field write, undone",
       [](const rt::FileAccess& a, int w) { return a.kind == Kind::Write && w == 100; }, true},
      {"every field write from the 100th on",
       [](const rt::FileAccess& a, int w) { return a.kind == Kind::Write && w >= 100; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("FLIGHT.OVL", original);
    rt::FileTable files;
    int writes = 0;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      // Asked before the count goes up, so the first write, the journal's, is seen as 0 and the
      // 100th field write as 100.
      const bool fail = c.fails(access, writes);
      // A failing write is counted too. After the failure at 100 the undoing writes come as 101
      // and up: the case that tests for exactly 100 lets them through, while the one from 100 on
      // fails them as well.
      writes += access.kind == Kind::Write;
      if (fail) throw rt::RuntimeError("Device I/O error");
    });
    try {
      // The blank table has to differ from the loaded one in at least 100 fields, or the last two
      // cases would never fail a write.
      ship::SaveOverlay(files, path, kRelease, ship::ShipTable{}, loaded, {.backup = false});
      ADD_FAILURE() << "saved";
    } catch (const ship::SaveFailure& failure) {
      EXPECT_EQ(failure.FileUnchanged(), c.unchanged) << failure.what();
    }
    // The journal may remain only where the file could not be restored, since the next session
    // needs it to roll back.
    EXPECT_EQ(folder.Holds("FLIGHT.OVL.journal"), !c.unchanged);
    if (c.unchanged) {
      EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
    }
  }
}

// A cut save is rolled back under the exclusive lock only: beside a reader's shared lock the
// session waits, and refuses once its patience is out, the file as it was.
TEST_F(SaveLockTest, ARollBackBesideAReadersSharedLockWaitsOrRefuses) {
  // A FileTable of its own keeps the reader's lock apart from the session that is to roll back.
  rt::FileTable reader;
  reader.OpenReadOnly(path, 1);
  ASSERT_TRUE(reader.Lock(1, rt::LockKind::Shared, std::chrono::milliseconds(0)));
  ship::ShipTable writing = WithHull(loaded, 3, 1111);
  // The journal announces two changes but the file below gets only the first, as if the save had
  // been cut between them.
  writing.records[4].Hull = 2222;
  rt::FileTable files;
  // Opened just to take the size and identity that the journal records, and closed again before
  // the session starts.
  files.OpenReadOnly(path, 1);
  folder.Write("FLIGHT.OVL.journal",
               ship::EncodeJournal({kRelease, files.Size(1), files.Identity(1), loaded, writing}));
  files.CloseAllFiles();
  const std::string cut = BytesWithHull(original, 3, 1111);
  folder.Write("FLIGHT.OVL", cut);
  EXPECT_THROW(ship::GameFile(files, path, ship::FileUse::Save,
                              {.lock_patience = std::chrono::milliseconds(50)}),
               ship::FileHeld);
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), cut), "");
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.journal"));
  reader.CloseAllFiles();
  // With the reader gone the constructor itself rolls back: ship 3 returns from 1111 to its loaded
  // hull, and ship 4, never written, keeps its own.
  const ship::GameFile file(files, path, ship::FileUse::Save);
  EXPECT_EQ(file.cut_save().outcome, ship::CutSave::RolledBack);
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
}

// Runs the program without waiting for it; its standard error goes to err.
pid_t Start(const std::vector<std::string>& arguments, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // O_TRUNC empties the file at each start, so a refusal told in an earlier round cannot pass for
  // one of this round.
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn wants pointers to non-const char but does not write through them. They point into
  // arguments, which outlives the call.
  std::vector<char*> argv{const_cast<char*>(EDITOR_PROGRAM)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  // Failure comes back as the returned error number, and Start turns it into -1, which ExitOf
  // accepts.
  const int error = posix_spawn(&child, EDITOR_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// Gives -1 for a child that never started, could not be waited for or was ended by a signal. The
// racing test accepts only 0 and 1, so each of these fails it.
int ExitOf(pid_t child) {
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two --apply runs started together, each changing another ship: each either writes its change
// or refuses it, told; never does one report a change the file does not hold.
TEST_F(SaveLockTest, TwoApplyRunsRacingEachKeepTheirChangeOrRefuseIt) {
  struct Writer {
    int ship;
    std::int16_t hull;
    std::string patch;  // names in the folder
    std::string err;
  };
  // Different ships, so each writer's hull can be checked whatever the other one did.
  const Writer writers[] = {{3, 1111, "three.csv", "three.err"}, {5, 2222, "five.csv", "five.err"}};
  for (const Writer& writer : writers) {
    folder.Write(writer.patch,
                 ship::DiffToCsv(loaded, WithHull(loaded, writer.ship, writer.hull)).csv);
  }
  int saved = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    folder.Write("FLIGHT.OVL", original);
    pid_t children[2];
    // Both are started before either is waited for, or they would not overlap.
    for (int i = 0; i < 2; ++i) {
      children[i] = Start({"--apply", folder.PathOf(writers[i].patch), path, "--no-backup"},
                          folder.PathOf(writers[i].err));
    }
    // Both have ended before the file is read, so a change that the other run overwrote shows up
    // as lost.
    const int exit_codes[2] = {ExitOf(children[0]), ExitOf(children[1])};
    for (int i = 0; i < 2; ++i) {
      const int exit_code = exit_codes[i];
      const std::string err = folder.Read(writers[i].err);
      const std::int16_t hull = HullIn(folder.Read("FLIGHT.OVL"), writers[i].ship);
      if (exit_code == 0) {
        ++saved;
        EXPECT_EQ(hull, writers[i].hull) << "reported written, but lost";
      } else {
        EXPECT_EQ(exit_code, 1) << err;
        EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
      }
    }
    EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
  }
  // Counts both writers over 40 rounds: 80 if both save each time, 40 if one is refused each time.
  EXPECT_GE(saved, 40) << "in every round at least one writes";
}

}  // namespace
