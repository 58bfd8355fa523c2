#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "runtime/base/runtime_error.h"
#include "ship/session/game_file.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"
#include "tests/support/processes.h"

namespace editor::testing {
namespace {

using ship::Release;
using ship::ShipField;

// The ship list's first row on the screen.
const rt::CellPosition kListItem0 = tests::TextCell(kShipForm, "lbShips");
const int kListColumn = kListItem0.column;
const int kListRow = kListItem0.row;

// Picks ship 3, types 150 as its rear shield and chooses Save Changes.
class SaveTest : public EditorTest {
 protected:
  void EditAndSave() {
    term.AtIdle([&] { term.Key(rt::Key::Enter); });
    term.AtIdle([&] { term.Click(kListColumn, kListRow + 3); });
    term.AtIdle([&] {
      SetText(kShipForm, "tbRearShield", "150");
      Menu('f', 's');
    });
  }
  // The sample as it must read after that save.
  std::string Saved() {
    std::string bytes = original();
    bytes.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), 3, ShipField::RearShield)), 2,
                  LittleEndian(150));
    return bytes;
  }
};

TEST_F(SaveTest, YesWritesTheChangedFieldAndNothingElse) {
  for (const Release release : {Release::V1_0, Release::V1_1, Release::V1_1a}) {
    SCOPED_TRACE(fo::MarkerOf(release).text);
    WriteSample(release);
    ::unlink(folder().PathOf("FLIGHT.OVL.orig").c_str());  // the last release's backup
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    run.terminal.AtIdle([&] { run.terminal.Key(rt::Key::Enter); });
    run.terminal.AtIdle([&] { run.terminal.Click(kListColumn, kListRow + 3); });
    run.terminal.AtIdle([&] {
      run.Type("tbRearShield", "150");
      run.SaveChanges();
    });
    run.terminal.AtIdle([&] {
      EXPECT_TRUE(run.Shows("Are you sure?"));
      run.terminal.Char('y');
    });
    EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
    EXPECT_EQ(Difference(FileBytes(), Saved()), "");
  }
}

// The editor killed at each call of its run in turn (its start, the backup, the journal, the
// table's writes, the flushes, the removal), saving through a link and through the plain name:
// the next start, through the other name, finds the file before or after the save, never mixed,
// no journal left, and a backup only of the file as it was.
TEST_F(SaveTest, AnEditorKilledAtAnyCallOfItsSaveLeavesTheFileBeforeOrAfter) {
  WriteSample();
  std::filesystem::create_directory(folder().PathOf("mods"));
  std::filesystem::create_symlink("../FLIGHT.OVL", folder().PathOf("mods/MY.OVL"));
  const std::string plain = folder().PathOf("FLIGHT.OVL");
  const std::string link = folder().PathOf("mods/MY.OVL");
  // Runs the editor's save through name, killed at call kill_at (0: never); how many calls it made.
  const auto run_killed = [&](const std::string& name, int kill_at) {
    return tests::InChildProcess([&]() -> std::string {
      EditorOnMemory run(name);
      int calls = 0;
      bool reading_fields = false;
      run.editor.data().files.SetAccessHook([&](const rt::FileAccess& access) {
        // A run of reads of the table's fields is one call.
        const bool field_read = access.kind == rt::FileAccess::Kind::Read && access.count < 13;
        if (field_read && reading_fields) return;
        reading_fields = field_read;
        if (++calls == kill_at) ::_exit(0);
      });
      run.terminal.AtIdle([&] { run.terminal.Key(rt::Key::Enter); });
      run.terminal.AtIdle([&] { run.terminal.Click(kListColumn, kListRow + 3); });
      run.terminal.AtIdle([&] {
        run.Type("tbRearShield", "150");
        run.SaveChanges();
      });
      run.terminal.AtIdle([&] { run.terminal.Char('y'); });
      EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
      return std::to_string(calls);
    });
  };
  for (const auto& [saver, next] : {std::pair{link, plain}, std::pair{plain, link}}) {
    SCOPED_TRACE("saved through " + saver);
    const int calls = std::stoi(run_killed(saver, 0));
    ASSERT_EQ(Difference(FileBytes(), Saved()), "");
    EXPECT_GT(calls, 700) << "the field writes are calls";
    for (int kill_at = 1; kill_at <= calls; ++kill_at) {
      SCOPED_TRACE("killed at call " + std::to_string(kill_at));
      folder().Write("FLIGHT.OVL", original());
      ::unlink(folder().PathOf("FLIGHT.OVL.orig").c_str());
      ::unlink(folder().PathOf("mods/MY.OVL.orig").c_str());
      ASSERT_EQ(run_killed(saver, kill_at), "");
      rt::FileTable files;
      const ship::GameFile file(files, next, ship::FileUse::Load);
      EXPECT_FALSE(file.cut_save().journal_stands) << file.cut_save().message;
      const std::string now = FileBytes();
      EXPECT_TRUE(now == original() || now == Saved()) << Difference(now, original());
      EXPECT_FALSE(folder().Holds("FLIGHT.OVL.journal"));
      for (const char* backup : {"FLIGHT.OVL.orig", "mods/MY.OVL.orig"}) {
        if (folder().Holds(backup)) {
          EXPECT_TRUE(folder().Read(backup) == original()) << backup;
        }
      }
    }
  }
}

