// The rollback journal: a save cut at any of its calls is put right by the next session, by
// what the file holds; a journal that is not whole, or not of this file, is never applied.

#include "ship/session/save_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ship/format/table_fields.h"
#include "ship/session/game_file.h"
#include "ship/session/overlay_recovery.h"
#include "ship/session/overlay_save.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unjournaled_save.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::CutSave;
using ship::Release;
using Kind = rt::FileAccess::Kind;

constexpr Release kRelease = Release::V1_1a;
constexpr std::uint64_t kSeed = 21;

class SaveJournalTest : public ::testing::Test {
 protected:
  SaveJournalTest() {
    folder.Write("FLIGHT.OVL", original);
    std::filesystem::create_directory(folder.PathOf("mods"));
    std::filesystem::create_symlink("../FLIGHT.OVL", folder.PathOf("mods/MY.OVL"));
  }

  // The journal a save of the table edited would write now.
  ship::Journal JournalOfTheFile() {
    rt::FileTable files;
    files.OpenReadOnly(path, 1);
    return {kRelease, files.Size(1), files.Identity(1), loaded, edited};
  }
  // What the editor's next start finds and does, through the name given.
  ship::Recovery NextStart(const std::string& name, bool keep_file = false) {
    rt::FileTable files;
    ship::GameFile file(files, name, ship::FileUse::Load, {.keep_file = keep_file});
    return file.cut_save();
  }
  ship::Recovery NextStart() { return NextStart(path); }
  // "before", "after", or where the file is neither.
  std::string State() {
    const std::string now = folder.Read("FLIGHT.OVL");
    if (now == original) return "before";
    if (now == saved) return "after";
    return "mixed: " + tests::FirstDifference(now, original);
  }
  ship::SaveResult Save(rt::FileTable& files, const std::string& name) {
    return ship::SaveOverlay(files, name, kRelease, edited, loaded, {.backup = false});
  }
  // A save through name, killed at its kill_at-th write of a table field.
  void KillAtFieldWrite(const std::string& name, int kill_at) {
    const std::string outcome = tests::InChildProcess([&]() -> std::string {
      rt::FileTable files;
      int writes = 0;
      files.SetAccessHook([&](const rt::FileAccess& access) {
        if (access.kind == Kind::Write && access.number == 1 && ++writes == kill_at) ::_exit(0);
      });
      Save(files, name);
      return "saved";
    });
    ASSERT_EQ(outcome, "");
    ASSERT_TRUE(folder.Holds("FLIGHT.OVL.journal"));
  }

  tests::ScratchFolder folder;
  const std::string path = folder.PathOf("FLIGHT.OVL");
  const std::string link = folder.PathOf("mods/MY.OVL");
  const std::string journal_path = folder.PathOf("FLIGHT.OVL.journal");
  const std::string original = tools::SampleOverlay(kRelease, kSeed);
  const ship::ShipTable loaded = tools::SampleTable(kSeed);
  const ship::ShipTable edited = tools::SampleTable(kSeed + 1);
  const std::string saved = tests::WithTable(original, kRelease, edited);
};

// Counts the calls of a save, each run of reads of the table's fields as one call.
struct Calls {
  int seen = 0;
  bool reading_fields = false;
  // Whether the access begins a new call.
  bool Next(const rt::FileAccess& access) {
    const bool field_read =
        access.kind == Kind::Read && access.count < 100 && access.count != fo::kMarkerReadLength;
    if (field_read && reading_fields) return false;
    reading_fields = field_read;
    ++seen;
    return true;
  }
};

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3u;
  }
  return hash;
}

