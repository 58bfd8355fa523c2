// The editor started in a pty on a FLIGHT.OVL that is missing, empty, cut short, huge, a
// folder, unreadable, or named with every byte value: each gives its own outcome, and none
// crashes or sends the terminal a control code it did not mean.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "editor/ship_form.h"
#include "runtime/base/utf8.h"
#include "runtime/base/values.h"
#include "runtime/forms/error_report.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "ship/format/flight_ovl.h"
#include "ship/format/overlay_io.h"
#include "tests/e2e/unprivileged.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/file_compare.h"
#include "tests/support/form_geometry.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;
using harness::PtySession;
using ship::Release;
using ship::ShipField;

constexpr std::uint64_t kSeed = 5;

// Rows of the Ship form's boxes on the screen: the names' text row, and the numbers'.
const int kNameRow = tests::TextCell(editor::kShipForm, "tbShortName").row;
const int kLongNameRow = tests::TextCell(editor::kShipForm, "tbLongName").row;
const int kNumberRow = tests::TextCell(editor::kShipForm, "tbHull").row;
const int kShortNameColumn = tests::TextCell(editor::kShipForm, "tbShortName").column;
const int kLongNameColumn = tests::TextCell(editor::kShipForm, "tbLongName").column;
const int kCPFileNameColumn = tests::TextCell(editor::kShipForm, "tbCPFileName").column;
const int kHullColumn = tests::TextCell(editor::kShipForm, "tbHull").column;
// All five number boxes showing 0, side by side.
constexpr std::string_view kFiveZeros = "│ 0     ││ 0     ││ 0     ││ 0     ││ 0     │";

// The glyphs of `count` cells from (column, row).
std::string Cells(const PtySession& session, int column, int row, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += session.At(c, row).text;
  return text;
}

// A number box's text as it shows in the box's 7 cells.
std::string InNumberBox(std::string text) {
  text.resize(7, ' ');
  return text;
}

std::string LittleEndian(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

// The first bytes of a file, which may be too large to read whole.
std::string Prefix(const std::string& path, std::size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(count, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

class StartUpInputTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.PathOf("FLIGHT.OVL"); }

  void Start(std::vector<std::string> argv = {TOLVEK_EDITOR}) {
    editor.emplace(
        harness::SpawnOptions{.argv = std::move(argv), .working_directory = folder.path()});
  }
  // Closes the version box once it names the release, and waits for the form.
  void PastTheVersionBox(std::string_view release) {
    editor->WaitForText("Found FLIGHT.OVL " + std::string(release) + "...");
    editor->SendKey(rt::Key::Enter);
    editor->WaitForText("Tolvek Ship Editor");
  }
  // Saves; the save that makes the backup says where it is, in the frame that takes the save
  // box away, and that note is closed.
  void Save() {
    editor->SendAlt('f');
    editor->Send("s");
    editor->WaitForText("About to save changes!");
    editor->Send("y");
    editor->WaitFor(
        [](const harness::VtScreen& screen) { return !screen.Contains("About to save changes!"); },
        "the save");
    if (!editor->Screen().Contains(kBackupNote)) return;
    editor->SendKey(rt::Key::Enter);
    editor->WaitFor([](const harness::VtScreen& screen) { return !screen.Contains(kBackupNote); },
                    "the note on the backup closed");
  }
  void ExitAndExpectZero() {
    editor->SendAlt('f');
    editor->Send("x");
    editor->WaitForText("Exit Tolvek Editor...");
    editor->Send("y");
    EXPECT_EQ(editor->WaitForExit().ShellStatus(), 0);
  }

  tests::ScratchFolder folder;
  std::optional<PtySession> editor;
};

// No marker, so no table: the empty version box, the box that says why, blank records.
TEST_F(StartUpInputTest, AMissingOrEmptyFileIsOfNoKnownReleaseAndStaysEmpty) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty" : "missing");
    if (exists) folder.Write("FLIGHT.OVL", "");
    Start();
    editor->WaitForText("OK");
    EXPECT_FALSE(editor->Screen().Contains("Version Info...")) << editor->Dump();
    editor->SendKey(rt::Key::Enter);
    editor->WaitForText(exists ? "FLIGHT.OVL is not a file of a known release."
                               : "FLIGHT.OVL was not found,");
    editor->SendKey(rt::Key::Enter);
    editor->WaitForText("Tolvek Ship Editor");
    EXPECT_EQ(Cells(*editor, kShortNameColumn, kNameRow, 3), "   ");
    EXPECT_EQ(Cells(*editor, kLongNameColumn, kLongNameRow, 24), std::string(24, ' '));
    EXPECT_NE(editor->RowText(kNumberRow).find(kFiveZeros), std::string::npos) << editor->Dump();
    ExitAndExpectZero();
    ASSERT_TRUE(folder.Holds("FLIGHT.OVL"));
    EXPECT_EQ(folder.Read("FLIGHT.OVL"), "");
    editor.reset();
  }
}