TEST_F(SaveTest, NoWritesNothingAndEscapeIsIgnored) {
  WriteSample();
  EditAndSave();
  Script({[&] { term.Key(rt::Key::Esc); },
          [&] {
            EXPECT_TRUE(Shows("About to save changes!")) << "Esc leaves the box up";
            term.Key(rt::Key::Enter);  // the default button is No
          },
          [&] {
            EXPECT_FALSE(Shows("About to save changes!"));
            EXPECT_EQ(Record(3).RearShield, 150) << "the commit ran before the question";
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

// A disk error at any look of the save at the file (its size, its identity, its lock, a read) is
// the save's failure, told in its box; the editor goes on with every edit, and saves once the
// cause is gone.
TEST_F(SaveTest, ADiskErrorAtALookOfTheSaveIsToldAndTheEditsStay) {
  using Kind = rt::FileAccess::Kind;
  for (const Kind kind : {Kind::Stat, Kind::Lock, Kind::Open, Kind::Read}) {
    SCOPED_TRACE(static_cast<int>(kind));
    WriteSample();
    ::unlink(folder().PathOf("FLIGHT.OVL.orig").c_str());
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    int steps = 0;
    run.terminal.AtIdle([&] {
      ++steps;
      run.terminal.Key(rt::Key::Enter);
    });
    run.terminal.AtIdle([&] {
      ++steps;
      run.terminal.Click(kListColumn, kListRow + 3);
    });
    run.terminal.AtIdle([&] {
      ++steps;
      run.Type("tbRearShield", "150");
      run.SaveChanges();
    });
    run.terminal.AtIdle([&] {
      ++steps;
      // From the Yes on, every such call fails.
      run.editor.data().files.SetAccessHook([kind](const rt::FileAccess& access) {
        if (access.kind == kind) throw rt::RuntimeError("Device I/O error");
      });
      run.terminal.Char('y');
    });
    run.terminal.AtIdle([&] {
      ++steps;
      EXPECT_TRUE(run.Shows("Device I/O error"));
      EXPECT_TRUE(run.Shows("FLIGHT.OVL was not changed."));
      EXPECT_TRUE(run.Shows("Your changes are kept: you can save again."));
      run.editor.data().files.SetAccessHook(nullptr);
      run.terminal.Key(rt::Key::Enter);
    });
    run.terminal.AtIdle([&] {
      ++steps;
      run.SaveChanges();
    });
    run.terminal.AtIdle([&] {
      ++steps;
      run.terminal.Char('y');
    });
    EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(Difference(FileBytes(), Saved()), "");
  }
}

// A write or the flush that fails is undone: the file is as it was, unless undoing fails too.
// Either way every edit stays, and a save once the cause is gone writes them.
TEST_F(SaveTest, AFailingWriteOrFlushIsUndoneAndToldAndTheEditsStay) {
  using Kind = rt::FileAccess::Kind;
  struct Case {
    const char* what;
    // Whether the access fails, given how many writes came before it.
    std::function<bool(Kind, int)> fails;
    const char* fate;
    bool as_before;
  };
  const Case cases[] = {
      {"the 100th write", [](Kind k, int w) { return k == Kind::Write && w == 99; },
       "FLIGHT.OVL was not changed.", true},
      {"the flush", [](Kind k, int w) { return k == Kind::Flush && w == 680; },
       "FLIGHT.OVL was not changed.", true},
      // past ship 3's fields, so that the edit is in the file
      {"every write from the 130th on", [](Kind k, int w) { return k == Kind::Write && w >= 129; },
       "FLIGHT.OVL may be partly written.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSample();
    rt::MemoryTerminal terminal;
    Editor run(terminal, folder().PathOf("FLIGHT.OVL"));
    int writes = 0;
    run.data().files.SetAccessHook([&](const rt::FileAccess& access) {
      // The save opens the game file under number 1, and its journal after it.
      if (access.number != 1) return;
      const bool fail = c.fails(access.kind, writes);
      writes += access.kind == Kind::Write;
      if (fail) throw rt::RuntimeError("Device I/O error");
    });
    const auto shows = [&](std::string_view text) {
      for (int row = 0; row < rt::kScreenRows; ++row)
        if (terminal.RowText(row).find(text) != std::string::npos) return true;
      return false;
    };
    const auto save = [&] {
      terminal.Char('f', rt::kAlt);
      terminal.Char('s');
    };
    terminal.AtIdle([&] { terminal.Key(rt::Key::Enter); });
    terminal.AtIdle([&] { terminal.Click(kListColumn, kListRow + 3); });
    terminal.AtIdle([&] {
      run.runtime().SetPropertyByName(kShipForm, "tbRearShield", rt::TextProperty::Text, "150");
      save();
    });
    terminal.AtIdle([&] { terminal.Char('y'); });
    terminal.AtIdle([&] {
      EXPECT_TRUE(shows("Device I/O error"));
      EXPECT_TRUE(shows(c.fate));
      EXPECT_TRUE(shows("Your changes are kept: you can save again."));
      EXPECT_EQ(FileBytes() == original(), c.as_before);
      run.data().files.SetAccessHook(nullptr);
      terminal.Key(rt::Key::Enter);
    });
    terminal.AtIdle([&] {
      EXPECT_EQ(run.runtime().GetPropertyByName(kShipForm, "tbRearShield", rt::TextProperty::Text),
                "150");
      save();
    });
    // A file left partly written is ours to mend: the second save does not ask about it.
    terminal.AtIdle([&] { terminal.Char('y'); });
    terminal.AtIdle([&] { EXPECT_FALSE(shows("Save Changes...")); });
    EXPECT_EQ(run.Run(), rt::kRunInputEnded);
    EXPECT_EQ(Difference(FileBytes(), Saved()), "");
  }
}

// The first save copies the file to FLIGHT.OVL.orig beside it; a copy that cannot be made stops
// the save, with every edit kept.
TEST_F(SaveTest, TheFirstSaveKeepsTheFileAsItWasInABackup) {
  WriteSample();
  // The copy's writes fail, as on a disk that fails.
  editor.data().files.SetAccessHook([](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Copy) throw rt::RuntimeError("Device I/O error");
  });
  EditAndSave();
  Script({[&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("The backup FLIGHT.OVL.orig cannot be made: Device I/O error"));
            EXPECT_TRUE(Shows("FLIGHT.OVL was not changed."));
            EXPECT_TRUE(Shows("Your changes are kept: you can save again."));
            EXPECT_TRUE(FileBytes() == original());
            EXPECT_FALSE(folder().Holds("FLIGHT.OVL.orig"));
            editor.data().files.SetAccessHook(nullptr);
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbRearShield"), "150");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows(kBackupNote)) << "the save that makes the backup says where";
            EXPECT_EQ(Difference(FileBytes(), Saved()), "");
            EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == original());
            term.Key(rt::Key::Enter);
            SetText(kShipForm, "tbRearShield", "149");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_FALSE(Shows("Save Changes...")) << "a later save says nothing";
            EXPECT_EQ(Record(3).RearShield, 149);
            EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == original()) << "made once";
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// What a backup cut short left beside the file is removed as the save makes the backup, and a
// box says so once the save is done.
TEST_F(SaveTest, ASaveThatRemovedALeftoverSaysSo) {
  WriteSample();
  folder().Write("tolvek-copy-Ab12Cz.tmp", original().substr(0, 4096));
  EditAndSave();
  Script({[&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("Save Changes..."));
            EXPECT_TRUE(Shows("Removed tolvek-copy-Ab12Cz.tmp, left by a backup cut short."));
            EXPECT_FALSE(folder().Holds("tolvek-copy-Ab12Cz.tmp"));
            EXPECT_EQ(Difference(FileBytes(), Saved()), "");
            term.Key(rt::Key::Enter);
          },
          [&] { EXPECT_FALSE(Shows("Save Changes...")); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == original());
}

TEST_F(SaveTest, RemovedFileIsNotCreatedAgain) {
  WriteSample();
  EditAndSave();
  Script({[&] {
            ASSERT_EQ(::unlink(folder().PathOf("FLIGHT.OVL").c_str()), 0);
            term.Char('y');
          },
          [&] {
            EXPECT_TRUE(Shows("File not found"));
            EXPECT_TRUE(Shows("FLIGHT.OVL was not changed."));
            EXPECT_FALSE(folder().Holds("FLIGHT.OVL"));
            folder().Write("FLIGHT.OVL", original());
            term.Key(rt::Key::Enter);
            Menu('f', 's');
          },
          [&] { term.Char('y'); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), Saved()), "");
}

TEST_F(SaveTest, FileOfAnotherReleaseSinceStartUpIsNotWritten) {
  WriteSample(Release::V1_1);
  const std::string other = tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
  EditAndSave();
  Script({[&] {
            folder().Write("FLIGHT.OVL", other);
            term.Char('y');
          },
          [&] {
            EXPECT_TRUE(Shows("Version marker no longer found"));
            EXPECT_TRUE(Shows("FLIGHT.OVL was not changed."));
            term.Key(rt::Key::Enter);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), other), "");
}

// Root may write a read-only file: the editor runs as nobody, for whom the mode binds.
TEST_F(SaveTest, ReadOnlyFileIsToldAndASecondSaveWorksOnceWritable) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  WriteSample();
  const std::string path = folder().PathOf("FLIGHT.OVL");
  tests::GiveToUnprivilegedUser(path);
  tests::GiveToUnprivilegedUser(folder().path());  // for the backup
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string outcome = tests::InChildProcess(
      [&] {
        std::string seen;
        EditorOnMemory run(path);
        rt::MemoryTerminal& terminal = run.terminal;
        terminal.AtIdle([&] { terminal.Key(rt::Key::Enter); });
        terminal.AtIdle([&] { terminal.Click(kListColumn, kListRow + 3); });
        terminal.AtIdle([&] {
          run.Type("tbRearShield", "150");
          run.SaveChanges();
        });
        terminal.AtIdle([&] { terminal.Char('y'); });
        terminal.AtIdle([&] {
          if (run.Shows("Permission denied") && run.Shows("FLIGHT.OVL was not changed."))
            seen += "told ";
          if (::chmod(path.c_str(), 0644) != 0) seen += "chmod failed ";
          terminal.Key(rt::Key::Enter);
          run.SaveChanges();
        });
        terminal.AtIdle([&] { terminal.Char('y'); });
        terminal.AtIdle([&] {
          if (run.Shows(kBackupNote) && !run.Shows("Permission denied")) seen += "saved";
        });
        if (run.editor.Run() != rt::kRunInputEnded) seen += ", ended before the script";
        return seen;
      },
      tests::Identity::Unprivileged);
  EXPECT_EQ(outcome, "told saved");
  EXPECT_EQ(Difference(FileBytes(), Saved()), "");
  EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == original());
}

// The screen's words in reading order, frames and the breaks of wrapped lines left out, so
// that a test can find a sentence wherever a box breaks it.
std::string Words(const rt::MemoryTerminal& terminal) {
  std::string words;
  for (int row = 0; row < rt::kScreenRows; ++row) {
    std::string text = terminal.RowText(row);
    for (const std::string_view frame : {"│", "░"}) {
      for (auto at = text.find(frame); at != std::string::npos; at = text.find(frame))
        text.replace(at, frame.size(), " ");
    }
    for (const char c : text) {
      if (c == ' ' && (words.empty() || words.back() == ' ')) continue;
      words += c;
    }
    if (!words.empty() && words.back() != ' ') words += ' ';
  }
  return words;
}

// A save never replaces a backup that stands: where what stands is not a backup of this file,
// the save asks first, No its default, and tells how to have a new one made.
TEST_F(SaveTest, ABackupOfAnotherFileIsToldBeforeTheSave) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> backup_of;  // from the game file's bytes
    bool no_backup;                                            // --no-backup
    // Of a game file of `size` bytes; empty: no question.
    std::function<std::string(std::size_t size)> reason;
  };
  const auto no_question = [](std::size_t) { return std::string(); };
  const Case cases[] = {
      {"a file one byte shorter",
       [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); }, false,
       [](std::size_t size) {
         return "it is " + std::to_string(size - 1) + " bytes long, this file " +
                std::to_string(size);
       }},
      {"a byte outside the table changed",
       [](std::string bytes) {
         bytes.at(100) = static_cast<char>(bytes.at(100) ^ 1);
         return bytes;
       },
       false,
       [](std::size_t) {
         return std::string("it differs from this file at byte 101, outside the ship table");
       }},
      {"a backup of this file", [](const std::string& bytes) { return bytes; }, false, no_question},
      {"another file, with --no-backup",
       [](const std::string&) { return tools::SampleOverlay(Release::V1_1, 7); }, true,
       no_question},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSample();
    const std::string backup = c.backup_of(original());
    folder().Write("FLIGHT.OVL.orig", backup);
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    run.editor.data().save_options.backup = !c.no_backup;
    const std::string reason = c.reason(original().size());
    const std::string question = folder().PathOf("FLIGHT.OVL.orig") +
                                 " is not a backup of this file (" + reason +
                                 "): save without a backup? To have a new backup made, move "
                                 "FLIGHT.OVL.orig away and save again.";
    run.terminal.AtIdle([&] { run.terminal.Key(rt::Key::Enter); });
    run.terminal.AtIdle([&] { run.terminal.Click(kListColumn, kListRow + 3); });
    run.terminal.AtIdle([&] {
      run.Type("tbRearShield", "150");
      run.SaveChanges();
    });
    run.terminal.AtIdle([&] { run.terminal.Char('y'); });
    if (!reason.empty()) {
      run.terminal.AtIdle([&] {
        EXPECT_NE(Words(run.terminal).find(question), std::string::npos) << Words(run.terminal);
        run.terminal.Key(rt::Key::Enter);  // No, the default
      });
      run.terminal.AtIdle([&] {
        EXPECT_FALSE(run.Shows("not a backup"));
        EXPECT_EQ(Difference(FileBytes(), original()), "") << "No saves nothing";
        EXPECT_TRUE(run.editor.HasUnsavedChanges()) << "and keeps the edit";
        run.SaveChanges();
      });
      run.terminal.AtIdle([&] { run.terminal.Char('y'); });
      run.terminal.AtIdle([&] { run.terminal.Char('y'); });
    }
    run.terminal.AtIdle([&] { EXPECT_FALSE(run.Shows("Save Changes...")); });
    EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
    EXPECT_EQ(Difference(FileBytes(), Saved()), "");
    EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == backup) << "what stood there stays";
  }
}

}  // namespace
}  // namespace editor::testing
