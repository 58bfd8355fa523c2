// The editor binary in a real pty, on sample files: what a person sees and what reaches the file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "ship/format/flight_ovl.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using harness::PtySession;
using ship::Release;
using ship::ShipField;
using tests::kBackupNote;

// Screen cells of the editor's controls: the first character of a text box's text.
struct Cell {
  int column;
  int row;
  // Neither constructor is explicit, so a {column, row} pair and the CellPosition that TextCell
  // returns both turn into a Cell without a cast.
  Cell(int c, int r) : column(c), row(r) {}
  Cell(rt::CellPosition at) : column(at.column), row(at.row) {}
};
// Positions are looked up in the form descriptions by control name: a control that moves takes its
// tests along, but one that is renamed needs its string changed here.
const Cell kShortName = tests::TextCell(editor::kShipForm, "tbShortName");
const Cell kLongName = tests::TextCell(editor::kShipForm, "tbLongName");
const Cell kEnginePower = tests::TextCell(editor::kShipForm, "tbEnginePower");
const Cell kHull = tests::TextCell(editor::kShipForm, "tbHull");
const Cell kSpeed = tests::TextCell(editor::kShipForm, "tbSpeed");
const Cell kFwdShield = tests::TextCell(editor::kShipForm, "tbFwdShield");
const Cell kRearShield = tests::TextCell(editor::kShipForm, "tbRearShield");
const Cell kCPFileName = tests::TextCell(editor::kShipForm, "tbCPFileName");
const Cell kListItem0 = tests::TextCell(editor::kShipForm, "lbShips");
const Cell kWeaponsButton = tests::TextCell(editor::kShipForm, "cbWeapons", 1);
const Cell kXAxis = tests::TextCell(editor::kWeaponsForm, "tbXAxis");
const Cell kYAxis = tests::TextCell(editor::kWeaponsForm, "tbYAxis");
const Cell kZAxis = tests::TextCell(editor::kWeaponsForm, "tbZAxis");
const Cell kProjCount = tests::TextCell(editor::kWeaponsForm, "tbProjCount");
const Cell kSlotNumber = tests::TextCell(editor::kWeaponsForm, "lblWeaponNum");
// On the form's top frame row, so a click brings the Ship form to the front without touching a
// control; Exit relies on this.
const Cell kShipTitle = {editor::kShipForm.form.outer.left + 6, editor::kShipForm.form.outer.top};
// One row above the client area lies the menu bar; three columns in is the File title.
const Cell kFileTitle = {tests::ClientOrigin(editor::kShipForm).column + 3,
                         tests::ClientOrigin(editor::kShipForm).row - 1};

