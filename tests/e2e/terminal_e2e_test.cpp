// The terminal driver in a real pty: the probe program run through the harness.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_restored.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/scratch_folder.h"

namespace {

using harness::PtySession;
using harness::VtScreen;

constexpr int kEventRow = 12;
constexpr int kTypedRow = 13;
constexpr int kCountRow = 14;
constexpr int kStatusRow = 24;

class ProbeTest : public testing::Test {
 protected:
  void Start(std::vector<std::string> env = {}, bool job_control = false,
             std::vector<harness::ExtraMode> modes = {}) {
    probe_.emplace(harness::SpawnOptions{.argv = {TERMINAL_PROBE},
                                         .env = std::move(env),
                                         .job_control = job_control,
                                         .modes = std::move(modes)});
    probe_->WaitForRow(kStatusRow, "Ready");
    events_ = 0;
  }

  // Sends bytes that make one event and waits until the probe has shown it.
  void ExpectEvent(std::string_view bytes, std::string_view shown) {
    ++events_;
    probe_->Send(bytes);
    probe_->WaitForRow(kCountRow, "Events: " + std::to_string(events_) + ' ');
    EXPECT_EQ(Trimmed(probe_->RowText(kEventRow)), "Event: " + std::string(shown))
        << "for the bytes " << testing::PrintToString(std::string(bytes));
  }

  static std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  void ExpectRestored(std::size_t mark, bool line_discipline = true) {
    e2e::ExpectRestored(*probe_, mark, line_discipline);
  }

  std::optional<PtySession> probe_;
  int events_ = 0;
};

TEST_F(ProbeTest, FirstFrameShowsTextColoursAndGlyphs) {
  Start();
  const PtySession::LineModes modes = probe_->Modes();
  EXPECT_FALSE(modes.canonical || modes.echo || modes.signals) << "not in raw mode";
  const VtScreen& screen = probe_->Screen();
  EXPECT_TRUE(screen.AlternateScreen());
  EXPECT_TRUE(screen.MouseReporting());
  EXPECT_NE(probe_->RowText(0).find("Terminal probe"), std::string::npos);
  EXPECT_EQ(Trimmed(probe_->RowText(5)), "  ┌──┐ ╔══╗ ░▒▓█ ☺♥▲");
  EXPECT_EQ(Trimmed(probe_->RowText(6)), "  └──┘ ╚══╝");
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(probe_->At(2 + colour * 3, 2).fg, colour);
    EXPECT_EQ(probe_->At(2 + colour * 3, 3).bg, colour);
  }
  EXPECT_EQ(probe_->At(0, 0).bg, 1);
  EXPECT_EQ(probe_->At(33, 0).fg, 15);
  const harness::VtCursor cursor = probe_->Cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.column, 7);
  EXPECT_EQ(cursor.row, kTypedRow);
}

TEST_F(ProbeTest, OtherTerminalsAndLocalesGetTheirForms) {
  struct Case {
    std::string name;
    std::vector<std::string> env;
    std::string frames;  // row 5
    int bright_fg;       // colour 12 as the terminal shows it
    bool bright_bold;
    int bright_bg;  // colour 9 as a background
  };
  const Case cases[] = {
      {"xterm, UTF-8", {}, "  ┌──┐ ╔══╗ ░▒▓█ ☺♥▲", 12, false, 9},
      {"an 8-colour terminal", {"TERM=linux"}, "  ┌──┐ ╔══╗ ░▒▓█ ☺♥▲", 4, true, 1},
      // Outside UTF-8, frames and shades through the terminal's line-drawing set; libvterm
      // shows the block and the arrows that the Linux console's set adds as their letters.
      {"LANG=C in xterm", {"LANG=C"}, "  ┌──┐ ┌──┐ ▒▒## o*^", 12, false, 9},
      {"a Latin-1 locale", {"LANG=de_DE.ISO-8859-1"}, "  ┌──┐ ┌──┐ ▒▒## o*^", 12, false, 9},
      {"LANG=C on the Linux console", {"TERM=linux", "LANG=C"}, "  ┌──┐ ┌──┐ ▒▒00 o*-", 4, true, 1},
      // A multiplexer passes the block and the arrows to a terminal that may lack them.
      {"LANG=C in screen", {"TERM=screen", "LANG=C"}, "  ┌──┐ ┌──┐ ▒▒## o*^", 12, false, 9},
      {"LANG=C in tmux", {"TERM=tmux-256color", "LANG=C"}, "  ┌──┐ ┌──┐ ▒▒## o*^", 12, false, 9},
      // No colours in its entry: the monochrome look, its bright colours bold.
      {"a terminal without line drawing or colours",
       {"TERM=xterm-r5", "LANG=C"},
       "  +--+ +==+ :%## o*^",
       harness::kDefaultColour,
       true,
       harness::kDefaultColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.env);
    EXPECT_EQ(Trimmed(probe_->RowText(5)), c.frames);
    const harness::VtCell light_red = probe_->At(2 + 12 * 3, 2);
    EXPECT_EQ(light_red.fg, c.bright_fg);
    EXPECT_EQ(light_red.bold, c.bright_bold);
    EXPECT_EQ(probe_->At(2 + 9 * 3, 3).bg, c.bright_bg);
  }
}

