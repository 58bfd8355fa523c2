#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terminal/input_event.h"
#include "tests/harness/vt_screen.h"

namespace harness {

using Clock = std::chrono::steady_clock;

// A failure of the harness or of a wait: the message says what was awaited and shows the screen.
class HarnessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A wait lasts until what it waits for comes, or until the program ends or closes its terminal.
// This deadline only ends the wait on a program that hangs, so that the test tells it with the
// screen instead of being killed by ctest: it is far beyond what the slowest build on the most
// loaded machine takes, so that load slows the tests down but never fails them.
inline constexpr int kDeadlineMs = 10 * 60 * 1000;

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0]: the program, found on PATH when it has no '/'
  // Over the harness's environment (the caller's, with TERM=xterm-256color, LANG=C.UTF-8 and
  // no other locale, size or ESCDELAY variables): "NAME=value" sets, a bare "NAME" removes.
  std::vector<std::string> env;
  std::string working_directory;  // empty: the caller's
  int columns = 80;
  int rows = 25;
  // The size the pty tells the program where it differs from the emulated screen's (0: the same),
  // as of a terminal too large to emulate.
  int reported_columns = 0;
  int reported_rows = 0;
  // The program's address space in bytes (RLIMIT_AS; 0: no limit), so that a program that would
  // take all memory fails at once instead.
  std::size_t address_space = 0;
  // Runs the program as a shell runs a foreground job, so that Ctrl+Z can stop it: then
  // kStoppedMarker appears on the terminal, and Signal(SIGCONT) continues it, as fg does.
  bool job_control = false;
  // A file for the program's standard input instead of the terminal ("/dev/null").
  std::string stdin_path;
  // DEC private modes the terminal knows beside libvterm's (VtScreen::AddMode).
  std::vector<ExtraMode> modes;
};

inline constexpr char kStoppedMarker[] = "[harness: the program stopped]\r\n";

struct ExitStatus {
  bool exited = false;  // by exit(code); else killed by `signal`
  int code = 0;
  int signal = 0;
  long max_rss_kb = 0;  // the child's peak resident memory
  // As a shell reports it: the code, or 128 + the signal.
  int ShellStatus() const { return exited ? code : 128 + signal; }
  std::string Describe() const;
};

// A program running in a new pseudo-terminal, its output read into an emulated screen.
// Waits poll the terminal until a condition holds or a deadline passes, never sleep a fixed time.
class PtySession {
 public:
  // Starts the program. Throws HarnessError when no pty can be had or the program cannot run.
  explicit PtySession(const SpawnOptions& options);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }  // the program's
  Clock::time_point StartTime() const { return start_; }

  // Input, as a terminal would send it.
  void Send(std::string_view bytes);
  void SendKey(const rt::KeyEvent& key);
  void SendKey(rt::Key key) { SendKey(rt::KeyEvent{.key = key}); }
  void SendAlt(char32_t ch);
  void SendMouse(const rt::MouseEvent& mouse);
  void Press(int column, int row, int button = 0);
  void Release(int column, int row, int button = 0);
  void Click(int column, int row, int button = 0);  // press and release

  // The emulated screen, as of the output read so far.
  const VtScreen& Screen() const { return screen_; }
  std::string RowText(int row) const { return screen_.RowText(row); }
  VtCell At(int column, int row) const { return screen_.At(column, row); }
  VtCursor Cursor() const { return screen_.Cursor(); }

  // The terminal's line discipline as the program set it.
  struct LineModes {
    bool canonical = true;  // input by lines
    bool echo = true;
    bool signals = true;  // Ctrl+C, Ctrl+Z and Ctrl+\ raise signals
  };
  LineModes Modes() const;

  // Reads output until `condition` holds, checking it after each read and every few
  // milliseconds; returns when the output that made it hold was read.
  // Throws HarnessError naming `what`, with the screen, when the deadline passes first or the
  // program closes the terminal.
  Clock::time_point WaitFor(const std::function<bool(const VtScreen&)>& condition,
                            std::string_view what, int deadline_ms = kDeadlineMs);
  Clock::time_point WaitForText(std::string_view text, int deadline_ms = kDeadlineMs);
  Clock::time_point WaitForRow(int row, std::string_view text, int deadline_ms = kDeadlineMs);
  // Reads output until none has come for quiet_ms.
  void WaitForQuiet(int quiet_ms, int deadline_ms = kDeadlineMs);
  // When the latest output was read: after WaitForQuiet, when the program's last burst ended.
  Clock::time_point LastOutputTime() const { return last_read_; }

  // Every byte the program wrote, and how many so far: a mark for counting the bytes of a step.
  const std::string& Output() const { return output_; }
  std::size_t Mark() const { return output_.size(); }
  std::string_view OutputSince(std::size_t mark) const {
    return std::string_view(output_).substr(mark);
  }

  // From StopReading on, the terminal reads none of the program's output, as a terminal that hangs
  // does: once its buffer is full, the program's writes block. Waits then read nothing either,
  // until ResumeReading.
  void StopReading() { reading_ = false; }
  void ResumeReading() { reading_ = true; }
  // Waits, reading nothing, until the program sleeps in a write to the full terminal; fails at
  // once if it ends first.
  void WaitUntilBlockedWriting(int deadline_ms = kDeadlineMs);

  // Sets the terminal's size; the program gets SIGWINCH.
  void Resize(int columns, int rows);
  void Signal(int signal_number);
  // Hangs the terminal up, as closing a terminal window does.
  void CloseTerminal();
  // Reads output until the program ends; throws HarnessError when it does not in time.
  ExitStatus WaitForExit(int deadline_ms = kDeadlineMs);

  std::string Dump() const;

 private:
  // Reads what is there within timeout_ms; false once the terminal is closed.
  bool ReadOutput(int timeout_ms);
  bool Reap(int options);
  [[noreturn]] void Fail(std::string_view what) const;

  VtScreen screen_;
  int master_fd_ = -1;
  pid_t pid_ = -1;         // the program, which signals go to
  pid_t reaped_pid_ = -1;  // the child whose end is the program's: itself or its job's leader
  bool reaped_ = false;
  bool terminal_closed_ = false;
  bool reading_ = true;
  ExitStatus status_;
  std::string output_;
  std::string program_;
  Clock::time_point start_;
  Clock::time_point last_read_;
};

}  // namespace harness