// The order of calls matters: WriteSample, then PutValue if wanted, then Start, and only then ed()
// and the helpers that read the screen. original_ mirrors the file as it was before the editor
// ran, and the expected bytes of every test are built from it.
class EditorEndToEnd : public testing::Test {
 protected:
  // Without a release the sample is one that the editor does not recognise. The seed is fixed, so
  // tests can expect literal names such as "KES" and "MAR".
  void WriteSample(std::optional<Release> release = Release::V1_0) {
    release_ = release;
    original_ = tools::SampleOverlay(release, tools::kDefaultSeed);
    folder_.Write("FLIGHT.OVL", original_);
  }
  // Changes original_ along with the file, so the value counts as part of the untouched sample in
  // later comparisons. It needs the bytes of an earlier WriteSample and must come before Start.
  void PutValue(int ship, ShipField field, std::int16_t value) {
    original_.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), ship, field)), 2,
                      LittleEndian(value));
    folder_.Write("FLIGHT.OVL", original_);
  }
  void Start(std::vector<std::string> env = {}) {
    // emplace destroys an earlier session before it makes the new one, which lets a test start the
    // editor several times. The editor gets no path: it finds FLIGHT.OVL through its working
    // directory.
    editor_.emplace(harness::SpawnOptions{
        .argv = {EDITOR_PROGRAM}, .env = std::move(env), .working_directory = folder_.path()});
  }
  // Starts on a sample and closes the version box: the Ship form with the list focused.
  void StartOnShipForm(std::optional<Release> release = Release::V1_0,
                       std::vector<std::string> env = {}) {
    // A sample already written is kept, so that a PutValue made before this call survives. In that
    // case `release` is ignored.
    if (original_.empty()) WriteSample(release);
    Start(std::move(env));
    editor_->WaitForText("Version Info...");
    // One Enter is enough for a known release. An unknown file brings up a second box, so the test
    // of that case calls Start and answers both boxes itself.
    editor_->SendKey(rt::Key::Enter);
    editor_->WaitForText("Tolvek Ship Editor");
  }

  // Valid only after Start; before that the optional is empty.
  PtySession& ed() { return *editor_; }
  // Reads the screen as it is now, without waiting, so first wait for something drawn in the same
  // update. The width counts cells, not bytes.
  std::string Cells(Cell at, int width) const {
    std::string text;
    for (int c = at.column; c < at.column + width; ++c) text += editor_->At(c, at.row).text;
    return text;
  }
  // The byte length of `text` serves as the number of cells, so pass ASCII only. Trailing blanks
  // are compared too: "ABC " also proves that no fourth letter is shown.
  void WaitForCells(Cell at, std::string_view text) {
    ed().WaitFor(
        [&](const harness::VtScreen& screen) {
          std::string shown;
          for (int c = at.column; c < at.column + static_cast<int>(text.size()); ++c)
            shown += screen.At(c, at.row).text;
          return shown == text;
        },
        "\"" + std::string(text) + "\" at column " + std::to_string(at.column) + ", row " +
            std::to_string(at.row));
  }
  // Waits until the caret stands in the text box whose text begins at `at`: the box has the
  // focus (the caret stands after the selected text).
  void WaitForFocus(Cell at, int width = 7) {
    ed().WaitFor(
        [&](const harness::VtScreen& screen) {
          // With the default width, a box whose text begins at column 20 accepts a caret in
          // columns 20 to 26. Wider boxes must pass their width, or the caret after a long text
          // falls outside the range.
          const harness::VtCursor cursor = screen.Cursor();
          return cursor.visible && cursor.row == at.row && cursor.column >= at.column &&
                 cursor.column < at.column + width;
        },
        "the caret in the box at column " + std::to_string(at.column) + ", row " +
            std::to_string(at.row));
  }
  // Needs the Ship form's menu within reach of Alt+F. Each key waits for the text it answers, and
  // on return both the save box and a possible backup note are gone, so the next key goes to the
  // form.
  void Save(char answer) {
    ed().SendAlt(U'f');
    ed().WaitForText("Save Changes");
    ed().Send("s");
    ed().WaitForText("About to save changes!");
    ed().Send(std::string(1, answer));
    ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("About to save"); },
                 "the save box closed");
    CloseBackupNote();
  }
  // The save that makes the backup says where it is, in the frame that takes the save box away.
  void CloseBackupNote() {
    // Looking once is enough, since the caller has already seen the save box vanish and the note
    // comes in that same frame. Saves that make no backup return here.
    if (!ed().Screen().Contains(kBackupNote)) return;
    ed().SendKey(rt::Key::Enter);
    ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains(kBackupNote); },
                 "the note on the backup closed");
  }
  // Exits through File > Exit and Yes; the exit status must be 0.
  void Exit() {
    ed().Click(kShipTitle.column, kShipTitle.row);  // the menu is the Ship form's
    ed().SendAlt(U'f');
    ed().WaitForText("E");
    ed().Send("x");
    ed().WaitForText("Exit Tolvek Editor...");
    ed().Send("y");
    const harness::ExitStatus status = ed().WaitForExit();
    EXPECT_EQ(status.ShellStatus(), 0) << status.Describe();
  }

  // An unknown file has no marker to take a table base from; the 0 is only a placeholder, and the
  // unknown case compares whole files without field offsets.
  std::int32_t Base() const { return release_ ? fo::MarkerOf(*release_).table_base : 0; }
  static std::string LittleEndian(std::int16_t value) {
    // Going through the unsigned type keeps the sign out of the shift: -1 gives FF FF, and 32000
    // (0x7D00) gives 00 7D. The zero byte is kept, because the string is built from a list of
    // characters and not from a C string.
    const auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  }
  // The sample's bytes with one 16-bit field of a ship changed.
  std::string With(int ship, ShipField field, std::int16_t value) const {
    std::string bytes = original_;
    // Two bytes replace two bytes, so the size and the offsets of all other fields stay valid for
    // further replacements by the caller.
    bytes.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), ship, field)), 2,
                  LittleEndian(value));
    return bytes;
  }
  // Where the file first differs from the expected bytes; empty when it does not.
  std::string DifferenceFrom(const std::string& expected) const {
    const std::string actual = folder_.Read("FLIGHT.OVL");
    // Checked first, so that the loop can index both strings by the same position.
    if (actual.size() != expected.size()) return "size " + std::to_string(actual.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
      if (actual[i] != expected[i]) return "offset " + std::to_string(i);
    return "";
  }

  tests::ScratchFolder folder_;
  std::optional<Release> release_;
  std::string original_;
  std::optional<PtySession> editor_;
};