TEST_F(SaveJournalTest, AJournalReadsBackAsItWasWrittenAndNotWhenCutOrChanged) {
  const ship::Journal journal = JournalOfTheFile();
  const std::string bytes = ship::EncodeJournal(journal);
  ASSERT_EQ(bytes.size(), ship::JournalLength());
  EXPECT_EQ(ship::DecodeJournal(bytes), journal);
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 1;
  // The release's place one past the last, under a checksum that holds.
  std::string no_release = bytes;
  no_release[8] = static_cast<char>(std::size(fo::kMarkers));
  std::string sum;
  for (int i = 0; i < 8; ++i) {
    sum += static_cast<char>((Fnv1a(no_release.substr(0, bytes.size() - 8)) >> (8 * i)) & 0xFF);
  }
  no_release.replace(bytes.size() - 8, 8, sum);
  const std::string torn[] = {"", bytes.substr(0, bytes.size() - 1), flipped, bytes + "x",
                              no_release};
  for (const std::string& bad : torn) EXPECT_FALSE(ship::DecodeJournal(bad)) << bad.size();

  // Cut while written: shorter, and as far as it goes the start of a journal.
  for (const std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{900}}) {
    EXPECT_TRUE(ship::IsCutJournal(bytes.substr(0, length))) << length;
  }
  EXPECT_FALSE(ship::IsCutJournal(bytes));
  EXPECT_FALSE(ship::IsCutJournal("not ours"));
}

// A save killed at each of its calls in turn (opens, reads, looks, the lock, writes, flushes,
// removals), through the link and through the plain name: the next start, through the other
// name, finds the file before or after the save, never mixed, and no journal is left.
TEST_F(SaveJournalTest, ASaveKilledAtAnyCallIsPutRightThroughEveryName) {
  struct Names {
    const char* what;
    std::string saver;
    std::string next;
  };
  const Names names[] = {{"saved through the link", link, path},
                         {"saved through the name", path, link}};
  for (const Names& n : names) {
    SCOPED_TRACE(n.what);
    int calls = 0;
    for (int kill_at = 1;; ++kill_at) {
      SCOPED_TRACE("killed at call " + std::to_string(kill_at));
      folder.Write("FLIGHT.OVL", original);
      const std::string outcome = tests::InChildProcess([&]() -> std::string {
        rt::FileTable files;
        Calls calls;
        files.SetAccessHook([&](const rt::FileAccess& access) {
          if (calls.Next(access) && calls.seen == kill_at) ::_exit(0);
        });
        Save(files, n.saver);
        return "saved after " + std::to_string(calls.seen);
      });
      if (outcome.starts_with("saved")) {
        calls = kill_at - 1;
        break;
      }
      const ship::Recovery recovery = NextStart(n.next);
      EXPECT_FALSE(recovery.journal_stands) << recovery.message;
      const std::string state = State();
      EXPECT_TRUE(state == "before" || state == "after") << state << "\n" << recovery.message;
      EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
      EXPECT_FALSE(folder.Holds("mods/MY.OVL.journal"));
    }
    EXPECT_GT(calls, 690);
    EXPECT_EQ(State(), "after");
  }
}

// A save cut through a link leaves its journal beside the file itself: a save through the plain
// name rolls it back first, and nothing undoes that save's change later.
TEST_F(SaveJournalTest, ASaveCutThroughALinkIsFoundThroughThePlainName) {
  KillAtFieldWrite(link, 200);
  ship::ShipTable speedy = loaded;
  speedy.records[5].Speed = 5555;
  rt::FileTable files;
  const ship::SaveResult result =
      ship::SaveOverlay(files, path, kRelease, speedy, std::nullopt, {.backup = false});
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(NextStart(link).outcome, CutSave::None);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), tests::WithTable(original, kRelease, speedy));
}

