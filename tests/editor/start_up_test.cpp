/*
 * Starts the editor on FLIGHT.OVL in different states, namely a sample of a known or unknown
 * release, no file, a file cut short, a folder and a dangling link, and checks what the user is
 * told first. Each test prepares the file, queues its steps with Script and then calls Run, so the
 * checks inside the steps take place only during Run. A step runs once the editor waits for input,
 * which is why a box is checked in one step and what follows it in the next. The last two tests
 * queue no steps, because there start-up itself fails and Run returns the exit code.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

using ship::Release;

// Pairs the release the sample is written as with the two lines its version box has to show.
struct VersionCase {
  Release release;
  const char* first_line;
  const char* second_line;
};

class VersionBoxTest : public EditorTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionBoxTest, NamesTheReleaseBeforeTheFormIsShown) {
  WriteSample(GetParam().release);
  Script({[&] {
            EXPECT_TRUE(Shows("Version Info..."));
            EXPECT_TRUE(Shows(GetParam().first_line));
            EXPECT_TRUE(Shows(GetParam().second_line));
            EXPECT_FALSE(Shows("Tolvek Ship Editor")) << "the form waits for the box";
            term.Key(rt::Key::Esc);  // closes it as OK does
          },
          [&] {
            EXPECT_TRUE(Shows("Tolvek Ship Editor"));
            EXPECT_EQ(Focused(), "lbShips");
          }});
  // This result means the steps ran out while the editor was still waiting, so it did not end by
  // itself.
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The dots after the number keep the cases apart: "V1.1..." is not found in "V1.1a...", so a
// mix-up of those two releases fails.
INSTANTIATE_TEST_SUITE_P(Releases, VersionBoxTest,
                         ::testing::Values(VersionCase{Release::V1_0, "Found FLIGHT.OVL V1.0...",
                                                       "(Original TOLVEK version)"},
                                           VersionCase{Release::V1_1, "Found FLIGHT.OVL V1.1...",
                                                       "(Cinder Reach version)"},
                                           VersionCase{Release::V1_1a, "Found FLIGHT.OVL V1.1a...",
                                                       "(Cinder Reach 'patched' version)"}));

TEST_F(EditorTest, ShowsShipZeroWithPaddingAndSignedNumbers) {
  WriteSample();
  // Changes the sample just written, so it has to come after WriteSample and before Run loads the
  // file.
  PutValue(0, ship::ShipField::FwdShield, -1);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "KES");
            // The name has 21 characters and keeps its three padding blanks, 24 in all.
            EXPECT_EQ(Text(kShipForm, "tbLongName"), "Kestrel Light Fighter   ");
            // A number that is not negative has a blank where the minus would stand, so 480 reads
            // " 480" while -1 reads "-1".
            EXPECT_EQ(Text(kShipForm, "tbEnginePower"), " 480");
            EXPECT_EQ(Text(kShipForm, "tbFwdShield"), "-1");
            EXPECT_EQ(Text(kShipForm, "tbCPFileName"), "CPKES");
            EXPECT_EQ(editor.runtime().GetPropertyByName(kShipForm, "lbShips",
                                                         rt::NumberProperty::SelectedIndex),
                      0);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, NamesWithZeroBytesComeBackWhole) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            // The list has the focus with ship 0 selected, so ten Downs reach ship 10.
            for (int i = 0; i < 10; ++i) term.Key(rt::Key::Down);
          },
          [&] {
            // The length 3 is needed: built from the literal alone, the string would end before
            // the zero byte and hold just "BX".
            EXPECT_EQ(Text(kShipForm, "tbShortName"), std::string("BX\0", 3));
            EXPECT_TRUE(Shows("│BX         │")) << "a zero byte shows blank";
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, UnknownFileIsShownBlankAndNeverWritten) {
  WriteSample(std::nullopt);
  Script({[&] {
            EXPECT_TRUE(Shows("OK"));
            EXPECT_FALSE(Shows("Version Info...")) << "the first box has an empty title";
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_TRUE(Shows("not a file of a known release"));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "   ");
            EXPECT_EQ(Text(kShipForm, "tbLongName"), std::string(24, ' '));
            EXPECT_EQ(Text(kShipForm, "tbHull"), " 0") << "unedited values stay as they are";
            // Makes a real edit, so that the unchanged file at the end shows the save was refused,
            // not that there was nothing to store.
            SetText(kShipForm, "tbHull", "100");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("Nothing was saved."));
            term.Key(rt::Key::Enter);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(EditorTest, MissingFileIsCreatedEmptyAndSaidToBeSo) {
  // Without WriteSample the folder holds no FLIGHT.OVL when the editor starts.
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            EXPECT_TRUE(Shows(folder().PathOf("FLIGHT.OVL") + " was not found,"));
            EXPECT_TRUE(Shows("so an empty one was made. It holds no ship"));
            EXPECT_FALSE(Shows("not a file of a known release"));
            term.Key(rt::Key::Enter);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  // Stops the test here if no file was made, since the next line reads its bytes.
  ASSERT_TRUE(folder().Holds("FLIGHT.OVL"));
  EXPECT_EQ(Difference(FileBytes(), ""), "");
}

// The ships whose entries the file does not hold whole are named before the form is shown.
TEST_F(EditorTest, FileCutInsideItsTableIsSaidToBeSoAtStartUp) {
  WriteSample();
  // Keeps 200 bytes of ship 16's entry, so the file ends inside that entry and not on the border
  // between two.
  const std::string cut =
      original().substr(0, static_cast<std::size_t>(fo::EntryOffset(Base(), 16) + 200));
  folder().Write("FLIGHT.OVL", cut);
  Script({[&] {
            EXPECT_TRUE(Shows("Found FLIGHT.OVL V1.0..."));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_TRUE(Shows(folder().PathOf("FLIGHT.OVL") + " ends inside its ship table:"));
            EXPECT_TRUE(Shows("ship 16 lies beyond its end"));
            EXPECT_TRUE(Shows("and show blank. No changes can be saved to it."));
            EXPECT_FALSE(Shows("Tolvek Ship Editor")) << "the form waits for the box";
            term.Key(rt::Key::Enter);
          },
          [&] { EXPECT_TRUE(Shows("Tolvek Ship Editor")); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(FileBytes(), cut);
}

TEST_F(EditorTest, FileErrorAtStartUpEndsWithTheErrorReport) {
  std::ostringstream report;
  editor.runtime().SetReportStream(report);
  // A folder under the file's name exists but cannot be read as a file, which brings about the
  // access error.
  ASSERT_EQ(::mkdir(folder().PathOf("FLIGHT.OVL").c_str(), 0755), 0);
  EXPECT_EQ(Run(), 255);
  // Taking substr of an empty report yields an empty string, so a missing report fails the check
  // and does not throw.
  EXPECT_EQ(report.str().substr(0, 1), "\n");
  // The text stops before the address itself, whose value is left unchecked.
  EXPECT_NE(report.str().find("Path/File access error in module SHIP     at address "),
            std::string::npos)
      << report.str();
  EXPECT_EQ(editor.data().start_up_error, "Path/File access error") << "kept for its cause";
}

// FLIGHT.OVL as a link to a missing file: the report names the link, and nothing is created
// where it points.
TEST_F(EditorTest, ALinkToAMissingFileEndsWithTheErrorReportAndCreatesNothing) {
  tests::ScratchFolder elsewhere;
  const std::string link = folder().PathOf("FLIGHT.OVL");
  // symlink succeeds though its target x does not exist.
  ASSERT_EQ(::symlink(elsewhere.PathOf("x").c_str(), link.c_str()), 0);
  std::ostringstream report;
  editor.runtime().SetReportStream(report);
  EXPECT_EQ(Run(), 255);
  EXPECT_NE(report.str().find(link + " is a link to a file that does not exist in module SHIP"),
            std::string::npos)
      << report.str();
  // Creating the file through the link would have made x in this second folder.
  EXPECT_FALSE(elsewhere.Holds("x"));
}

}  // namespace
}  // namespace editor::testing