// An empty release stands for a file the editor does not know; first_box lists the texts to be
// seen before the first Enter.
struct VersionCase {
  std::optional<Release> release;
  std::vector<std::string> first_box;
};

TEST_F(EditorEndToEnd, VersionBoxNamesEachReleaseAndAnUnknownFileGetsASecondBox) {
  const VersionCase cases[] = {
      {Release::V1_0, {"Version Info...", "Found FLIGHT.OVL V1.0...", "(Original TOLVEK version)"}},
      {Release::V1_1, {"Version Info...", "Found FLIGHT.OVL V1.1...", "(Cinder Reach version)"}},
      {Release::V1_1a,
       {"Version Info...", "Found FLIGHT.OVL V1.1a...", "(Cinder Reach 'patched' version)"}},
      {std::nullopt, {"OK"}},
  };
  // Exit at the end of each pass makes sure the editor has ended before the next sample overwrites
  // its file.
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.release ? std::string(fo::MarkerOf(*c.release).text) : "unknown");
    WriteSample(c.release);
    Start();
    for (const std::string& text : c.first_box) ed().WaitForText(text);
    EXPECT_FALSE(ed().Screen().Contains("Tolvek Ship Editor")) << "the form waits for the box";
    ed().SendKey(rt::Key::Enter);
    if (!c.release) {
      // The first box for an unknown file must not claim a version; the second one says what is
      // wrong.
      EXPECT_FALSE(ed().Screen().Contains("Version Info..."));
      ed().WaitForText("not a file of a known release");
      ed().SendKey(rt::Key::Enter);
    }
    ed().WaitForText("Tolvek Ship Editor");
    Exit();
    // Opening a file and leaving again must not write to it, whether its release is known or not.
    EXPECT_EQ(DifferenceFrom(original_), "");
  }
}

// Outside UTF-8 the frames are the terminal's own lines wherever its terminfo entry has them:
// the number boxes side by side read as frames, not as "|| 888 ||".
TEST_F(EditorEndToEnd, FramesAreLinesInAnyLocale) {
  // The sample is written in the first pass only; the later ones find original_ filled and start
  // on the same file.
  for (const char* term : {"xterm-256color", "linux", "screen"}) {
    SCOPED_TRACE(term);
    StartOnShipForm(Release::V1_0, {"LANG=C", std::string("TERM=") + term});
    const std::string numbers = ed().RowText(kHull.row);
    // The right frame of one number box touches the left frame of the next, hence two lines in a
    // row here and "┘└" in the row below.
    EXPECT_NE(numbers.find("││"), std::string::npos) << numbers;
    EXPECT_EQ(numbers.find('|'), std::string::npos) << numbers;
    EXPECT_NE(ed().RowText(kHull.row + 1).find("┘└"), std::string::npos);
    Exit();
  }
}