// A folder on the command line: its file is found whatever the case of its name, the design's
// texts stay as they are, and our own name the file by the path given.
TEST_F(StartUpInputTest, TheGamesFolderOnTheCommandLineOpensItsFileWhateverItsCase) {
  std::filesystem::create_directory(folder.PathOf("GAME"));
  folder.Write("GAME/flight.ovl", tools::SampleOverlay(Release::V1_1, kSeed));
  Start({TOLVEK_EDITOR, "GAME"});
  PastTheVersionBox("V1.1");
  ExitAndExpectZero();
  editor.reset();

  folder.Write("GAME/flight.ovl", tools::SampleOverlay(std::nullopt, kSeed));
  Start({TOLVEK_EDITOR, "GAME"});
  editor->WaitForText("OK");
  editor->SendKey(rt::Key::Enter);
  editor->WaitForText("GAME/flight.ovl is not a file of a known release.");
  editor->SendKey(rt::Key::Enter);
  editor->WaitForText("Tolvek Ship Editor");
  Save();
  editor->WaitForText("Nothing was saved.");
  EXPECT_TRUE(editor->Screen().Contains("GAME/flight.ovl is not a file of a known release."))
      << editor->Dump();
  editor->SendKey(rt::Key::Enter);
  ExitAndExpectZero();
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL")) << "nothing made beside the game's folder";
}

// Ship 6 keeps the low byte of its hull, the ships after it read as zero bytes; a save would
// fill the lost part with zeros, so none is made, and a box says so at start-up.
TEST_F(StartUpInputTest, AFileCutInsideItsTableLoadsWhatItHoldsAndIsNotSaved) {
  const std::int32_t base = fo::MarkerOf(Release::V1_0).table_base;
  const std::string cut = tools::SampleOverlay(Release::V1_0, kSeed)
                              .substr(0, fo::FieldOffset(base, 6, ShipField::Hull) + 1);
  folder.Write("FLIGHT.OVL", cut);
  const std::int16_t low_byte = tools::SampleTable(kSeed).records[6].Hull & 0xFF;
  Start();
  editor->WaitForText("Found FLIGHT.OVL V1.0...");
  editor->SendKey(rt::Key::Enter);
  editor->WaitForText("FLIGHT.OVL ends inside its ship table:");
  EXPECT_TRUE(editor->Screen().Contains("ships 6 to 16 lie beyond its end")) << editor->Dump();
  EXPECT_FALSE(editor->Screen().Contains("Tolvek Ship Editor")) << "the form waits for the box";
  editor->SendKey(rt::Key::Enter);
  editor->WaitForText("Tolvek Ship Editor");
  for (int i = 0; i < 6; ++i) editor->SendKey(rt::Key::Down);
  editor->WaitFor(
      [&](const harness::VtScreen&) {
        return Cells(*editor, kHullColumn, kNumberRow, 7) ==
               InNumberBox(rt::NumberToText(low_byte));
      },
      "ship 6 with the low byte of its hull");
  editor->SendKey(rt::Key::Down);
  editor->WaitFor(
      [&](const harness::VtScreen& screen) {
        return screen.RowText(kNumberRow).find(kFiveZeros) != std::string::npos;
      },
      "ship 7 all zeros");
  EXPECT_EQ(Cells(*editor, kShortNameColumn, kNameRow, 3), "   ") << "zero bytes show blank";
  Save();
  editor->WaitForText(ship::kTableCut);
  EXPECT_TRUE(editor->Screen().Contains("FLIGHT.OVL was not changed.")) << editor->Dump();
  editor->SendKey(rt::Key::Enter);
  ExitAndExpectZero();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), cut);
}

