// Saving while something is wrong with FLIGHT.OVL: the editor says what happened and keeps every
// edit, and a second save once the cause is mended writes them.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ship/format/overlay_io.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/processes.h"

namespace editor::testing {
namespace {

using ship::ShipField;

// Ship 12 lies past the middle of the table, so that a save stopped there has not reached it.
constexpr int kEditedShip = 12;
constexpr std::string_view kTyped = "150";
constexpr std::int16_t kStored = 150;

enum class Fate { Unchanged, PartlyWritten };

struct Fault {
  const char* what;
  std::function<void()> cause;  // just before the first save
  std::function<void()> mend;   // before the second
  const char* told;             // the error's words in the box
  Fate fate;
  // What is wrong with FLIGHT.OVL after the failed save, or "" when it is as it must be.
  std::function<std::string()> left;
};

class SaveFaultTest : public EditorTest {
 protected:
  std::string Path() const { return folder().PathOf("FLIGHT.OVL"); }
  // The sample as FLIGHT.OVL again, whatever stands in its place.
  void PutBack() {
    std::filesystem::remove(Path());
    folder().Write("FLIGHT.OVL", original());
  }

  // The sample with the edit saved.
  std::string Saved() {
    std::string bytes = original();
    bytes.replace(
        static_cast<std::size_t>(fo::FieldOffset(Base(), kEditedShip, ShipField::RearShield)), 2,
        LittleEndian(kStored));
    return bytes;
  }

  // Edits ship 12, saves with the fault in place, mends it and saves again; returns what did
  // not go as it must, or "" when all did. Runs the editor anew, so a child process can run it.
  std::string SaveThrough(const Fault& fault) {
    std::string wrong;
    const auto expect = [&](bool holds, std::string_view what) {
      if (!holds) wrong += std::string(what) + "; ";
    };
    EditorOnMemory run(Path());
    rt::MemoryTerminal& terminal = run.terminal;
    terminal.AtIdle([&] {
      terminal.Key(rt::Key::Enter);
      for (int i = 0; i < kEditedShip; ++i) terminal.Key(rt::Key::Down);
    });
    terminal.AtIdle([&] {
      run.Type("tbRearShield", kTyped);
      run.SaveChanges();
    });
    terminal.AtIdle([&] {
      fault.cause();
      terminal.Char('y');
    });
    terminal.AtIdle([&] {
      expect(run.Shows(fault.told), "the box does not tell the error");
      expect(run.Shows(fault.fate == Fate::Unchanged ? "FLIGHT.OVL was not changed."
                                                     : "FLIGHT.OVL may be partly written."),
             "the box does not tell what became of the file");
      expect(run.Shows("Your changes are kept: you can save again."), "the box does not say so");
      if (const std::string left = fault.left(); !left.empty()) wrong += left + "; ";
      fault.mend();
      terminal.Key(rt::Key::Enter);
    });
    terminal.AtIdle([&] {
      expect(run.editor.runtime().GetPropertyByName(kShipForm, "tbRearShield",
                                                    rt::TextProperty::Text) == kTyped,
             "the edit is gone from its box");
      expect(run.editor.data().ship.table.records[kEditedShip].RearShield == kStored,
             "the edit is gone from the table");
      run.SaveChanges();
    });
    terminal.AtIdle([&] { terminal.Char('y'); });
    terminal.AtIdle([&] {
      // Only the note on the backup, where this save made it, follows.
      expect(!run.Shows("Save Changes...") || run.Shows(kBackupNote), "the second save failed too");
    });
    expect(run.editor.Run() == rt::kRunInputEnded, "the editor ended");
    expect(folder().Read("FLIGHT.OVL") == Saved(), "the second save did not write the edit");
    return wrong;
  }
};

TEST_F(SaveFaultTest, AFileChangedSinceStartUpIsToldAndNotWritten) {
  WriteSample(ship::Release::V1_1);
  const std::int64_t inside_table = fo::FieldOffset(Base(), 9, ShipField::Hull) + 1;
  const auto cut_to = [&](std::int64_t size) {
    return [this, size] { ASSERT_EQ(::truncate(Path().c_str(), size), 0); };
  };
  const auto left_cut_to = [&](std::int64_t size) {
    return [this, size]() -> std::string {
      return folder().Read("FLIGHT.OVL") == original().substr(0, static_cast<std::size_t>(size))
                 ? ""
                 : "the cut file changed";
    };
  };
  const auto put_back = [this] { PutBack(); };
  const Fault faults[] = {
      {"a folder in its place",
       [this] {
         ASSERT_EQ(::unlink(Path().c_str()), 0);
         ASSERT_EQ(::mkdir(Path().c_str(), 0755), 0);
       },
       put_back, "Path/File access error", Fate::Unchanged,
       [this]() -> std::string {
         return std::filesystem::is_directory(Path()) ? "" : "the folder is gone";
       }},
      {"cut short inside its table", cut_to(inside_table), put_back, ship::kTableCut,
       Fate::Unchanged, left_cut_to(inside_table)},
      {"cut to nothing", cut_to(0), put_back, ship::kTableCut, Fate::Unchanged, left_cut_to(0)},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    PutBack();
    EXPECT_EQ(SaveThrough(fault), "");
  }
}

// A file size limit inside the table is found before the first write, and told for what it is;
// root is bound by the limit as anyone is. The same limit stops the copy to the backup when
// there is none yet.
TEST_F(SaveFaultTest, AFileSizeLimitInsideTheTableIsToldAndNothingIsWritten) {
  WriteSample(ship::Release::V1_0);
  const auto limit = static_cast<rlim_t>(fo::EntryOffset(Base(), 8));
  const auto limited = [this, limit](bool backup_made) {
    return [this, limit, backup_made] {
      if (backup_made) folder().Write("FLIGHT.OVL.orig", original());
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit low{limit, RLIM_INFINITY};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    };
  };
  const auto lift = [] {
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  };
  const auto unchanged = [this](bool backup_made) {
    return [this, backup_made]() -> std::string {
      if (folder().Read("FLIGHT.OVL") != original()) return "the stopped save changed bytes";
      if (folder().Holds("FLIGHT.OVL.orig") != backup_made) return "a backup came or went";
      return "";
    };
  };
  const Fault faults[] = {
      {"a backup made before", limited(true), lift, "File size limit exceeded", Fate::Unchanged,
       unchanged(true)},
      {"no backup yet", limited(false), lift,
       "The backup FLIGHT.OVL.orig cannot be made: File size limit exceeded", Fate::Unchanged,
       unchanged(false)},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    PutBack();
    std::filesystem::remove(folder().PathOf("FLIGHT.OVL.orig"));
    EXPECT_EQ(tests::InChildProcess([&] { return SaveThrough(fault); }), "");
    EXPECT_TRUE(folder().Read("FLIGHT.OVL.orig") == original());
  }
}

}  // namespace
}  // namespace editor::testing