TEST_F(EditorEndToEnd, ShipZeroShowsPaddingAndAnUnsavedZeroStaysZero) {
  WriteSample();
  // Set before the start: StartOnShipForm keeps this file instead of writing a new sample.
  PutValue(0, ShipField::Hull, 0);
  StartOnShipForm();
  EXPECT_EQ(Cells(kShortName, 11), "KES        ");
  EXPECT_EQ(Cells(kLongName, 25), "Kestrel Light Fighter    ");
  EXPECT_EQ(Cells(kEnginePower, 7), " 480   ");
  EXPECT_EQ(Cells(kHull, 7), " 0     ");
  EXPECT_EQ(Cells(kCPFileName, 11), "CPKES      ");
  ed().SendKey(rt::Key::Down);  // ship 1, committing ship 0 unedited
  WaitForCells(kShortName, "MAR");
  ed().SendKey(rt::Key::Up);
  WaitForCells(kHull, " 0 ");
  // The save has to store the 0 as it was read. The next test shows that a 0 typed into the engine
  // power box turns into 32000, so committing an untouched box must not go through such a
  // correction.
  Save('y');
  EXPECT_EQ(DifferenceFrom(original_), "");
  Exit();
}

TEST_F(EditorEndToEnd, PickingAShipCommitsTheOneLeft) {
  StartOnShipForm();
  ed().SendKey(rt::Key::Tab);  // tbShortName, its text selected
  // One letter more than the field holds: the three-byte short name keeps "ABC".
  ed().Send("ABCD");
  WaitForCells(kShortName, "ABCD");
  for (int i = 0; i < 4; ++i) ed().SendKey(rt::Key::Tab);  // via CP file name, long name
  WaitForFocus(kHull);                                     // to tbHull
  // A tie, rounded to the even neighbour: 1.5 becomes 2. The double-click test has the other half
  // of the rule, where 2.5 becomes 2 as well.
  ed().Send("1.5");
  ed().SendKey({.key = rt::Key::Tab, .shift = true});
  WaitForFocus(kEnginePower);
  // Out of range for engine power; the commit turns it into 32000, not into the nearest small
  // value.
  ed().Send("0");
  // List rows follow ship numbers, so one row down is ship 1. Leaving ship 0 commits its three
  // edited boxes, and coming back shows what was stored.
  ed().Click(kListItem0.column, kListItem0.row + 1);
  WaitForCells(kShortName, "MAR");
  ed().Click(kListItem0.column, kListItem0.row);
  WaitForCells(kShortName, "ABC ");
  EXPECT_EQ(Cells(kEnginePower, 7), " 32000 ");
  EXPECT_EQ(Cells(kHull, 7), " 2     ");
  Save('y');
  std::string expected = With(0, ShipField::EnginePower, 32000);
  expected.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), 0, ShipField::Hull)), 2,
                   LittleEndian(2));
  expected.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), 0, ShipField::ShortName)), 3,
                   "ABC");
  EXPECT_EQ(DifferenceFrom(expected), "");
  Exit();
}

TEST_F(EditorEndToEnd, DoubleClickCommitsAndShowsTheShipAgain) {
  StartOnShipForm();
  ed().Click(kHull.column, kHull.row);
  // Home and then Shift+End select the whole text wherever the click put the caret, so what is
  // typed next replaces the old value instead of being inserted into it.
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("2.5");
  WaitForCells(kHull, "2.5");
  // Two presses in quick succession on the ship already selected: no other ship is picked, so only
  // the double-click can cause the commit.
  ed().Press(kListItem0.column, kListItem0.row);
  ed().Release(kListItem0.column, kListItem0.row);
  ed().Press(kListItem0.column, kListItem0.row);
  ed().Release(kListItem0.column, kListItem0.row);
  // 2.5 rounds to the even 2; rounding halves up would show 3.
  WaitForCells(kHull, " 2 ");
  Exit();
}