// terminfo would wait in open() for a writer to a FIFO under the terminal's name, with the
// terminal still in cooked mode: such an entry counts as missing, and xterm's conventions hold.
TEST_F(ProbeTest, AnEntryThatIsNoPlainFileIsPassedOver) {
  const tests::ScratchFolder terminfo;
  ASSERT_EQ(mkdir(terminfo.PathOf("x").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(terminfo.PathOf("x/xterm-256color").c_str(), 0644), 0);
  Start({"TERMINFO=" + terminfo.path(), "LANG=C"});
  const PtySession::LineModes modes = probe_->Modes();
  EXPECT_FALSE(modes.canonical || modes.echo) << "not in raw mode";
  // As for a missing entry: ASCII frames, and xterm's 16 colours.
  EXPECT_EQ(Trimmed(probe_->RowText(5)), "  +--+ +==+ :%## o*^");
  EXPECT_EQ(probe_->At(2 + 12 * 3, 2).fg, 12);
}

// The program of that name on PATH, or nothing.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + '/' + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// GNU screen before 5.0 keeps a lone Esc until the next key comes while the mouse is reported,
// in every mode of the mouse: asked its version, it is left the mouse, and Esc comes alone.
TEST_F(ProbeTest, InGnuScreenEscComesAloneForTheMouseIsLeftToIt) {
  const std::string screen = OnPath("screen");
  if (screen.empty()) GTEST_SKIP() << "GNU screen is not installed";
  const tests::ScratchFolder sockets;  // screen's own, never the user's sessions
  ASSERT_EQ(chmod(sockets.path().c_str(), 0700), 0);
  // Screen's server outlives the client that the harness ends; it is told to quit, pass or fail.
  struct QuitAtEnd {
    std::string command;
    ~QuitAtEnd() { EXPECT_EQ(std::system(command.c_str()), 0) << command; }
  } quit{"SCREENDIR='" + sockets.path() + "' '" + screen + "' -X quit"};
  probe_.emplace(harness::SpawnOptions{
      .argv = {screen, "-q", "-c", "/dev/null", TERMINAL_PROBE},
      .env = {"SCREENDIR=" + sockets.path(), "SYSSCREENRC=/dev/null", "STY", "TERM=xterm"}});
  probe_->WaitForRow(kStatusRow, "Ready");
  // Screen passes the mouse modes on to the terminal outside it: on at first, then off.
  probe_->WaitFor(
      [&](const VtScreen&) {
        const std::string& out = probe_->Output();
        const std::size_t on = out.find("\x1b[?1002h");
        return on != std::string::npos && out.find("\x1b[?1002l", on) != std::string::npos;
      },
      "the mouse reported, then left to screen");
  EXPECT_FALSE(probe_->Screen().MouseReporting());
  ExpectEvent("\x1b", "Key Esc");
  ExpectEvent("a", "Key Char U+0061");
}

// NO_COLOR set to anything takes the colours away, for reverse video, bold and underline; set to
// nothing it counts as not set, as its convention has it.
TEST_F(ProbeTest, NoColorSetTakesTheColoursAwayAndEmptyCountsAsUnset) {
  const struct {
    std::string name;
    std::vector<std::string> env;
    bool colours;
  } cases[] = {
      {"NO_COLOR=1", {"NO_COLOR=1"}, false},
      {"NO_COLOR=yes", {"NO_COLOR=yes"}, false},
      {"NO_COLOR empty", {"NO_COLOR="}, true},
      {"NO_COLOR not set", {"NO_COLOR"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.env);
    for (int colour = 1; colour < 16; ++colour) {
      EXPECT_EQ(probe_->At(2 + colour * 3, 3).bg, c.colours ? colour : harness::kDefaultColour)
          << "colour " << colour << " as a background";
    }
    // The title bar, white on blue, shows in reverse video without colours.
    EXPECT_EQ(probe_->At(0, 0).reverse, !c.colours);
  }
}

TEST_F(ProbeTest, KeysAndMouseArriveDecoded) {
  Start();
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"a", "Key Char U+0061"},
      {"\xc3\xa9", "Key Char U+00E9"},
      {"\x03", "Key Char U+0063 +ctrl"},  // Ctrl+C is a key, not a signal
      {"\t", "Key Tab"},
      {"\x1b[Z", "Key Tab +shift"},
      {"\r", "Key Enter"},
      {"\x7f", "Key Backspace"},
      {"\x1bx", "Key Char U+0078 +alt"},
      {"\x1b[1;2D", "Key Left +shift"},
      {"\x1bOA", "Key Up"},
      {"\x1b[15;5~", "Key F5 +ctrl"},
      {"\x1b[3~", "Key Delete"},
      {"\x1b", "Key Esc"},
      {"\x1b[<0;13;6M", "Mouse Press b0 at 12,5"},
      {"\x1b[<0;13;6m", "Mouse Release b0 at 12,5"},
      {"\x1b[<18;1;1M", "Mouse Press b2 at 0,0 +ctrl"},
      {"\x1b[<65;40;20M", "Mouse WheelDown b0 at 39,19"},
  };
  for (const Case& c : cases) ExpectEvent(c.bytes, c.shown);
}

