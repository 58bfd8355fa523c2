// The forms runtime on a real terminal: the demo program run through the pty harness.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/forms/error_report.h"
#include "tests/e2e/screen_snapshot.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/scratch_folder.h"

namespace {

using harness::PtySession;
using harness::VtScreen;

// Where the demo's form puts things: the form's outer rectangle is (10,4) 60x16, its menu bar
// row 5, its client area from (11,6).
constexpr int kTitleRow = 4;
constexpr int kMenuRow = 5;
constexpr int kNameRow = 7;     // the text row of the name box
constexpr int kFirstItem = 10;  // row of the list's first item
constexpr int kStatusRow = 16;
constexpr int kAddColumn = 40;  // the Add button's middle, on row 10
constexpr int kAddRow = 10;
constexpr int kAskRow = 13;  // the Ask button's middle, in the same column
constexpr int kFileColumn = 13;
constexpr int kHelpColumn = 19;
constexpr int kFailPlace = 9;  // File > Fail in the demo's design
constexpr int kClickEvent = 2;

// How many cells a UTF-8 text takes: one a code point.
int CellCount(std::string_view utf8) {
  int count = 0;
  for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The glyphs of `width` cells from (column, row).
std::string Cells(const PtySession& session, int column, int row, int width) {
  std::string text;
  for (int c = column; c < column + width; ++c) text += session.At(c, row).text;
  return text;
}

class RuntimeDemoTest : public testing::Test {
 protected:
  void Start(std::vector<std::string> argv = {RUNTIME_DEMO}) {
    demo_.emplace(harness::SpawnOptions{.argv = std::move(argv)});
    // The caret comes last in a frame: in the name box once the first frame is whole.
    demo_->WaitFor(
        [](const VtScreen& screen) {
          return screen.RowText(kStatusRow).find("Ready") != std::string::npos &&
                 screen.Cursor().row == kNameRow && screen.Cursor().visible;
        },
        "the first frame");
  }
  void ExpectStatus(std::string_view text) {
    demo_->WaitForRow(kStatusRow, std::string("  ") + std::string(text) + "  ");
  }

  std::optional<PtySession> demo_;
};

TEST_F(RuntimeDemoTest, FirstFrameShowsEachKindOfControl) {
  Start();
  const PtySession::LineModes modes = demo_->Modes();
  EXPECT_FALSE(modes.canonical || modes.echo || modes.signals) << "not in raw mode";
  EXPECT_TRUE(demo_->Screen().AlternateScreen());
  EXPECT_TRUE(demo_->Screen().MouseReporting());

  struct Case {
    int row;
    int column;
    std::string text;
  };
  const Case texts[] = {
      {0, 0, "░░░░░░░░░░"},
      {kTitleRow, 10, "┌[≡]"},
      {kTitleRow, 34, "Runtime demo"},
      {kTitleRow, 69, "┐"},
      {kMenuRow, 11, "  File  Help  "},
      {kNameRow, 11, "  Name:  │demo    "},
      {kFirstItem - 1, 11, "  ┌──────────────────┐  ┌──────────┐"},
      {kFirstItem, 11, "  │ Alpha            │  │   Add    │"},
      {kFirstItem + 2, 11, "  │ Charlie          │  ┌──────────┐"},
      {kAskRow, 11, "  │                  │  │   Ask    │"},
      {kStatusRow, 11, "  Ready   "},
      {19, 10, "└────"},
  };
  for (const Case& c : texts)
    EXPECT_EQ(Cells(*demo_, c.column, c.row, CellCount(c.text)), c.text) << "row " << c.row;

  struct Colours {
    std::string what;
    int column;
    int row;
    int fg;
    int bg;
  };
  const Colours colours[] = {
      {"desktop", 0, 0, 7, 1},
      {"active title bar", 34, kTitleRow, 15, 1},
      {"control box", 12, kTitleRow, 15, 1},
      {"menu bar", 14, kMenuRow, 15, 2},
      {"menu access key", kFileColumn, kMenuRow, 14, 2},
      {"label", 13, kNameRow, 0, 7},
      {"text box", 21, kNameRow, 0, 7},
      {"list item", 15, kFirstItem, 0, 7},
      {"button access key", 39, kAddRow, 4, 7},
      {"button caption", 40, kAddRow, 0, 7},
      {"shadow", 70, 5, 8, 0},
  };
  for (const Colours& c : colours) {
    SCOPED_TRACE(c.what);
    const harness::VtCell cell = demo_->At(c.column, c.row);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
  }
  // The text box has the focus: the caret at the start of its text.
  const harness::VtCursor cursor = demo_->Cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.column, 21);
  EXPECT_EQ(cursor.row, kNameRow);
}

TEST_F(RuntimeDemoTest, ClicksActOnButtonsAndListItems) {
  Start();
  demo_->Click(kAddColumn, kAddRow);
  ExpectStatus("Added demo (1)");
  demo_->WaitForRow(kFirstItem + 3, "│ demo ");
  // The focus went to the button: it shows in the focus colours.
  EXPECT_EQ(demo_->At(kAddColumn, kAddRow).bg, 1);

  // A press alone does not click; its release over the button does.
  demo_->Press(kAddColumn, kAddRow);
  demo_->WaitForQuiet(50);
  EXPECT_NE(demo_->RowText(kStatusRow).find("Added demo (1)"), std::string::npos);
  demo_->Release(kAddColumn, kAddRow);
  ExpectStatus("Added demo (2)");

  demo_->Click(15, kFirstItem + 1);
  ExpectStatus("Selected item 1");
  EXPECT_EQ(demo_->At(15, kFirstItem + 1).bg, 1) << "the selected item, highlighted";
  demo_->SendKey(rt::Key::Down);
  ExpectStatus("Selected item 2");
}

TEST_F(RuntimeDemoTest, MenusOpenByAltLetterAndByMouse) {
  Start();
  struct Case {
    std::string name;
    std::function<void(PtySession&)> open;
    std::function<void(PtySession&)> choose;
  };
  const Case cases[] = {
      {"Alt+F, then the item's letter", [](PtySession& s) { s.SendAlt('f'); },
       [](PtySession& s) { s.Send("c"); }},
      {"a click on the title, then on the item",
       [](PtySession& s) { s.Click(kFileColumn, kMenuRow); },
       [](PtySession& s) { s.Click(14, kNameRow); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open(*demo_);
    demo_->WaitForRow(kNameRow, "│ Count │");
    EXPECT_NE(demo_->RowText(kNameRow + 1).find("│ Fail  │"), std::string::npos);
    EXPECT_NE(demo_->RowText(kNameRow + 2).find("├───────┤"), std::string::npos);
    EXPECT_EQ(demo_->At(14, kNameRow + 1).bg, 2) << "drawn in the menu colours";
    c.choose(*demo_);
    ExpectStatus("Items: 3");
    demo_->WaitForRow(kNameRow, "│demo ");
  }

  // A title without items runs at once: here it shows a message box.
  for (const auto& open : std::vector<std::function<void()>>{
           [&] { demo_->SendAlt('h'); }, [&] { demo_->Click(kHelpColumn, kMenuRow); }}) {
    open();
    demo_->WaitForText("A form of each control kind.");
    EXPECT_NE(demo_->RowText(8).find(" Help "), std::string::npos);
    demo_->Send("\r");
    demo_->WaitFor([](const VtScreen& s) { return !s.Contains("A form of each"); },
                   "the box closed");
  }
}

TEST_F(RuntimeDemoTest, MessageBoxAnswersByKeyAndMouse) {
  Start();
  struct Case {
    std::string name;
    std::function<void(PtySession&)> answer;
    std::string status;
  };
  const Case cases[] = {
      {"Enter on the default", [](PtySession& s) { s.Send("\r"); }, "Answer 6"},
      {"a letter", [](PtySession& s) { s.Send("n"); }, "Answer 7"},
      {"Esc", [](PtySession& s) { s.SendKey(rt::Key::Esc); }, "Answer 2"},
      {"a click on No", [](PtySession& s) { s.Click(40, 14); }, "Answer 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    demo_->Click(kAddColumn, kAskRow);
    demo_->WaitForText("Keep going?");
    EXPECT_NE(demo_->RowText(8).find(" Question "), std::string::npos);
    c.answer(*demo_);
    ExpectStatus(c.status);
    EXPECT_FALSE(demo_->Screen().Contains("Keep going?"));
  }
}

TEST_F(RuntimeDemoTest, TooSmallShowsTheSizeAndBackShowsTheWholeScreenAgain) {
  Start();
  demo_->Click(kAddColumn, kAddRow);
  ExpectStatus("Added demo (1)");
  demo_->WaitForQuiet(50);
  const std::vector<std::string> before = e2e::Snapshot(demo_->Screen());

  demo_->Resize(60, 20);
  demo_->WaitForText("Runtime demo needs 80x25; this is 60x20. Ctrl+C quits.");
  EXPECT_FALSE(demo_->Screen().Contains("Added"));
  const std::size_t mark = demo_->Mark();
  demo_->Resize(80, 25);
  demo_->WaitFor(
      [&](const VtScreen& screen) {
        return demo_->OutputSince(mark).find("\x1b[2J") != std::string_view::npos &&
               e2e::Snapshot(screen) == before;
      },
      "the whole screen drawn again after the resize back");
}

TEST_F(RuntimeDemoTest, SigtermLeavesTheTerminalRestored) {
  Start();
  demo_->SendAlt('f');  // with a menu open
  demo_->WaitForRow(kNameRow, "│ Count │");
  const std::size_t mark = demo_->Mark();
  demo_->Signal(SIGTERM);
  const harness::ExitStatus status = demo_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 128 + SIGTERM) << status.Describe();
  e2e::ExpectRestored(*demo_, mark);
}

TEST_F(RuntimeDemoTest, QuitEndsWithCodeZeroAndTheTerminalRestored) {
  Start();
  const std::size_t mark = demo_->Mark();
  demo_->SendAlt('f');
  demo_->Send("q");
  const harness::ExitStatus status = demo_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 0) << status.Describe();
  e2e::ExpectRestored(*demo_, mark);
}

// An error no procedure handles: the report goes to standard output on the restored terminal,
// waits for a key there, and the program ends with 255.
TEST_F(RuntimeDemoTest, UnhandledErrorIsReportedOnStandardOutputWithCode255) {
  const tests::ScratchFolder folder;
  const std::string errors = folder.PathOf("stderr");
  // Standard error apart from the terminal, to tell the two outputs apart.
  Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", RUNTIME_DEMO, errors});
  const std::size_t mark = demo_->Mark();
  demo_->SendAlt('f');
  demo_->Send("f");
  demo_->WaitForText(rt::kPressAnyKey);

  const rt::CodeAddress address = rt::AddressOf("DEMO", kFailPlace, kClickEvent);
  char at[10];
  std::snprintf(at, sizeof at, "%04X:%04X", address.segment, address.offset);
  const std::string report = "\r\nDevice I/O error in module DEMO     at address " +
                             std::string(at) + "\r\n\r\n" + std::string(rt::kPressAnyKey);
  EXPECT_NE(demo_->OutputSince(mark).find(report), std::string_view::npos)
      << testing::PrintToString(std::string(demo_->OutputSince(mark)));
  // The terminal was given back before the report, and waits for the key in a mode of its own.
  e2e::ExpectRestored(*demo_, mark, false);
  EXPECT_LT(demo_->OutputSince(mark).find("\x1b[?1049l"), demo_->OutputSince(mark).find(report));

  demo_->Send("x");
  const harness::ExitStatus status = demo_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 255) << status.Describe();
  EXPECT_EQ(folder.Read("stderr"), "");
}

}  // namespace