TEST_F(EditorEndToEnd, ExitBoxTellsOfUnsavedEditsUntilTheyAreSaved) {
  StartOnShipForm();
  ed().Click(kHull.column, kHull.row);
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("7");
  WaitForCells(kHull, "7 ");
  const auto ask_exit = [&] {
    ed().SendAlt(U'f');
    ed().WaitForText("E");
    ed().Send("x");
    ed().WaitForText("Exit Tolvek Editor...");
    ed().WaitForText("│   No   │");  // the box is drawn from the top down: it is whole
  };
  ask_exit();
  // The 7 is still only typed, with the focus in its box, and must already count as an unsaved
  // edit.
  EXPECT_TRUE(ed().Screen().Contains("Your edits are not saved."));
  EXPECT_TRUE(ed().Screen().Contains("      Are you sure?      "));
  ed().SendKey(rt::Key::Enter);  // No, the default
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Exit Tolvek Editor"); },
               "the exit box closed");
  Save('y');
  ask_exit();
  // The absence means something because ask_exit has waited for the buttons, which are drawn below
  // this line.
  EXPECT_FALSE(ed().Screen().Contains("Your edits are not saved."));
  ed().Send("y");
  const harness::ExitStatus status = ed().WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 0) << status.Describe();
  EXPECT_EQ(DifferenceFrom(With(0, ShipField::Hull, 7)), "");
}

TEST_F(EditorEndToEnd, SaveYesWritesOnlyTheChangeNoAndEscapeWriteNothing) {
  // A release other than the usual one, so the expected offsets start from a different marker's
  // table base.
  StartOnShipForm(Release::V1_1);
  for (int i = 0; i < 3; ++i) ed().SendKey(rt::Key::Down);  // ship 3
  WaitForCells(kShortName, "VRX");
  ed().Click(kRearShield.column, kRearShield.row);
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("150");
  ed().SendAlt(U'f');
  ed().WaitForText("Save Changes");
  ed().Send("s");
  ed().WaitForText("About to save changes!");
  // If Esc closed the box, the Enter after it would go to the form instead of answering No.
  ed().SendKey(rt::Key::Esc);
  ed().SendKey(rt::Key::Enter);  // No, the default; Esc did nothing
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("About to save"); },
               "the save box closed");
  EXPECT_EQ(DifferenceFrom(original_), "");
  // Answering No kept the edit in the form, so the same 150 can be saved now without typing it
  // again.
  Save('y');
  EXPECT_EQ(DifferenceFrom(With(3, ShipField::RearShield, 150)), "");
  Exit();
}

// A paste is text for a text box and nothing else: in the save box and the exit box the 'y' of
// "Heavy Destroyer" answers nothing.
TEST_F(EditorEndToEnd, APasteInTheSaveOrExitBoxAnswersNothing) {
  StartOnShipForm();
  ed().SendKey(rt::Key::Tab);
  // Leaves an edit pending, so that a Yes taken from the paste would show up as a changed file.
  ed().Send("Q");
  WaitForCells(kShortName, "Q  ");
  // The escape sequences are the terminal's bracketed paste marks; what stands between them is
  // pasted text, not key presses.
  const std::string paste = "\x1b[200~Heavy Destroyer\x1b[201~";
  ed().SendAlt(U'f');
  ed().WaitForText("Save Changes");
  ed().Send("s");
  ed().WaitForText("About to save changes!");
  ed().Send(paste);
  ed().Send("n");
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("About to save"); },
               "the save box closed");
  EXPECT_EQ(DifferenceFrom(original_), "");

  ed().SendAlt(U'f');
  ed().WaitForText("Save Changes");
  ed().Send("x");
  ed().WaitForText("Exit Tolvek Editor...");
  ed().Send(paste);
  ed().Send("n");
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Exit Tolvek Editor..."); },
               "the exit box closed with the editor still running");
  // The editor is still running, and the pasted text has not slipped into the text box behind the
  // exit box either.
  WaitForCells(kShortName, "Q  ");
  Exit();
  EXPECT_EQ(DifferenceFrom(original_), "");
}