TEST_F(ProbeTest, TypedTextShowsAndTheCaretFollows) {
  Start();
  probe_->Send("h\xc3\xa9llo");
  probe_->WaitForRow(kTypedRow, "Typed: héllo");
  probe_->Send("\x7f");
  probe_->WaitForRow(kTypedRow, "Typed: héll ");
  EXPECT_EQ(probe_->Cursor().column, 7 + 4);
}

TEST_F(ProbeTest, SequencesSplitAcrossWritesMakeOneEvent) {
  // A long ESC delay, so that the pause between the parts cannot settle the first one.
  Start({"ESCDELAY=2000"});
  struct Case {
    std::string first;
    std::string second;
    std::string shown;
  };
  const Case cases[] = {
      {"\x1b", "[1;5A", "Key Up +ctrl"},
      {"\x1b[1;", "5A", "Key Up +ctrl"},
      {"\x1b[<0;1", "0;4M", "Mouse Press b0 at 9,3"},
      {"\xe2\x94", "\x80", "Key Char U+2500"},
      {"\x1b", "q", "Key Char U+0071 +alt"},
  };
  for (const Case& c : cases) {
    const std::size_t mark = probe_->Mark();
    probe_->Send(c.first);
    probe_->WaitForQuiet(100);
    EXPECT_EQ(probe_->OutputSince(mark), "") << "a part alone made an event";
    ExpectEvent(c.second, c.shown);
  }
}

TEST_F(ProbeTest, BrokenAndUnknownSequencesAreDroppedWhole) {
  Start();
  ExpectEvent("\x1b[99;99;99X\x1b[?1;2c\x1b[>0;95;0c\x1bO~z", "Key Char U+007A");
}

TEST_F(ProbeTest, TooSmallShowsTheSizeAndBackShowsTheWholeScreen) {
  Start();
  probe_->Resize(60, 20);
  probe_->WaitForText("Terminal probe needs 80x25; this is 60x20. Ctrl+C quits.");
  EXPECT_FALSE(probe_->Screen().Contains("Ready"));
  probe_->Send("z");  // not aimed at anything: dropped
  probe_->Resize(50, 20);
  probe_->WaitForText("Needs 80x25; this is 50x20. Ctrl+C quits.");
  probe_->Resize(100, 30);
  probe_->WaitForRow(kStatusRow, "Ready");
  EXPECT_NE(probe_->RowText(0).find("Terminal probe"), std::string::npos);
  EXPECT_EQ(Trimmed(probe_->RowText(kTypedRow)), "Typed:");
  // The screen at the top-left; the rest of the terminal blank in its default colours.
  for (int row : {0, 24, 25, 29}) {
    EXPECT_EQ(probe_->RowText(row).substr(80), std::string(20, ' ')) << "row " << row;
    EXPECT_EQ(probe_->At(90, row).bg, harness::kDefaultColour) << "row " << row;
  }
  EXPECT_EQ(probe_->RowText(27), std::string(100, ' '));
}

