/*
 * Runs a program on a pseudo-terminal of its own, types to it, follows its screen and collects its
 * end. The constructor forks; the child makes the slave side its controlling terminal and execs,
 * or reports errno through a close-on-exec pipe. Output from the master comes in through
 * ReadOutput, which appends it to output_, feeds screen_ and sends back the screen's replies. The
 * waits and Send call it, so output is taken in only while one of them runs. Signals go to pid_,
 * waiting is done on reaped_pid_, and under job control the two are different processes.
 */
#include "tests/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "tests/harness/key_bytes.h"

extern char** environ;

namespace harness {
namespace {

// Variables of the caller that would change how the program sees its terminal.
constexpr std::string_view kClearedVariables[] = {
    "TERM",  "COLORTERM", "LANG",     "LANGUAGE", "LC_ALL", "LC_CTYPE",
    "LINES", "COLUMNS",   "ESCDELAY", "TMUX",     "STY",
};
constexpr std::string_view kBaseVariables[] = {"TERM=xterm-256color", "LANG=C.UTF-8"};

// Without a '=' find gives npos, and the whole string is the name.
std::string_view NameOf(std::string_view assignment) {
  return assignment.substr(0, assignment.find('='));
}

// A change of the form NAME=value replaces the entries of that name; a bare NAME only removes
// them, while "NAME=" sets an empty value.
void SetVariable(std::vector<std::string>& env, std::string_view change) {
  const std::string_view name = NameOf(change);
  std::erase_if(env, [name](const std::string& entry) { return NameOf(entry) == name; });
  if (change.find('=') != std::string_view::npos) env.emplace_back(change);
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  // The order decides who wins: the caller's variables are cleared first, then the base is set,
  // then the test's changes, which can thus replace TERM or remove it.
  for (std::string_view name : kClearedVariables) SetVariable(env, name);
  for (std::string_view base : kBaseVariables) SetVariable(env, base);
  for (const std::string& change : changes) SetVariable(env, change);
  return env;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them unchanged. The
// null at the end is how execvpe finds the end of a list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Takes the reason from errno, which must still hold the error of the call that failed.
[[noreturn]] void Throw(const std::string& what) {
  throw HarnessError(what + ": " + std::strerror(errno));
}

// Reads exactly `length` bytes; false at the end of the pipe before them.
bool ReadFully(int fd, void* bytes, std::size_t length) {
  auto* at = static_cast<char*>(bytes);
  while (length > 0) {
    const ssize_t got = read(fd, at, length);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means that no process holds the write end any more; on the error pipe that is
    // the sign of a successful exec.
    if (got <= 0) return false;
    at += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// How often a wait checks its condition when no output comes.
constexpr int kRecheckMs = 5;

int MsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A deadline that has passed gives 0, since poll takes a negative timeout as waiting without
  // limit.
  return static_cast<int>(std::max<long long>(0, left));
}

// What the child needs, made before fork: between fork and exec only async-signal-safe calls.
struct ChildSetup {
  const char* slave_name;
  const char* stdin_path;  // empty: the terminal
  const char* directory;
  char** argv;
  char** envp;
  int error_fd;               // gets errno when the program cannot be run
  int job_fd;                 // with job control, gets the program's pid; else -1
  std::size_t address_space;  // 0: no limit
};

void WriteAll(int fd, const void* bytes, std::size_t length) {
  const ssize_t written = write(fd, bytes, length);
  static_cast<void>(written);  // a pipe or the terminal takes these few bytes at once
}

[[noreturn]] void ReportFailure(int error_fd) {
  // Saved first, because the write may change errno. _exit then leaves without running the exit
  // handlers or flushing the stdio buffers copied from the parent.
  const int error = errno;
  WriteAll(error_fd, &error, sizeof error);
  _exit(127);
}

[[noreturn]] void Exec(const ChildSetup& setup) {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // programs crashed on purpose leave no core files behind
  if (setup.address_space != 0) {
    const rlimit address_space{setup.address_space, setup.address_space};
    setrlimit(RLIMIT_AS, &address_space);
  }
  // The signal mask and ignored signals outlast an exec, so both are reset, including the SIGTTOU
  // that RunJob ignores. For SIGKILL and SIGSTOP the call to signal fails and changes nothing.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
  // An empty directory means staying in the current one. execvpe returns only when it fails, so
  // the line after it is reached with errno telling why either chdir or the exec did not work.
  if (setup.directory[0] == '\0' || chdir(setup.directory) == 0)
    execvpe(setup.argv[0], setup.argv, setup.envp);
  ReportFailure(setup.error_fd);
}

// As a shell runs a foreground job: the program in a process group of its own, which the
// terminal's stop signals can stop, while this session leader waits, says when it stopped and
// ends as the program ended.
[[noreturn]] void RunJob(const ChildSetup& setup) {
  const pid_t job = fork();
  if (job == 0) {
    signal(SIGTTOU, SIG_IGN);  // taking the terminal from the background
    // Parent and child both call setpgid, so the group exists whichever of them runs first. The
    // child must be in it before it hands the terminal to that group.
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    Exec(setup);
  }
  if (job < 0) ReportFailure(setup.error_fd);
  setpgid(job, job);
  // The constructor waits for this pid, so that later signals reach the program and not this
  // process.
  WriteAll(setup.job_fd, &job, sizeof job);
  close(setup.job_fd);
  // This process never execs, so close-on-exec does not help here: with its copy left open, the
  // constructor would wait for the end of the error pipe until the whole job was over.
  close(setup.error_fd);
  signal(SIGHUP, SIG_IGN);  // the program sees the hangup itself
  while (true) {
    int status = 0;
    // WUNTRACED makes waitpid return when the job stops too, not only when it ends.
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(127);
    }
    if (WIFSTOPPED(status)) {
      // The marker goes to the terminal, where the test can wait for it like other output; the - 1
      // leaves out the terminating null.
      WriteAll(1, kStoppedMarker, sizeof kStoppedMarker - 1);
    } else if (WIFEXITED(status)) {
      _exit(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      // Dying by the same signal gives the waiting parent the same status as the program's. The
      // default action has to be restored first, as SIGHUP is ignored here; the _exit counts only
      // if the signal does not kill, for example when it is blocked.
      signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
      _exit(128 + WTERMSIG(status));
    }
  }
}

[[noreturn]] void RunChild(const ChildSetup& setup) {
  // Only a session leader without a controlling terminal can take one, so setsid must come before
  // TIOCSCTTY.
  setsid();
  const int slave = open(setup.slave_name, O_RDWR);
  if (slave < 0) ReportFailure(setup.error_fd);
  ioctl(slave, TIOCSCTTY, 0);
  if (setup.stdin_path[0] == '\0') {
    dup2(slave, 0);
  } else {
    const int input = open(setup.stdin_path, O_RDONLY);
    if (input < 0) ReportFailure(setup.error_fd);
    dup2(input, 0);
    // If the file was opened as descriptor 0, it already is the standard input and must stay open.
    if (input != 0) close(input);
  }
  dup2(slave, 1);
  dup2(slave, 2);
  // The copies on 1 and 2 keep the terminal open; a slave that is itself 0, 1 or 2 is in use and
  // stays.
  if (slave > 2) close(slave);
  if (setup.job_fd >= 0) RunJob(setup);
  Exec(setup);
}

}  // namespace

std::string ExitStatus::Describe() const {
  return exited ? "exit code " + std::to_string(code)
                : "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

PtySession::PtySession(const SpawnOptions& options) : screen_(options.columns, options.rows) {
  if (options.argv.empty()) throw HarnessError("no program to run");
  for (const ExtraMode& mode : options.modes) screen_.AddMode(mode);
  program_ = options.argv[0];
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0) Throw("No pseudo-terminal can be had");
  char slave_name[128];
  if (grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0 ||
      ptsname_r(master_fd_, slave_name, sizeof slave_name) != 0) {
    close(master_fd_);
    Throw("No pseudo-terminal can be had");
  }
  // A reported size other than 0 tells the program something different from what screen_ uses. It
  // is set before the fork, so the program finds it at its first query.
  winsize size{static_cast<unsigned short>(options.reported_rows != 0 ? options.reported_rows
                                                                      : options.rows),
               static_cast<unsigned short>(options.reported_columns != 0 ? options.reported_columns
                                                                         : options.columns),
               0, 0};
  ioctl(master_fd_, TIOCSWINSZ, &size);
  // Non-blocking, so that a write in Send takes what fits and returns instead of hanging while the
  // program's output waits to be read.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);

  std::vector<std::string> args = options.argv;
  std::vector<std::string> env = ChildEnvironment(options.env);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  // Both ends close on exec: a program that starts leaves the pipe empty and ended, one that
  // cannot start leaves an errno in it.
  int error_pipe[2];
  int job_pipe[2] = {-1, -1};
  if (pipe2(error_pipe, O_CLOEXEC) != 0 || (options.job_control && pipe2(job_pipe, O_CLOEXEC) != 0))
    Throw("Cannot make a pipe");

  // Taken before the fork, so that times measured from it include the program's start.
  start_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) Throw("Cannot fork");
  if (pid_ == 0)
    RunChild({slave_name, options.stdin_path.c_str(), options.working_directory.c_str(),
              argv.data(), envp.data(), error_pipe[1], job_pipe[1], options.address_space});
  reaped_pid_ = pid_;
  // The parent's own write end has to go, or the read below would never see the end of the pipe.
  close(error_pipe[1]);
  if (options.job_control) {
    close(job_pipe[1]);
    pid_t job = -1;
    // If the child fails before it forks the job, no pid arrives; pid_ stays the child's and the
    // error pipe gives the reason.
    if (ReadFully(job_pipe[0], &job, sizeof job)) pid_ = job;
    close(job_pipe[0]);
  }
  int child_error = 0;
  const bool failed = ReadFully(error_pipe[0], &child_error, sizeof child_error);
  close(error_pipe[0]);
  if (failed) {
    // A constructor that throws gets no destructor call, so the child is collected and the master
    // closed here. errno is then set again from the child's report, since these calls may have
    // changed it.
    Reap(0);
    close(master_fd_);
    errno = child_error;
    Throw("Cannot run " + program_);
  }
  last_read_ = start_;
}

PtySession::~PtySession() {
  if (!reaped_) {
    // Under job control this kills the program, and the session leader, which is the one reaped,
    // ends after it.
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (master_fd_ >= 0) close(master_fd_);
}

// Returns false only once the terminal is closed. True may also mean a timeout or an interrupted
// wait, so callers that need to know whether output came compare the size of output_.
bool PtySession::ReadOutput(int timeout_ms) {
  if (terminal_closed_) return false;
  if (!reading_) {
    // With reading off this only sleeps for the timeout, so the waiting loops keep their pace
    // while the program's output piles up.
    poll(nullptr, 0, timeout_ms);
    return true;
  }
  pollfd ready{master_fd_, POLLIN, 0};
  const int events = poll(&ready, 1, timeout_ms);
  if (events < 0 && errno != EINTR) Throw("Cannot wait for the terminal");
  if (events <= 0) return true;
  char bytes[65536];
  const ssize_t got = read(master_fd_, bytes, sizeof bytes);
  if (got > 0) {
    last_read_ = Clock::now();
    const std::string_view chunk(bytes, static_cast<std::size_t>(got));
    output_ += chunk;
    screen_.Feed(chunk);
    // Send may call ReadOutput again, which is why this chunk is already in output_ and screen_ by
    // now.
    if (const std::string replies = screen_.TakeReplies(); !replies.empty()) Send(replies);
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  terminal_closed_ = true;  // EIO: every process has let the terminal go
  return false;
}

void PtySession::Send(std::string_view bytes) {
  if (master_fd_ < 0) throw HarnessError("the terminal is closed; cannot send input");
  // Output is read while waiting to write, so that a program blocked on its output cannot
  // hold up its input.
  while (!bytes.empty()) {
    pollfd ready{master_fd_, static_cast<short>(reading_ ? POLLIN | POLLOUT : POLLOUT), 0};
    // The limit is for each wait, not for the whole input, and starts anew whenever the terminal
    // moves.
    const int events = poll(&ready, 1, kDeadlineMs);
    if (events < 0 && errno == EINTR) continue;
    if (events <= 0) Fail("the terminal to take input");
    if (ready.revents & POLLIN) ReadOutput(0);
    if (ready.revents & POLLOUT) {
      const ssize_t written = write(master_fd_, bytes.data(), bytes.size());
      // A write may take only part of the bytes; the rest goes round again.
      if (written > 0)
        bytes.remove_prefix(static_cast<std::size_t>(written));
      else if (errno != EAGAIN && errno != EINTR)
        Throw("Cannot write to the terminal");
    }
    // ReadOutput may have met the end of the terminal in this round, and then what is left of the
    // input has nowhere to go.
    if (terminal_closed_) throw HarnessError("the program closed the terminal; input not sent");
  }
}

void PtySession::SendKey(const rt::KeyEvent& key) {
  Send(KeyBytes(key));
}

void PtySession::SendAlt(char32_t ch) {
  Send(AltBytes(ch));
}

void PtySession::SendMouse(const rt::MouseEvent& mouse) {
  Send(MouseBytes(mouse));
}

void PtySession::Press(int column, int row, int button) {
  SendMouse({.action = rt::MouseAction::Press, .button = button, .column = column, .row = row});
}

void PtySession::Release(int column, int row, int button) {
  SendMouse({.action = rt::MouseAction::Release, .button = button, .column = column, .row = row});
}

void PtySession::Click(int column, int row, int button) {
  // Press and release go out in one Send, without the chance to wait between them that Press and
  // Release give.
  Send(MouseBytes(
           {.action = rt::MouseAction::Press, .button = button, .column = column, .row = row}) +
       MouseBytes(
           {.action = rt::MouseAction::Release, .button = button, .column = column, .row = row}));
}

PtySession::LineModes PtySession::Modes() const {
  termios modes{};
  // On the master side this reads the modes of the program's side.
  if (master_fd_ < 0 || tcgetattr(master_fd_, &modes) != 0)
    Throw("Cannot read the terminal's modes");
  return {(modes.c_lflag & ICANON) != 0, (modes.c_lflag & ECHO) != 0, (modes.c_lflag & ISIG) != 0};
}

Clock::time_point PtySession::WaitFor(const std::function<bool(const VtScreen&)>& condition,
                                      std::string_view what, int deadline_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadline_ms);
  // The condition is tried before anything is read, so a screen that already meets it returns at
  // once, with the time of the last read even if that was before this call.
  while (!condition(screen_)) {
    if (Clock::now() >= deadline) Fail(what);
    // The condition gets one more try after the terminal closes, since it may look at something
    // besides the screen.
    if (!ReadOutput(std::min(MsUntil(deadline), kRecheckMs)) && !condition(screen_))
      Fail(std::string(what) + " (the program closed the terminal first)");
  }
  return last_read_;
}

Clock::time_point PtySession::WaitForText(std::string_view text, int deadline_ms) {
  return WaitFor([text](const VtScreen& screen) { return screen.Contains(text); },
                 "\"" + std::string(text) + "\" on the screen", deadline_ms);
}

Clock::time_point PtySession::WaitForRow(int row, std::string_view text, int deadline_ms) {
  return WaitFor(
      [row, text](const VtScreen& screen) {
        return screen.RowText(row).find(text) != std::string::npos;
      },
      "\"" + std::string(text) + "\" on row " + std::to_string(row), deadline_ms);
}

void PtySession::WaitForQuiet(int quiet_ms, int deadline_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadline_ms);
  while (Clock::now() < deadline) {
    const std::size_t before = output_.size();
    if (!ReadOutput(std::min(quiet_ms, MsUntil(deadline)))) return;
    // One wait without new bytes counts as quiet, and each piece of output starts the wait afresh.
    // With 50 ms asked for and output every 20 ms, the loop goes on until the deadline.
    if (output_.size() == before) return;
  }
  Fail("the output to stop");
}

// Nothing is read here, because reading would make room in the terminal and let the program go on
// writing.
void PtySession::WaitUntilBlockedWriting(int deadline_ms) {
  const std::string proc = "/proc/" + std::to_string(pid_);
  // The state letter after the name in stat: S sleeping, Z or none once it has ended.
  const auto state = [&proc] {
    std::ifstream stat(proc + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name stands in parentheses and may contain ") " itself, so the last one is sought: in
    // "42 (a) b) S 1" the state is S.
    const auto after_name = line.rfind(") ");
    return after_name == std::string::npos ? 'Z' : line[after_name + 2];
  };
  // Asleep, and in write: the number of the call it is in, in syscall.
  const auto blocked = [&] {
    if (state() != 'S') return false;
    std::ifstream syscall(proc + "/syscall");
    long number = -1;
    // For a process that is running, this file holds a word and not a number; the extraction then
    // fails and the answer is false.
    return static_cast<bool>(syscall >> number) && number == SYS_write;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadline_ms);
  while (!blocked()) {
    if (state() == 'Z') Fail("the program to block writing (it ended first)");
    if (Clock::now() >= deadline) Fail("the program to block writing to the full terminal");
    poll(nullptr, 0, kRecheckMs);
  }
}

void PtySession::Resize(int columns, int rows) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  // A changed size makes the kernel send SIGWINCH to the foreground process group. screen_ follows
  // before anything more is read, so what the program redraws meets the new size.
  if (ioctl(master_fd_, TIOCSWINSZ, &size) != 0) Throw("Cannot resize the terminal");
  screen_.Resize(columns, rows);
}

void PtySession::Signal(int signal_number) {
  // Once the child is reaped its pid may belong to another process, so the call does nothing.
  if (!reaped_ && kill(pid_, signal_number) != 0) Throw("Cannot send a signal");
}

void PtySession::CloseTerminal() {
  if (master_fd_ >= 0) close(master_fd_);
  master_fd_ = -1;
  // With this set, ReadOutput returns false before it touches the descriptor, which is now -1.
  terminal_closed_ = true;
}

// With options 0 this waits for the end, with WNOHANG it returns false while the child still runs.
// A child can be collected only once, so callers look at reaped_ first.
bool PtySession::Reap(int options) {
  int status = 0;
  rusage usage{};
  pid_t got;
  while ((got = wait4(reaped_pid_, &status, options, &usage)) < 0 && errno == EINTR) {
  }
  if (got != reaped_pid_) return false;
  reaped_ = true;
  status_.exited = WIFEXITED(status);
  status_.code = status_.exited ? WEXITSTATUS(status) : 0;
  status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  status_.max_rss_kb = usage.ru_maxrss;
  return true;
}

ExitStatus PtySession::WaitForExit(int deadline_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadline_ms);
  // The program's output is read while it runs, so that it never blocks on a full terminal.
  constexpr int kPollMs = 5;
  while (!reaped_ && !Reap(WNOHANG)) {
    if (Clock::now() >= deadline) Fail("the program to end");
    // On a closed terminal ReadOutput returns at once, and the poll keeps this loop from spinning
    // until the program ends.
    if (!ReadOutput(kPollMs)) poll(nullptr, 0, kPollMs);
  }
  // And what it wrote last, still in the terminal.
  for (std::size_t before = std::string::npos; before != output_.size() && ReadOutput(0);)
    before = output_.size();
  return status_;
}

std::string PtySession::Dump() const {
  return program_ + ", " + std::to_string(output_.size()) + " bytes written so far; " +
         screen_.Dump();
}

void PtySession::Fail(std::string_view what) const {
  // The dump puts the screen as it stood into the error, so a failed wait shows what the program
  // displayed instead.
  throw HarnessError("Waited in vain for " + std::string(what) + ".\n" + Dump());
}

}  // namespace harness