// Through a hard link in another folder the journal is not found; the save through the plain
// name writes over the mixed table, and the journal found later through the hard link sees a
// field that neither table holds: it undoes nothing.
TEST_F(SaveJournalTest, AJournalBesideAHardLinkNeverUndoesALaterChange) {
  const std::string hard = folder.PathOf("mods/HARD.OVL");
  ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
  const std::string outcome = tests::InChildProcess([&]() -> std::string {
    rt::FileTable files;
    int writes = 0;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      if (access.kind == Kind::Write && access.number == 1 && ++writes == 200) ::_exit(0);
    });
    Save(files, hard);
    return "saved";
  });
  ASSERT_EQ(outcome, "");
  ASSERT_TRUE(folder.Holds("mods/HARD.OVL.journal"));
  ship::ShipTable speedy = loaded;
  speedy.records[5].Speed = 5555;
  rt::FileTable files;
  EXPECT_TRUE(
      ship::SaveOverlay(files, path, kRelease, speedy, std::nullopt, {.backup = false}).saved);
  const std::string written = folder.Read("FLIGHT.OVL");

  const ship::Recovery recovery = NextStart(hard);
  EXPECT_EQ(recovery.outcome, CutSave::Changed);
  EXPECT_EQ(recovery.changed_fields, std::vector<std::string>{"ship 5 Speed"});
  EXPECT_NE(recovery.message.find("ship 5 Speed"), std::string::npos) << recovery.message;
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), written);
  rt::FileTable again;
  EXPECT_THROW(ship::SaveOverlay(again, hard, kRelease, speedy, std::nullopt), ship::SaveFailure);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), written);
  // Kept as it is, when asked.
  EXPECT_EQ(NextStart(hard, true).outcome, CutSave::Removed);
  EXPECT_FALSE(folder.Holds("mods/HARD.OVL.journal"));
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), written);
}

// By what the file holds: a file put back or replaced since the cut save is never rolled back.
TEST_F(SaveJournalTest, AFileRestoredOrReplacedSinceTheCutSaveIsNotRolledBack) {
  const std::string fresh = tools::SampleOverlay(kRelease, kSeed + 7);
  struct Case {
    const char* what;
    std::function<void()> since;
    CutSave outcome;
    std::string left;
  };
  const Case cases[] = {
      {"restored from the backup (cp over it)", [&] { folder.Write("FLIGHT.OVL", original); },
       CutSave::Removed, original},
      {"replaced by a fresh copy (rm, then cp)",
       [&] {
         ::unlink(path.c_str());
         folder.Write("FLIGHT.OVL", fresh);
       },
       CutSave::Changed, fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("FLIGHT.OVL", original);
    // A fresh copy may get the old one's inode again, or not: the answer is the same.
    KillAtFieldWrite(path, 200);
    c.since();
    const ship::Recovery recovery = NextStart();
    EXPECT_EQ(recovery.outcome, c.outcome) << recovery.message;
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == c.left);
    ::unlink(journal_path.c_str());
  }
}

// A journal that had nothing to undo is removed, with a note, and saves go on: cut while it was
// written (0 bytes too), a save cut before its first field write, and a whole save whose
// journal's removal was cut.
TEST_F(SaveJournalTest, AJournalWithNothingToUndoIsRemovedWithANote) {
  const std::string bytes = ship::EncodeJournal(JournalOfTheFile());
  struct Case {
    const char* what;
    std::string journal;
    std::string file;
    const char* note;
  };
  const Case cases[] = {
      {"empty", "", original, "it was cut while it was written"},
      {"cut while written", bytes.substr(0, 1000), original, "it was cut while it was written"},
      {"before any field was written", bytes, original, "cut before it changed anything"},
      {"only its removal cut", bytes, saved, "the save it was made for was whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("FLIGHT.OVL", c.file);
    folder.Write("FLIGHT.OVL.journal", c.journal);
    const ship::Recovery recovery = NextStart();
    EXPECT_EQ(recovery.outcome, CutSave::Removed);
    EXPECT_NE(recovery.message.find(c.note), std::string::npos) << recovery.message;
    EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == c.file);
  }
  folder.Write("FLIGHT.OVL", original);
  folder.Write("FLIGHT.OVL.journal", "");
  rt::FileTable files;
  EXPECT_TRUE(Save(files, path).saved);
  EXPECT_EQ(State(), "after");
}