TEST_F(ProbeTest, StartedTooSmallShowsTheSizeFirst) {
  probe_.emplace(harness::SpawnOptions{.argv = {TERMINAL_PROBE}, .columns = 70, .rows = 24});
  probe_->WaitForText("Terminal probe needs 80x25; this is 70x24. Ctrl+C quits.");
  EXPECT_FALSE(probe_->Cursor().visible);
  probe_->Resize(80, 25);
  probe_->WaitForRow(kStatusRow, "Ready");
  EXPECT_TRUE(probe_->Cursor().visible);
}

TEST_F(ProbeTest, CtrlLAndResumeRedrawTheWholeScreen) {
  Start();
  for (const auto& [name, action] :
       std::vector<std::pair<std::string, std::string>>{{"Ctrl+L", "\x0c"}, {"SIGCONT", ""}}) {
    const std::size_t mark = probe_->Mark();
    if (action.empty())
      probe_->Signal(SIGCONT);
    else
      probe_->Send(action);
    probe_->WaitFor(
        [&](const VtScreen&) {
          return probe_->OutputSince(mark).find("\x1b[2J") != std::string_view::npos;
        },
        "a full redraw after " + name);
    probe_->WaitForRow(kStatusRow, "Ready");
  }
}

// The state letter of a process, from /proc: 'T' while it is stopped.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto after_name = line.rfind(") ");
  return after_name == std::string::npos ? '?' : line[after_name + 2];
}

TEST_F(ProbeTest, CtrlZStopsWithTheTerminalGivenBackAndFgDrawsItAgain) {
  Start({}, true);
  ExpectEvent("a", "Key Char U+0061");
  const std::size_t mark = probe_->Mark();
  probe_->Send("\x1a");
  probe_->WaitForText("[harness: the program stopped]");
  ExpectRestored(mark);
  EXPECT_EQ(ProcessState(probe_->Pid()), 'T');

  const std::size_t resumed = probe_->Mark();
  probe_->Signal(SIGCONT);
  probe_->WaitFor(
      [](const VtScreen& screen) {
        return screen.AlternateScreen() &&
               screen.RowText(kStatusRow).find("Ready") != std::string::npos;
      },
      "the probe drawn again");
  EXPECT_NE(probe_->OutputSince(resumed).find("\x1b[2J"), std::string_view::npos)
      << "no full redraw";
  EXPECT_EQ(Trimmed(probe_->RowText(kTypedRow)), "Typed: a");
  EXPECT_TRUE(probe_->Screen().MouseReporting());
  ExpectEvent("b", "Key Char U+0062");  // Ctrl+Z itself is no event
}

// Without a shell's job control, as a session leader, the probe leads an orphaned process group,
// where the kernel drops the stop: it gives the terminal back and takes it again at once.
TEST_F(ProbeTest, CtrlZWhereNoStopIsPossibleTakesTheTerminalAgain) {
  Start();
  probe_->Send("ab");
  probe_->WaitForRow(kTypedRow, "Typed: ab");
  const std::size_t mark = probe_->Mark();
  probe_->Send("\x1a");
  probe_->WaitFor(
      [&](const VtScreen& screen) {
        const std::string_view output = probe_->OutputSince(mark);
        const auto left = output.find("\x1b[?1049l");
        return left != std::string_view::npos &&
               output.find("\x1b[?1049h", left) != std::string_view::npos &&
               screen.AlternateScreen() &&
               screen.RowText(kStatusRow).find("Ready") != std::string::npos;
      },
      "the terminal given back and taken again");
  EXPECT_EQ(Trimmed(probe_->RowText(kTypedRow)), "Typed: ab");
  EXPECT_TRUE(probe_->Screen().MouseReporting());
}

