// The editor's binary in terminals of every size: the forms at their cells, the desktop over the
// whole terminal, the key hints on its last row where that row is free, and below the smallest
// size a message that names both sizes and lets Ctrl+C end the editor.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ship_form.h"
#include "tests/e2e/editor_in_pty.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/form_geometry.h"

namespace {

using harness::PtySession;
using harness::VtScreen;

constexpr std::string_view kDesktop = "░";
// The first boxes after the ship list in tab order.
const rt::CellPosition kBoxesInTabOrder[] = {
    tests::TextCell(editor::kShipForm, "tbShortName"),
    tests::TextCell(editor::kShipForm, "tbCPFileName"),
    tests::TextCell(editor::kShipForm, "tbLongName"),
};
const int kSmallestRows = 21;
const int kHintRows = kSmallestRows + 1;  // from here up the last row holds the key hints

std::string SizeText(rt::ScreenSize size) {
  return std::to_string(size.columns) + 'x' + std::to_string(size.rows);
}

// The Ship form where its design puts it, the desktop out to the terminal's last column and
// row, and the key hints on the last row where it is free of the forms.
bool ShowsTheEditor(const VtScreen& screen, rt::ScreenSize size) {
  if (screen.Columns() != size.columns || screen.Rows() != size.rows) return false;
  const int last = size.rows - 1;
  const bool hints = size.rows >= kHintRows;
  const int desktop_row = hints ? last - 1 : last;
  return screen.RowText(e2e::kShipTitleRow).find("Tolvek Ship Editor") != std::string::npos &&
         screen.RowText(e2e::kShipBottomRow).find("└────") != std::string::npos &&
         screen.At(size.columns - 1, 0).text == kDesktop &&
         screen.At(size.columns - 1, desktop_row).text == kDesktop &&
         screen.At(0, desktop_row).text == kDesktop &&
         (screen.RowText(last).find("F1 Help") != std::string::npos) == hints;
}

void WaitForEditor(PtySession& s, rt::ScreenSize size) {
  s.WaitFor([size](const VtScreen& screen) { return ShowsTheEditor(screen, size); },
            "the editor at " + SizeText(size));
}

// A Tab takes the focus to the next box, whose text it selects; a letter typed replaces it, and
// the caret stands after it.
void ExpectTabAndLetterReach(PtySession& s, rt::CellPosition box, char letter) {
  s.SendKey(rt::Key::Tab);
  s.Send(std::string(1, letter));
  s.WaitFor(
      [&](const VtScreen& screen) {
        return screen.At(box.column, box.row).text == std::string(1, letter) &&
               screen.At(box.column + 1, box.row).text == " " &&
               screen.At(box.column + 2, box.row).text == " ";
      },
      std::string("the box at row ") + std::to_string(box.row) + " typed as " + letter);
  EXPECT_EQ(s.Cursor().row, box.row);
  EXPECT_EQ(s.Cursor().column, box.column + 1);
}

class TerminalSizeTest : public testing::Test {
 protected:
  TerminalSizeTest() : ed_(TOLVEK_EDITOR, ship::flight_ovl::Release::V1_0, 9) {}
  e2e::EditorInPty ed_;
};

TEST_F(TerminalSizeTest, EverySizeFromTheSmallestShowsTheEditorAndItWorks) {
  const rt::ScreenSize sizes[] = {{80, 21}, {80, 23}, {80, 24}, {80, 25}, {132, 43}, {200, 60}};
  for (const rt::ScreenSize size : sizes) {
    SCOPED_TRACE(SizeText(size));
    PtySession& s = ed_.Start(false, {}, size);
    WaitForEditor(s, size);
    ExpectTabAndLetterReach(s, kBoxesInTabOrder[0], 'Q');
  }
}

TEST_F(TerminalSizeTest, BelowTheSmallestTheMessageNamesBothSizesAndCtrlCEnds) {
  const rt::ScreenSize sizes[] = {{79, 24}, {80, 20}};
  for (const rt::ScreenSize size : sizes) {
    SCOPED_TRACE(SizeText(size));
    PtySession s({.argv = {TOLVEK_EDITOR},
                  .working_directory = ed_.folder().path(),
                  .columns = size.columns,
                  .rows = size.rows});
    s.WaitForText("Tolvek Ship Editor needs an 80x21 terminal; this one is " + SizeText(size) +
                  ". Ctrl+C quits.");
    s.Send("\r\t");  // taken by nothing: there is no screen to aim at
    const std::size_t mark = s.Mark();
    s.Send(harness::CtrlBytes('c'));
    EXPECT_EQ(s.WaitForExit().ShellStatus(), 128 + SIGINT);
    e2e::ExpectRestored(s, mark);
    EXPECT_EQ(ed_.FileBytes(), ed_.original());
  }
}

// With an edit not saved, Ctrl+C below the smallest size asks first, on a line of its own, and
// a second Ctrl+C quits; without one, the first quits at once.
TEST_F(TerminalSizeTest, CtrlCBelowTheSmallestAsksFirstWhenEditsAreUnsaved) {
  for (const bool edited : {true, false}) {
    SCOPED_TRACE(edited ? "an edit not saved" : "nothing edited");
    PtySession& s = ed_.Start(false, {}, {80, 24});
    WaitForEditor(s, {80, 24});
    if (edited) {
      ExpectTabAndLetterReach(s, kBoxesInTabOrder[0], 'Q');
      s.WaitForText("Modified");
    }
    s.Resize(70, 18);
    s.WaitForText("needs 80x21; this is 70x18. Ctrl+C quits.");
    const std::size_t mark = s.Mark();
    s.Send(harness::CtrlBytes('c'));
    if (edited) {
      s.WaitForText("Unsaved edits: Ctrl+C again quits without saving");
      int row = 0;
      while (row < 18 && s.RowText(row).find("Ctrl+C quits.") == std::string::npos) ++row;
      EXPECT_NE(s.RowText(row + 1).find("Unsaved edits:"), std::string::npos) << "its own line";
      s.Send(harness::CtrlBytes('c'));
    }
    EXPECT_EQ(s.WaitForExit().ShellStatus(), 128 + SIGINT);
    e2e::ExpectRestored(s, mark);
    EXPECT_EQ(ed_.FileBytes(), ed_.original());
  }
}

// Each step of a sequence of resizes shows the right screen at once, in one full repaint, and
// the editor goes on working at the new size.
TEST_F(TerminalSizeTest, ResizesShowTheRightScreenAtOnceInOneRepaint) {
  const std::vector<std::vector<rt::ScreenSize>> sequences = {
      {{80, 25}, {80, 21}, {200, 60}, {80, 24}},
      {{80, 24}, {79, 24}, {132, 43}},
      {{132, 43}, {80, 20}, {80, 25}, {80, 23}},
  };
  for (const auto& sequence : sequences) {
    PtySession& s = ed_.Start(false, {}, sequence.front());
    WaitForEditor(s, sequence.front());
    int typed = 0;
    for (std::size_t i = 1; i < sequence.size(); ++i) {
      const rt::ScreenSize size = sequence[i];
      SCOPED_TRACE("to " + SizeText(size));
      const std::size_t mark = s.Mark();
      s.Resize(size.columns, size.rows);
      if (size.rows < kSmallestRows || size.columns < 80) {
        s.WaitForText("needs an 80x21 terminal; this one is " + SizeText(size));
        continue;
      }
      WaitForEditor(s, size);
      s.WaitForQuiet(50);
      const std::string_view repaint = s.OutputSince(mark);
      EXPECT_EQ(repaint.find("\x1b[2J"), repaint.rfind("\x1b[2J")) << "more than one repaint";
      const std::size_t typing = s.Mark();
      ExpectTabAndLetterReach(s, kBoxesInTabOrder[typed], static_cast<char>('A' + typed));
      ++typed;
      EXPECT_EQ(s.OutputSince(typing).find("\x1b[2J"), std::string_view::npos);
    }
  }
}

// A terminal larger than the largest screen gets a screen of that size at its top-left, whatever
// size it tells, with the memory of the program held far below what the terminal's own size would
// need (the sanitizers' run-time reserves more address space than that, so not under them). The
// emulated terminal is a little larger than the largest screen, to show where the screen ends.
TEST_F(TerminalSizeTest, ATerminalBeyondTheLargestScreenShowsTheLargestAtItsTopLeft) {
#if defined(__SANITIZE_ADDRESS__)
  const std::size_t address_space = 0;
#else
  const std::size_t address_space = std::size_t{1} << 30;
#endif
  const rt::ScreenSize largest = {rt::kMaxScreenColumns, rt::kMaxScreenRows};
  const rt::ScreenSize emulated = {largest.columns + 20, largest.rows + 20};
  const rt::ScreenSize sizes[] = {
      emulated, {46340, 46340}, {46341, 46341}, {65535, 65535}, {65535, 30}};
  for (const rt::ScreenSize size : sizes) {
    SCOPED_TRACE(SizeText(size));
    const rt::ScreenSize shown = rt::CappedScreenSize(size);
    PtySession s({.argv = {TOLVEK_EDITOR},
                  .working_directory = ed_.folder().path(),
                  .columns = std::min(size.columns, emulated.columns),
                  .rows = std::min(size.rows, emulated.rows),
                  .reported_columns = size.columns,
                  .reported_rows = size.rows,
                  .address_space = address_space});
    s.WaitForText(ship::flight_ovl::MarkerOf(ed_.release()).found_text);
    s.Send("\r");
    s.WaitFor(
        [&](const VtScreen& screen) {
          const int right = shown.columns - 1;
          const int last = shown.rows - 1;
          return screen.RowText(e2e::kShipTitleRow).find("Tolvek Ship Editor") !=
                     std::string::npos &&
                 screen.At(right, 0).text == kDesktop &&
                 screen.At(right, last - 1).text == kDesktop &&
                 screen.RowText(last).find("F1 Help") != std::string::npos &&
                 (right + 1 >= screen.Columns() || screen.At(right + 1, 0).text != kDesktop) &&
                 (last + 1 >= screen.Rows() || screen.At(0, last + 1).text != kDesktop);
        },
        "the editor on a screen of " + SizeText(shown));
    ExpectTabAndLetterReach(s, kBoxesInTabOrder[0], 'W');
  }
}

// Without the mouse the terminal keeps it: no mouse mode is set, and a click acts on nothing.
TEST_F(TerminalSizeTest, NoMouseLeavesTheMouseToTheTerminal) {
  PtySession& s = ed_.Start(false, {}, {80, 25}, {"--no-mouse"});
  EXPECT_FALSE(s.Screen().MouseReporting());
  EXPECT_EQ(s.Output().find("\x1b[?1000h"), std::string::npos);
  ExpectTabAndLetterReach(s, kBoxesInTabOrder[0], 'M');
}

}  // namespace