// A journal that stands beside the file is applied only when whole and of this very file; any
// other is left as it stands, with the file, and told.
TEST_F(SaveJournalTest, AJournalNotWholeOrOfAnotherFileIsNeverApplied) {
  ship::Journal whole = JournalOfTheFile();
  std::swap(whole.before, whole.after);
  folder.Write("FLIGHT.OVL", saved);
  const std::string bytes = ship::EncodeJournal(whole);
  std::string flipped = bytes;
  flipped[100] ^= 0x20;
  ship::Journal of_another_release = whole;
  of_another_release.release = Release::V1_0;
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"its checksum wrong", [&] { folder.Write("FLIGHT.OVL.journal", flipped); },
       "it is not a whole journal"},
      {"of another release",
       [&] { folder.Write("FLIGHT.OVL.journal", EncodeJournal(of_another_release)); },
       "it was written for another file than"},
      {"a link to a whole one",
       [&] {
         folder.Write("elsewhere", bytes);
         ASSERT_EQ(::symlink(folder.PathOf("elsewhere").c_str(), journal_path.c_str()), 0);
       },
       "it is not a plain file"},
      {"a folder", [&] { ASSERT_EQ(::mkdir(journal_path.c_str(), 0755), 0); },
       "it is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const ship::Recovery recovery = NextStart();
    EXPECT_EQ(recovery.outcome, CutSave::Left);
    EXPECT_NE(recovery.message.find(c.why), std::string::npos) << recovery.message;
    EXPECT_NE(recovery.message.find("restore it from its backup; then remove"), std::string::npos);
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == saved);
    // Only reading (--dump) says the same, and never that --apply would roll it back.
    {
      rt::FileTable files;
      ship::GameFile file(files, path, ship::FileUse::Read);
      EXPECT_EQ(file.cut_save().outcome, CutSave::Left);
      EXPECT_EQ(file.cut_save().message.find("--apply"), std::string::npos);
    }
    // Nor does a save write past it.
    rt::FileTable files;
    EXPECT_THROW(ship::SaveOverlay(files, path, kRelease, edited, loaded), ship::SaveFailure);
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == saved);
    std::filesystem::remove_all(journal_path);
  }

  // A save cut half way: every field holds one table or the other.
  std::string mixed = saved;
  const auto half = static_cast<std::size_t>(fo::EntryOffset(fo::MarkerOf(kRelease).table_base, 9));
  mixed.replace(0, half, original.substr(0, half));
  folder.Write("FLIGHT.OVL", mixed);
  folder.Write("FLIGHT.OVL.journal", bytes);
  {
    rt::FileTable files;
    ship::GameFile file(files, path, ship::FileUse::Read);
    EXPECT_EQ(file.cut_save().outcome, CutSave::Found);
    EXPECT_NE(file.cut_save().message.find("run --apply, to roll it back"), std::string::npos);
  }
  const ship::Recovery recovery = NextStart();
  EXPECT_EQ(recovery.outcome, CutSave::RolledBack);
  EXPECT_EQ(recovery.message, "A save into " + path + " was cut before it was whole.\r" + path +
                                  " was rolled back from " + journal_path +
                                  " to what it held before that save.");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == saved);
}

// A whole journal whose fields the file holds one or the other of, but written for another file
// (another identity, or another size): nothing is rolled back into it.
TEST_F(SaveJournalTest, AJournalOfAnotherFileIsNeverRolledBack) {
  std::string mixed = saved;
  const auto half = static_cast<std::size_t>(fo::EntryOffset(fo::MarkerOf(kRelease).table_base, 9));
  mixed.replace(0, half, original.substr(0, half));
  ship::Journal elsewhere = JournalOfTheFile();
  elsewhere.identity.file += 1;
  ship::Journal longer = JournalOfTheFile();
  longer.size += 1;
  for (const auto& [journal, why] :
       {std::pair{elsewhere, "it is another file than the journal was written for"},
        std::pair{longer, "its size is not the one the journal was written for"}}) {
    SCOPED_TRACE(why);
    folder.Write("FLIGHT.OVL", mixed);
    folder.Write("FLIGHT.OVL.journal", ship::EncodeJournal(journal));
    const ship::Recovery recovery = NextStart();
    EXPECT_EQ(recovery.outcome, CutSave::Changed);
    EXPECT_NE(recovery.message.find(why), std::string::npos) << recovery.message;
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == mixed);
    EXPECT_TRUE(folder.Holds("FLIGHT.OVL.journal"));
  }
}