TEST_F(ProbeTest, EveryWayOutRestoresTheTerminal) {
  struct Case {
    std::string name;
    int signal;        // sent from outside, or 0
    std::string keys;  // else typed
    int shell_status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
      {"SIGINT", SIGINT, "", 128 + SIGINT},
      {"SIGQUIT", SIGQUIT, "", 128 + SIGQUIT},
      {"SIGPIPE", SIGPIPE, "", 128 + SIGPIPE},
      {"a crash", 0, "\x13", 128 + SIGSEGV},
      {"abort", 0, "\x01", 128 + SIGABRT},
      {"an uncaught exception", 0, "\x14", 128 + SIGABRT},
      {"quitting", 0, "\x11", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    const std::size_t mark = probe_->Mark();
    if (c.signal != 0)
      probe_->Signal(c.signal);
    else
      probe_->Send(c.keys);
    const harness::ExitStatus status = probe_->WaitForExit();
    EXPECT_EQ(status.ShellStatus(), c.shell_status) << status.Describe();
    ExpectRestored(mark);
  }
}

// Alt goes as ESC and the key (xterm's mode 1036) while the probe runs, so that Alt+F is no
// 8-bit character; every way out gives the terminal its user's setting back: the one it told
// when asked, or its default where it answers no query.
TEST_F(ProbeTest, AltSendsEscapeWhileRunningAndTheUsersSettingComesBack) {
  constexpr int kAltMode = 1036;
  struct Terminal {
    std::string name;
    harness::ExtraMode mode;
    bool after;
  };
  const Terminal terminals[] = {
      {"a terminal with it off", {kAltMode, false, true}, false},
      {"a terminal its user set", {kAltMode, true, true}, true},
      {"a terminal its user set that answers no query", {kAltMode, true, false}, false},
  };
  struct WayOut {
    std::string name;
    int signal;  // sent from outside, or 0
    std::string keys;
  };
  const WayOut ways_out[] = {
      {"quitting", 0, "\x11"},
      {"SIGTERM", SIGTERM, ""},
      {"a crash", 0, "\x13"},
  };
  for (const Terminal& terminal : terminals) {
    for (const WayOut& way : ways_out) {
      SCOPED_TRACE(terminal.name + ", " + way.name);
      Start({}, false, {terminal.mode});
      EXPECT_EQ(probe_->Screen().Mode(kAltMode), true) << "Alt not sent as ESC while running";
      // A key typed after the terminal's answer: once it is shown, the answer was read.
      ExpectEvent("a", "Key Char U+0061");
      if (way.signal != 0)
        probe_->Signal(way.signal);
      else
        probe_->Send(way.keys);
      probe_->WaitForExit();
      EXPECT_EQ(probe_->Screen().Mode(kAltMode), terminal.after);
    }
  }
}

// A terminal that reads nothing more, its buffer full and the probe blocked writing a frame, must
// not keep SIGTERM from ending the probe: the way out gives up on the reset it cannot send, and
// still puts the line discipline back.
TEST_F(ProbeTest, SigtermEndsTheProbeWhileTheTerminalReadsNothing) {
  Start();
  probe_->StopReading();
  // Each Ctrl+L draws the whole screen again: together far more than the terminal holds.
  probe_->Send(std::string(1000, '\x0c'));
  probe_->WaitUntilBlockedWriting();
  probe_->Signal(SIGTERM);
  const harness::ExitStatus status = probe_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 128 + SIGTERM) << status.Describe();
  const PtySession::LineModes modes = probe_->Modes();
  EXPECT_TRUE(modes.canonical && modes.echo && modes.signals) << "line discipline not restored";
}

TEST_F(ProbeTest, ClosedTerminalEndsAsAHangup) {
  Start();
  probe_->CloseTerminal();
  const harness::ExitStatus status = probe_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 128 + SIGHUP) << status.Describe();
}

TEST_F(ProbeTest, WaitForKeyTakesOneKeyOnTheRestoredTerminal) {
  Start();
  const std::size_t mark = probe_->Mark();
  probe_->Send("\x17");
  probe_->WaitForText("Press any key");
  ExpectRestored(mark, false);  // the probe takes the key in a mode of its own
  probe_->WaitFor(
      [&](const VtScreen&) {
        const PtySession::LineModes modes = probe_->Modes();
        return !modes.canonical && !modes.echo;
      },
      "the probe to wait for a key");
  probe_->Send(harness::KeyBytes(rt::Key::F5));
  probe_->WaitForText("Key taken");
  const harness::ExitStatus status = probe_->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 7) << status.Describe();
  // The rest of the key's sequence went nowhere: not echoed on the terminal.
  EXPECT_FALSE(probe_->Screen().Contains("[15~"));
}

}  // namespace