// The table lies at the start of a file of several GiB that holds nothing else: loading reads
// only the fields, and a save writes only them, so the file stays as sparse as it was.
TEST_F(StartUpInputTest, AHugeSparseFileLoadsAndASaveWritesOnlyItsFields) {
  constexpr std::int64_t kHuge = std::int64_t{6} << 30;
  const std::string sample = tools::SampleOverlay(Release::V1_1, kSeed);
  folder.Write("FLIGHT.OVL", sample);
  ASSERT_EQ(::truncate(Path().c_str(), kHuge), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path().c_str(), &before), 0);

  Start();
  PastTheVersionBox("V1.1");
  for (int i = 0; i < 3; ++i) editor->SendKey(rt::Key::Down);
  editor->WaitFor(
      [&](const harness::VtScreen&) {
        return Cells(*editor, kShortNameColumn, kNameRow, 3) == "VRX";
      },
      "ship 3");
  // The boxes in Tab order from the list: ShortName, CPFileName, LongName, EnginePower, Hull.
  for (int i = 0; i < 5; ++i) editor->SendKey(rt::Key::Tab);
  editor->Send("1234");
  editor->WaitFor(
      [&](const harness::VtScreen&) {
        return Cells(*editor, kHullColumn, kNumberRow, 4) == "1234";
      },
      "1234 typed over the hull");
  Save();
  editor->WaitFor(
      [](const harness::VtScreen& screen) { return !screen.Contains("About to save changes!"); },
      "the save");
  EXPECT_FALSE(editor->Screen().Contains("Save Changes...")) << editor->Dump();
  ExitAndExpectZero();

  struct stat after {};
  ASSERT_EQ(::stat(Path().c_str(), &after), 0);
  EXPECT_EQ(after.st_size, kHuge);
  EXPECT_LT(after.st_blocks - before.st_blocks, 64)
      << "blocks of 512 bytes written beyond the table";
  std::string expected = sample;
  expected.replace(static_cast<std::size_t>(
                       fo::FieldOffset(fo::MarkerOf(Release::V1_1).table_base, 3, ShipField::Hull)),
                   2, LittleEndian(1234));
  EXPECT_TRUE(Prefix(Path(), sample.size()) == expected) << "the table's bytes";
}

// The error report comes after the terminal is given back, and waits for a key.
TEST_F(StartUpInputTest, AFolderOrAnUnreadableFileEndsWithTheErrorReport) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool unprivileged;  // root may read anything
    const char* words;
  };
  const Case cases[] = {
      {"a folder", [&] { ASSERT_EQ(::mkdir(Path().c_str(), 0755), 0); }, false,
       "Path/File access error"},
      {"unreadable",
       [&] {
         folder.Write("FLIGHT.OVL", tools::SampleOverlay(Release::V1_0, kSeed));
         ASSERT_EQ(::chmod(Path().c_str(), 0), 0);
       },
       true, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !tests::WhyNoUnprivilegedUser().empty()) continue;
    std::filesystem::remove(Path());
    c.prepare();
    Start(c.unprivileged ? e2e::AsUnprivilegedUser(TOLVEK_EDITOR, folder)
                         : std::vector<std::string>{TOLVEK_EDITOR});
    editor->WaitForText(rt::kPressAnyKey);
    const std::string report = std::string(c.words) + " in module SHIP     at address ";
    EXPECT_FALSE(editor->Screen().AlternateScreen());
    EXPECT_TRUE(editor->Screen().Contains(report)) << editor->Dump();
    const std::string& output = editor->Output();
    EXPECT_TRUE(std::regex_search(output, std::regex(report + "[0-9A-F]{4}:[0-9A-F]{4}\r?\n")));
    // The error comes before the first frame, so the screen may never have been taken; if it
    // was, it is given back before the report.
    if (const auto taken = output.rfind("\x1b[?1049h"); taken != std::string::npos) {
      EXPECT_LT(output.find("\x1b[?1049l", taken), output.find(report));
    }
    editor->Send("x");
    EXPECT_EQ(editor->WaitForExit().ShellStatus(), 255);
    const PtySession::LineModes modes = editor->Modes();
    EXPECT_TRUE(modes.canonical && modes.echo && modes.signals) << "line discipline not restored";
    editor.reset();
  }
}

