#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "runtime/base/runtime_error.h"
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
    run.editor.Run();
    EXPECT_EQ(Difference(FileBytes(), Saved()), "");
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
  Run();
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(SaveTest, WriteFailingPartWayIsToldAndTheEditsStay) {
  WriteSample();
  int writes = 0;
  editor.data().files.SetAccessHook([&](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Write && ++writes == 100)
      throw rt::RuntimeError("Disk full");
  });
  EditAndSave();
  Script({[&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("Disk full"));
            EXPECT_TRUE(Shows("FLIGHT.OVL may be partly written."));
            EXPECT_TRUE(Shows("you can save again"));
            editor.data().files.SetAccessHook(nullptr);
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbRearShield"), "150");
            Menu('f', 's');
          },
          [&] { term.Char('y'); }});
  Run();
  EXPECT_EQ(Difference(FileBytes(), Saved()), "");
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
  Run();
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
  Run();
  EXPECT_EQ(Difference(FileBytes(), other), "");
}

// Root may write a read-only file: the editor runs as nobody, for whom the mode binds.
TEST_F(SaveTest, ReadOnlyFileIsToldAndASecondSaveWorksOnceWritable) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  WriteSample();
  const std::string path = folder().PathOf("FLIGHT.OVL");
  tests::GiveToUnprivilegedUser(path);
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
          if (!run.Shows("Save Changes...")) seen += "saved";
        });
        run.editor.Run();
        return seen;
      },
      tests::Identity::Unprivileged);
  EXPECT_EQ(outcome, "told saved");
  EXPECT_EQ(Difference(FileBytes(), Saved()), "");
}

}  // namespace
}  // namespace editor::testing