TEST_F(EditorEndToEnd, WeaponsStepsThroughTheSlotsAndFollowsTheShip) {
  StartOnShipForm();
  ed().SendAlt(U'w');
  ed().WaitForText("Weapons Info");
  WaitForCells(kSlotNumber, " 0");
  WaitForFocus(kXAxis);
  // Two steps more than there are slots to go: from 0 the number has to stop at 7, the last one.
  // Wrapping round eight slots would show 1.
  for (int i = 0; i < 9; ++i) ed().SendAlt(U'n');
  WaitForCells(kSlotNumber, " 7");
  ed().Click(kProjCount.column, kProjCount.row);
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("300");
  // There is no slot after 7, yet the step still commits the box: 300 is cut to 255 and the slot
  // number stays.
  ed().SendAlt(U'n');
  WaitForCells(kProjCount, " 255");
  EXPECT_EQ(Cells(kSlotNumber, 2), " 7");
  for (int i = 0; i < 9; ++i) ed().SendAlt(U'p');
  WaitForCells(kSlotNumber, " 0");
  ed().Click(kXAxis.column, kXAxis.row);
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("777");  // typed into slot 0's X axis; the pick of another ship stores it
  WaitForCells(kXAxis, "777");
  ed().Click(kListItem0.column, kListItem0.row + 2);  // ship 2, while the form is shown
  WaitForCells(kShortName, "SKA");
  ed().SendKey(rt::Key::F6);
  ed().WaitForText("Weapons Info");
  WaitForCells(kSlotNumber, " 0");
  // Slot 0 is shown again, but for ship 2; a leftover 777 would mean that the form had kept ship
  // 0's values.
  EXPECT_NE(Cells(kXAxis, 4), " 777") << "ship 2's own slot 0";
  // With the Weapons form hidden, the Alt+F sent by Save reaches the Ship form's menu.
  ed().SendAlt(U'd');
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Weapons Info"); },
               "the Weapons form hidden");
  Save('y');
  // Ship 0's slot 7 projectile count and slot 0 X axis changed, and nothing of ship 2.
  std::string expected = original_;
  // This overload takes the slot number between ship and field. The stored value is the limited
  // 255, not the typed 300.
  expected.replace(
      static_cast<std::size_t>(fo::FieldOffset(Base(), 0, 7, ship::SlotField::ProjCount)), 2,
      LittleEndian(255));
  expected.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), 0, 0, ship::SlotField::XAxis)),
                   2, LittleEndian(777));
  EXPECT_EQ(DifferenceFrom(expected), "");
  Exit();
}

// F2 through the terminal: the overview picks a ship, and once a save has made the backup, it
// tells what differs from it in the ship highlighted, and counts what differs in all.
TEST_F(EditorEndToEnd, TheShipOverviewPicksAShipAndComparesWithTheBackup) {
  StartOnShipForm();
  ed().SendKey(rt::Key::F2);
  ed().WaitForText("No marks: there is no backup FLIGHT.OVL.orig to compare with.");
  // End highlights the last ship, number 16, and Enter picks it in the Ship form.
  ed().SendKey(rt::Key::End);
  ed().SendKey(rt::Key::Enter);
  WaitForCells(kShortName, "VRA");  // Advanced ZOR
  ed().Click(kHull.column, kHull.row);
  ed().SendKey(rt::Key::Home);
  ed().SendKey({.key = rt::Key::End, .shift = true});
  ed().Send("1234");
  WaitForCells(kHull, "1234");
  // The first save makes the backup, so from here on the overview has something to compare with.
  Save('y');
  ed().SendKey(rt::Key::F2);
  ed().WaitForText("Hull 1234 (was ");  // the ship highlighted: what differs in it
  // Ship 0 has no differences of its own, so the line now gives the total for the whole file.
  ed().SendKey(rt::Key::Home);
  ed().WaitForText("Marked values differ from FLIGHT.OVL.orig: 1 field in all.");
  ed().SendKey(rt::Key::Esc);
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Marked values"); },
               "the overview closed");
  EXPECT_EQ(DifferenceFrom(With(16, ShipField::Hull, 1234)), "");
  Exit();
}