// A rollback that fails part way, or whose journal cannot be removed, says that it wrote: the
// journal stays, saves are refused, and the next start finishes it.
TEST_F(SaveJournalTest, ARollBackThatWritesTellsSoEvenWhenItFails) {
  ship::Journal journal = JournalOfTheFile();
  std::string mixed = saved;
  const auto half = static_cast<std::size_t>(fo::EntryOffset(fo::MarkerOf(kRelease).table_base, 9));
  mixed.replace(half, mixed.size() - half, original.substr(half));
  struct Case {
    const char* what;
    std::function<bool(const rt::FileAccess&, int)> fails;  // the access, the writes before it
    bool journal_left;
    std::string file;
  };
  const Case cases[] = {
      {"every write from the 30th on",
       [](const rt::FileAccess& a, int w) { return a.kind == Kind::Write && w >= 30; }, true, ""},
      {"the journal's removal", [](const rt::FileAccess& a, int) { return a.kind == Kind::Remove; },
       true, original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("FLIGHT.OVL", mixed);
    folder.Write("FLIGHT.OVL.journal", ship::EncodeJournal(journal));
    rt::FileTable files;
    int writes = 0;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      const bool fail = c.fails(access, writes);
      writes += access.kind == Kind::Write;
      if (fail) throw rt::RuntimeError("Device I/O error");
    });
    ship::Recovery recovery;
    {
      ship::GameFile file(files, path, ship::FileUse::Save);
      recovery = file.cut_save();
      EXPECT_THROW(file.Save(kRelease, edited, std::nullopt, {.backup = false}), ship::SaveFailure);
    }
    EXPECT_EQ(recovery.outcome, CutSave::RolledBack) << recovery.message;
    EXPECT_TRUE(recovery.file_changed);
    EXPECT_EQ(recovery.journal_stands, c.journal_left);
    EXPECT_EQ(recovery.message.find("nothing was rolled back"), std::string::npos);
    if (!c.file.empty()) {
      EXPECT_TRUE(folder.Read("FLIGHT.OVL") == c.file);
    }
    const ship::Recovery next = NextStart();
    EXPECT_FALSE(next.journal_stands) << next.message;
    EXPECT_EQ(State(), "before");
  }
}

// A link planted under the journal's name is never followed: the save is refused, and what it
// leads to stays as it was.
TEST_F(SaveJournalTest, ALinkPlantedAsTheJournalRefusesTheSaveAndIsNotFollowed) {
  folder.Write("victim", "keep");
  ASSERT_EQ(::symlink(folder.PathOf("victim").c_str(), journal_path.c_str()), 0);
  rt::FileTable files;
  EXPECT_THROW(ship::SaveOverlay(files, path, kRelease, edited, loaded), ship::SaveFailure);
  EXPECT_EQ(folder.Read("victim"), "keep");
  EXPECT_EQ(State(), "before");

  // Where only the exclusive create stands between them (a link planted after the look).
  ::unlink(journal_path.c_str());
  ASSERT_EQ(::symlink(folder.PathOf("victim").c_str(), journal_path.c_str()), 0);
  EXPECT_THROW(ship::WriteJournal(files, journal_path, JournalOfTheFile()), rt::RuntimeError);
  EXPECT_EQ(folder.Read("victim"), "keep");
}

// A folder where no journal can be made refuses the save, even without a backup, and leaves the
// file as it was.
TEST_F(SaveJournalTest, AJournalThatCannotBeMadeRefusesTheSave) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  tests::GiveToUnprivilegedUser(path);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const std::string outcome = tests::InChildProcess(
      [&]() -> std::string {
        rt::FileTable files;
        try {
          Save(files, path);
        } catch (const ship::SaveFailure& failure) {
          return std::string(failure.what()) + (failure.FileUnchanged() ? ", unchanged" : "");
        }
        return "saved";
      },
      tests::Identity::Unprivileged);
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(outcome, "The journal FLIGHT.OVL.journal cannot be made: Permission denied, unchanged");
  EXPECT_EQ(State(), "before");
}

