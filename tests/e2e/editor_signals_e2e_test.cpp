// The editor's binary in a pty, on a generated sample: signals and a closed terminal in the
// middle of its work, stops, resizes and redraws.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/ship_form.h"
#include "runtime/base/values.h"
#include "tests/e2e/editor_in_pty.h"
#include "tests/e2e/screen_snapshot.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/file_compare.h"
#include "tests/support/form_geometry.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using harness::PtySession;
using harness::VtScreen;
using ship::Release;

// The text rows of the short name box and of the five value boxes.
const int kShortNameRow = tests::TextCell(editor::kShipForm, "tbShortName").row;
const int kValueRow = tests::TextCell(editor::kShipForm, "tbHull").row;
constexpr int kLastShip = fo::kShips - 1;
constexpr std::string_view kTypedShortName = "ZZZ";
constexpr std::int16_t kTypedPower = 1234;

// What ends the editor from outside: a signal, or the terminal closed under it.
struct Fault {
  std::string name;
  int signal;  // 0: the terminal is closed
  void Apply(PtySession& session) const {
    if (signal != 0)
      session.Signal(signal);
    else
      session.CloseTerminal();
  }
  // A closed terminal hangs the editor up.
  int ShellStatus() const { return 128 + (signal != 0 ? signal : SIGHUP); }
};

const Fault kFaults[] = {
    {"SIGTERM", SIGTERM},
    {"SIGHUP", SIGHUP},
    {"SIGINT", SIGINT},
    {"a closed terminal", 0},
};

std::string LittleEndian(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

void OpenFileMenu(PtySession& s) {
  s.SendAlt('f');
  s.WaitForText("Return to editor");
}

void OpenSaveBox(PtySession& s) {
  s.SendAlt('f');
  s.Send("s");
  s.WaitForText("About to save changes!");
}

class EditorSignalsTest : public testing::Test {
 protected:
  // The editor on a sample file of its own, started afresh.
  PtySession& Start(bool job_control = false) {
    editor_.emplace(TOLVEK_EDITOR, Release::V1_0, tools::kDefaultSeed);
    return editor_->Start(job_control);
  }
  PtySession& session() { return editor_->session(); }
  const std::string& Original() const { return editor_->original(); }
  std::string FileBytes() const { return editor_->FileBytes(); }

  // Edits at both ends of the table, so that a save cut short shows as neither the old file
  // nor the saved one: ship 0's short name, then the last ship's engine power.
  void EditBothEnds() {
    PtySession& s = session();
    s.SendKey(rt::Key::Tab);
    s.Send(kTypedShortName);
    s.WaitForRow(kShortNameRow, "│" + std::string(kTypedShortName) + " ");
    s.SendKey(rt::KeyEvent{.key = rt::Key::Tab, .shift = true});  // back to the list
    s.SendKey(rt::Key::End);
    const std::string last_name =
        rt::ReadFixedText(tools::SampleTable(tools::kDefaultSeed).records[kLastShip].ShortName);
    s.WaitForRow(kShortNameRow, "│" + last_name + " ");
    for (int i = 0; i < 4; ++i) s.SendKey(rt::Key::Tab);
    s.Send(std::to_string(kTypedPower));
    s.WaitForRow(kValueRow, "│" + std::to_string(kTypedPower) + " ");
  }
  // The file as a save of those edits leaves it.
  std::string Saved() const {
    std::string bytes = Original();
    const auto put = [&](std::int64_t offset, std::string_view value) {
      bytes.replace(static_cast<std::size_t>(offset), value.size(), value);
    };
    put(fo::FieldOffset(editor_->TableBase(), 0, fo::ShipField::ShortName), kTypedShortName);
    put(fo::FieldOffset(editor_->TableBase(), kLastShip, fo::ShipField::EnginePower),
        LittleEndian(kTypedPower));
    return bytes;
  }
  std::optional<e2e::EditorInPty> editor_;
};

TEST_F(EditorSignalsTest, FaultWithAMenuOrABoxOpenRestoresTheTerminalAndChangesNoByte) {
  struct State {
    std::string name;
    void (*enter)(PtySession&);
  };
  const State states[] = {
      {"the File menu open", &OpenFileMenu},
      {"the save box open", &OpenSaveBox},
  };
  for (const State& state : states) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(fault.name + " with " + state.name);
      PtySession& s = Start();
      EditBothEnds();
      state.enter(s);
      const std::size_t mark = s.Mark();
      fault.Apply(s);
      const harness::ExitStatus status = s.WaitForExit();
      EXPECT_EQ(status.ShellStatus(), fault.ShellStatus()) << status.Describe();
      // A closed terminal has nobody left to see it restored.
      if (fault.signal != 0) e2e::ExpectRestored(s, mark);
      EXPECT_EQ(tests::FirstDifference(FileBytes(), Original()), "");
    }
  }
}