TEST_F(EditorEndToEnd, TabOrderFollowsTheDesignOnBothForms) {
  StartOnShipForm();
  struct Box {
    Cell at;
    int width;
  };
  // The name boxes need their real widths: after "Kestrel Light Fighter" the caret stands 21 cells
  // in, far outside the default 7.
  const Box ship_order[] = {{kShortName, 11}, {kCPFileName, 11}, {kLongName, 25}, {kEnginePower, 7},
                            {kHull, 7},       {kSpeed, 7},       {kFwdShield, 7}, {kRearShield, 7}};
  for (const Box& box : ship_order) {
    ed().SendKey(rt::Key::Tab);
    WaitForFocus(box.at, box.width);
  }
  // A button is not a text box to wait for a caret in; that Enter opens the Weapons form proves
  // the focus was on it.
  ed().SendKey(rt::Key::Tab);  // cbWeapons
  ed().SendKey(rt::Key::Enter);
  ed().WaitForText("Weapons Info");
  // The X axis box is missing here because it has the focus as soon as the form opens.
  const Cell weapons_order[] = {kYAxis, kZAxis, kProjCount};
  WaitForFocus(kXAxis);
  for (const Cell& box : weapons_order) {
    ed().SendKey(rt::Key::Tab);
    WaitForFocus(box);
  }
  for (int i = 0; i < 4; ++i) ed().SendKey(rt::Key::Tab);  // Prev, Next, Done, back to X
  WaitForFocus(kXAxis);
  Exit();
}

TEST_F(EditorEndToEnd, MenusByF10AltLetterAndMouse) {
  StartOnShipForm();
  ed().SendKey(rt::Key::F10);
  ed().SendKey(rt::Key::Right);
  ed().SendKey(rt::Key::Enter);  // About, which has no items
  ed().WaitForText("About...");
  ed().WaitForText("   Send comments to:   ");
  ed().SendKey(rt::Key::Enter);
  ed().Click(kFileTitle.column, kFileTitle.row);  // File on the menu bar
  ed().WaitForText("Return to editor");
  ed().SendKey(rt::Key::Esc);
  ed().SendKey(rt::Key::Esc);
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Return to editor"); },
               "the menu closed");
  ed().SendAlt(U'f');
  ed().WaitForText("Return to editor");
  ed().Send("r");
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Return to editor"); },
               "the menu closed");
  // The x follows without waiting for the menu to be drawn, so a letter typed ahead has to choose
  // the item as well.
  ed().SendAlt(U'f');
  ed().Send("x");
  ed().WaitForText("Exit Tolvek Editor...");
  ed().Send("n");
  ed().WaitFor([](const harness::VtScreen& s) { return !s.Contains("Exit Tolvek"); },
               "the exit box closed");
  ed().Click(kWeaponsButton.column, kWeaponsButton.row);
  ed().WaitForText("Weapons Info");
  // Works with the Weapons form open, since Exit first clicks the Ship form's title.
  Exit();
  EXPECT_EQ(DifferenceFrom(original_), "");
}

TEST_F(EditorEndToEnd, FileErrorAtStartUpGivesTheErrorReport) {
  // A directory in the file's place makes opening it fail. Start is called directly, because
  // StartOnShipForm would try to write a sample there and then wait for a version box.
  ASSERT_EQ(::mkdir(folder_.PathOf("FLIGHT.OVL").c_str(), 0755), 0);
  Start();
  ed().WaitForText("Press any key to return to system");
  // Searched in the raw output, not on the screen, so that the line break before the message is
  // checked too.
  EXPECT_NE(ed().Output().find("\r\nPath/File access error in module SHIP     at address "),
            std::string::npos);
  EXPECT_FALSE(ed().Screen().AlternateScreen()) << "the report comes after the terminal is back";
  ed().Send("x");
  const harness::ExitStatus status = ed().WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 255) << status.Describe();
}

}  // namespace