// Input from elsewhere than the terminal, as `tolvek-ship-editor < /dev/null`, would end before
// the first key: the editor says so in one line and ends with 1, the terminal as it was.
TEST_F(StartUpInputTest, InputThatIsNoTerminalIsToldInOneLineAndEndsWithOne) {
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(Release::V1_0, kSeed));
  editor.emplace(harness::SpawnOptions{
      .argv = {TOLVEK_EDITOR}, .working_directory = folder.path(), .stdin_path = "/dev/null"});
  const harness::ExitStatus status = editor->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 1) << status.Describe();
  // That line and nothing else: the terminal was never taken.
  EXPECT_TRUE(editor->Output() ==
              "tolvek-ship-editor: Tolvek Ship Editor needs a terminal; its standard input is not "
              "one\r\n")
      << editor->Dump();
  EXPECT_FALSE(editor->Screen().AlternateScreen());
  const PtySession::LineModes modes = editor->Modes();
  EXPECT_TRUE(modes.canonical && modes.echo && modes.signals) << "line discipline not restored";
  EXPECT_EQ(
      tests::FirstDifference(folder.Read("FLIGHT.OVL"), tools::SampleOverlay(Release::V1_0, kSeed)),
      "");
}

// What in a terminal's input is neither an escape sequence of the kinds a renderer sends, nor a
// cursor motion (CR, LF, BS), nor a printable character; "" when there is nothing else.
std::string StrayControl(std::string_view out) {
  const auto at = [](std::size_t i) { return " at byte " + std::to_string(i); };
  const auto in = [](unsigned char byte, int low, int high) { return byte >= low && byte <= high; };
  for (std::size_t i = 0; i < out.size();) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) {
      if (i + 1 < out.size() && out[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < out.size() && in(static_cast<unsigned char>(out[end]), 0x20, 0x3F)) ++end;
        if (end == out.size() || !in(static_cast<unsigned char>(out[end]), 0x40, 0x7E))
          return "a broken control sequence" + at(i);
        i = end + 1;
      } else if (i + 1 < out.size() &&
                 std::string_view("M78=>").find(out[i + 1]) != std::string_view::npos) {
        i += 2;
      } else {
        return "an ESC that starts no sequence" + at(i);
      }
    } else if (byte == '\r' || byte == '\n' || byte == '\b' || in(byte, 0x20, 0x7E)) {
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      return "control byte " + std::to_string(byte) + at(i);
    } else {
      const rt::Utf8Step step = rt::DecodeUtf8(out.substr(i));
      if (step.status != rt::Utf8Step::Status::Complete) return "broken UTF-8" + at(i);
      if (step.code_point < 0xA0) return "C1 control " + std::to_string(step.code_point) + at(i);
      i += step.length;
    }
  }
  return "";
}