// The save's writes are one step that no signal cuts in two: a signal sent at any moment after
// Yes finds the file either as it was or wholly saved. The moment it lands varies by itself from
// run to run; waiting a little longer each time spreads it over the whole save.
TEST_F(EditorSignalsTest, FaultRightAfterYesLeavesTheFileAsItWasOrWhollySaved) {
  constexpr int kRunsPerFault = 30;
  constexpr int kSpreadStepUs = 8;
  int as_it_was = 0;
  int saved = 0;
  for (int run = 0; run < kRunsPerFault; ++run) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(fault.name + ", run " + std::to_string(run));
      PtySession& s = Start();
      EditBothEnds();
      OpenSaveBox(s);
      const std::size_t mark = s.Mark();
      s.Send("y");
      std::this_thread::sleep_for(std::chrono::microseconds(run * kSpreadStepUs));
      fault.Apply(s);
      const harness::ExitStatus status = s.WaitForExit();
      EXPECT_EQ(status.ShellStatus(), fault.ShellStatus()) << status.Describe();
      if (fault.signal != 0) e2e::ExpectRestored(s, mark);
      const std::string bytes = FileBytes();
      if (bytes == Original()) {
        ++as_it_was;
      } else if (bytes == Saved()) {
        ++saved;
      } else {
        ADD_FAILURE() << "half-written: against the old file, "
                      << tests::FirstDifference(bytes, Original()) << "; against the saved one, "
                      << tests::FirstDifference(bytes, Saved());
      }
    }
  }
  std::cout << "Files as they were: " << as_it_was << ", wholly saved: " << saved << '\n';
}

// A state worth drawing again: the Weapons form open over the Ship form, the caret in a box.
// Waits for the whole frame: rows go out from the top, so the key-hint line of the Weapons form on
// the last row comes last (the cursor, shown on the focus all along, tells nothing of that).
void OpenWeapons(PtySession& s) {
  s.SendAlt('w');
  s.WaitFor(
      [](const VtScreen& screen) {
        return screen.RowText(e2e::kWeaponsTitleRow).find("Weapons Info") != std::string::npos &&
               screen.RowText(screen.Rows() - 1).find("Alt+D Done") != std::string::npos;
      },
      "the Weapons form");
}

// Waits until the output since `mark` holds a full redraw and the screen is the one before.
void ExpectWholeScreenAgain(PtySession& s, std::size_t mark, const std::vector<std::string>& before,
                            std::string_view after_what) {
  s.WaitFor(
      [&](const VtScreen& screen) {
        return s.OutputSince(mark).find("\x1b[2J") != std::string_view::npos &&
               e2e::Snapshot(screen) == before;
      },
      "the whole screen drawn again after " + std::string(after_what));
}

TEST_F(EditorSignalsTest, CtrlZStopsWithTheTerminalGivenBackAndFgDrawsTheWholeScreen) {
  PtySession& s = Start(true);
  OpenWeapons(s);
  const std::vector<std::string> before = e2e::Snapshot(s.Screen());
  const std::size_t stopped = s.Mark();
  s.Send(harness::CtrlBytes('z'));
  s.WaitForText("[harness: the program stopped]");
  e2e::ExpectRestored(s, stopped);

  const std::size_t resumed = s.Mark();
  s.Signal(SIGCONT);
  ExpectWholeScreenAgain(s, resumed, before, "fg");
  EXPECT_TRUE(s.Screen().AlternateScreen());
  EXPECT_TRUE(s.Screen().MouseReporting());
  const PtySession::LineModes modes = s.Modes();
  EXPECT_FALSE(modes.canonical || modes.echo || modes.signals) << "not in raw mode again";
  // And it goes on where it was: Done closes the Weapons form.
  s.SendAlt('d');
  s.WaitFor([](const VtScreen& screen) { return !screen.Contains("Weapons Info"); },
            "the Weapons form closed");
}

TEST_F(EditorSignalsTest, TooSmallShowsTheSizeMessageAndBackTheWholeScreen) {
  PtySession& s = Start();
  OpenWeapons(s);
  const std::vector<std::string> before = e2e::Snapshot(s.Screen());
  s.Resize(60, 20);
  s.WaitForText("Tolvek Ship Editor needs 80x21; this is 60x20. Ctrl+C quits.");
  EXPECT_FALSE(s.Screen().Contains("Weapons Info"));
  const std::size_t mark = s.Mark();
  s.Resize(80, 25);
  ExpectWholeScreenAgain(s, mark, before, "the resize back");
}

// Another program writing on the terminal spoils the screen; Ctrl+L draws all of it again.
TEST_F(EditorSignalsTest, CtrlLDrawsAllOverWhatAnotherProgramWrote) {
  PtySession& s = Start();
  OpenWeapons(s);
  const std::vector<std::string> before = e2e::Snapshot(s.Screen());
  const int terminal =
      open(("/proc/" + std::to_string(s.Pid()) + "/fd/1").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0) << "cannot open the editor's terminal";
  const std::string message = "\x1b[0m\x1b[H\x1b[2JBroadcast message: the system goes down";
  ASSERT_EQ(write(terminal, message.data(), message.size()), ssize_t(message.size()));
  close(terminal);
  s.WaitForText("Broadcast message");

  const std::size_t mark = s.Mark();
  s.Send(harness::CtrlBytes('l'));
  ExpectWholeScreenAgain(s, mark, before, "Ctrl+L");
}

}  // namespace