// The journal is whole on the disk, its folder's entry too, before the first field is written.
TEST_F(SaveJournalTest, TheJournalAndItsFolderAreFlushedBeforeTheFirstFieldWrite) {
  rt::FileTable files;
  std::vector<std::string> calls;
  files.SetAccessHook([&](const rt::FileAccess& access) {
    if (access.kind == Kind::Write && access.number == 1) {
      if (calls.empty() || calls.back() != "field writes") calls.push_back("field writes");
      return;
    }
    if (access.kind == Kind::Write) calls.push_back("journal write");
    if (access.kind == Kind::Flush) calls.push_back("flush " + std::to_string(access.number));
    if (access.kind == Kind::FolderFlush) calls.push_back("folder flush");
  });
  EXPECT_TRUE(Save(files, path).saved);
  const std::vector<std::string> expected = {"journal write", "flush 2", "folder flush",
                                             "field writes",  "flush 1", "folder flush"};
  EXPECT_EQ(calls, expected);
}

// The backup is copied from the open file under the lock, after a cut save is put right: never
// of a table half written.
TEST_F(SaveJournalTest, TheBackupIsCopiedUnderTheLockAfterACutSaveIsPutRight) {
  KillAtFieldWrite(path, 200);
  const std::string mixed = folder.Read("FLIGHT.OVL");
  ASSERT_NE(mixed, original);
  rt::FileTable files;
  std::vector<std::string> calls;
  files.SetAccessHook([&](const rt::FileAccess& access) {
    if (access.kind == Kind::Lock) calls.push_back("lock");
    if (access.kind == Kind::Copy && (calls.empty() || calls.back() != "copy")) {
      calls.push_back("copy");
    }
  });
  ship::ShipTable other = loaded;
  other.records[2].Hull = 2222;
  EXPECT_TRUE(ship::SaveOverlay(files, path, kRelease, other, std::nullopt).saved);
  EXPECT_EQ(calls, (std::vector<std::string>{"lock", "copy"}));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == original) << "the file as the cut save found it";
}

// Every call of a save failing in turn (opens, reads, looks, the lock, writes, flushes,
// removals) ends in a told failure or a whole save: nothing else is raised, the file is before
// or after, and after the next start never mixed.
TEST_F(SaveJournalTest, EveryCallOfASaveThatFailsIsTheSavesFailure) {
  int calls = 0;
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE("failed at call " + std::to_string(fail_at));
    folder.Write("FLIGHT.OVL", original);
    rt::FileTable files;
    Calls seen;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      if (seen.Next(access) && seen.seen == fail_at) throw rt::RuntimeError("Device I/O error");
    });
    bool saved = false;
    try {
      ship::SaveResult result = Save(files, path);
      saved = result.saved;
      EXPECT_TRUE(saved);
    } catch (const ship::SaveFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("Device I/O error"), std::string::npos);
      if (failure.FileUnchanged()) {
        EXPECT_EQ(State(), "before");
      }
    }
    if (saved && seen.seen < fail_at) {
      calls = fail_at - 1;
      break;
    }
    if (saved) {
      EXPECT_EQ(State(), "after");
    }
    const ship::Recovery next = NextStart();
    EXPECT_FALSE(next.journal_stands) << next.message;
    const std::string state = State();
    EXPECT_TRUE(state == "before" || state == "after") << state;
  }
  EXPECT_GT(calls, 690);
}

// Written is written: once the table is on the disk, a journal that cannot be removed (or its
// folder flushed) is a note of a save that was made; the next start removes it.
TEST_F(SaveJournalTest, AJournalThatCannotBeRemovedAfterTheWritesIsANote) {
  for (const Kind failing : {Kind::Remove, Kind::FolderFlush}) {
    folder.Write("FLIGHT.OVL", original);
    rt::FileTable files;
    bool written = false;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      if (access.kind == Kind::Flush && access.number == 1) written = true;
      if (written && access.kind == failing) throw rt::RuntimeError("Device I/O error");
    });
    const ship::SaveResult result = Save(files, path);
    EXPECT_TRUE(result.saved);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes.front(),
              "FLIGHT.OVL was written, but its journal FLIGHT.OVL.journal cannot be removed "
              "(Device I/O error); the next start removes it.");
    EXPECT_EQ(State(), "after");
    const ship::Recovery next = NextStart();
    EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
    EXPECT_EQ(State(), "after");
    EXPECT_TRUE(next.outcome == CutSave::Removed || next.outcome == CutSave::None);
  }
}

}  // namespace