// The screen the editor shows on the in-memory terminal, for the same file, after the version
// box and then after each of `downs` presses of Down in the ship list.
std::vector<std::vector<std::string>> ScreensInMemory(const std::string& bytes, int downs) {
  tests::ScratchFolder elsewhere;
  elsewhere.Write("FLIGHT.OVL", bytes);
  rt::MemoryTerminal terminal;
  editor::Editor editor(terminal, elsewhere.PathOf("FLIGHT.OVL"));
  std::vector<std::vector<std::string>> screens;
  terminal.AtIdle([&] { terminal.Key(rt::Key::Enter); });
  for (int i = 0; i <= downs; ++i) {
    terminal.AtIdle([&, i] {
      std::vector<std::string>& rows = screens.emplace_back();
      for (int row = 0; row < rt::kScreenRows; ++row) rows.push_back(terminal.RowText(row));
      if (i < downs) terminal.Key(rt::Key::Down);
    });
  }
  EXPECT_EQ(editor.Run(), rt::kRunInputEnded);
  return screens;
}

// Bytes 0 to 255 fill the names of ships 0 to 7. Each shows as its code page 437 glyph: the
// emulated screen is the one the editor drew, which it could not be if a byte had reached the
// terminal as a control, and no control but the renderer's own ever went out.
TEST_F(StartUpInputTest, EveryByteOfANameShowsAsItsGlyphAndSavesBack) {
  constexpr int kShipsNamed = 8;
  const std::int32_t base = fo::MarkerOf(Release::V1_0).table_base;
  std::string bytes = tools::SampleOverlay(Release::V1_0, kSeed);
  int next = 0;
  for (int ship = 0; ship < kShipsNamed; ++ship) {
    for (const ShipField field :
         {ShipField::ShortName, ShipField::LongName, ShipField::CPFileName}) {
      const fo::Span span = fo::SpanOf(field);
      for (std::int64_t i = 0; i < span.length; ++i)
        bytes[static_cast<std::size_t>(fo::FieldOffset(base, ship, field) + i)] =
            static_cast<char>(next++);
    }
  }
  ASSERT_EQ(next, 256);
  folder.Write("FLIGHT.OVL", bytes);
  // Some of them, as code page 437 draws them: a zero byte blank, BEL a dot, CR a note, ESC an
  // arrow, DEL a house.
  struct Glyphs {
    int ship;
    int column;
    int row;
    int count;
    std::string_view text;
  };
  const Glyphs kGlyphs[] = {
      {0, kShortNameColumn, kNameRow, 3, " ☺☻"},
      {0, kLongNameColumn, kLongNameRow, 24, "♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→"},
      {0, kCPFileNameColumn, kNameRow, 5, "←∟↔▲▼"},
      {3, kCPFileNameColumn, kNameRow, 5, "{|}~⌂"},
      {4, kShortNameColumn, kNameRow, 3, "Çüé"},
  };
  const auto screens = ScreensInMemory(bytes, kShipsNamed - 1);
  ASSERT_EQ(screens.size(), static_cast<std::size_t>(kShipsNamed));

  Start();
  PastTheVersionBox("V1.0");
  for (int ship = 0; ship < kShipsNamed; ++ship) {
    editor->WaitFor(
        [&](const harness::VtScreen& screen) {
          for (int row = 0; row < rt::kScreenRows; ++row)
            if (screen.RowText(row) != screens[ship][row]) return false;
          return true;
        },
        "the screen of ship " + std::to_string(ship) + " as the editor drew it");
    for (const Glyphs& glyphs : kGlyphs) {
      if (glyphs.ship != ship) continue;
      EXPECT_EQ(Cells(*editor, glyphs.column, glyphs.row, glyphs.count), glyphs.text)
          << "ship " << ship;
    }
    if (ship + 1 < kShipsNamed) editor->SendKey(rt::Key::Down);
  }
  EXPECT_EQ(StrayControl(editor->Output()), "");
  Save();
  editor->WaitFor(
      [](const harness::VtScreen& screen) { return !screen.Contains("About to save changes!"); },
      "the save");
  ExitAndExpectZero();
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == bytes) << "the names did not save back as they were";
}

}  // namespace
