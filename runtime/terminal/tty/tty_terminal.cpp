/*
 * Puts the process's terminal in raw mode, moves bytes to and from it, and gives it back. The
 * constructor checks the terminal, picks a profile, makes the wake-up pipe and installs the signal
 * handlers before taking the terminal. Input enters in Wait, which polls standard input and the
 * pipe, feeds what it reads to decoder_ and acts on the terminal's reports; NextInput then hands
 * out the decoded events. Output leaves through Write. original_ is what Take builds the raw modes
 * from and what the restore puts back.
 */
#include "runtime/terminal/tty/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <variant>

#include "runtime/base/runtime_error.h"
#include "runtime/terminal/tty/tty_signals.h"

namespace rt {
namespace {

std::atomic<bool> instance_alive{false};

// How long WaitForKey goes on taking the rest of a key's sequence, so none of it reaches the
// shell.
constexpr int kKeyTailMs = 30;

// Reads errno, so nothing that may change it can come between the failed call and this one.
[[noreturn]] void Fail(const std::string& what) {
  throw RuntimeError(what + ": " + std::strerror(errno));
}

void SetModes(int fd, const termios& modes, int when) {
  while (tcsetattr(fd, when, &modes) != 0)
    if (errno != EINTR) Fail("Cannot set the terminal's modes");
}

// A pipe that is not inherited and never blocks; pipe2 does it in one call where it exists
// (Linux, the BSDs), macOS has only pipe.
int MakeWakePipe(int (&ends)[2]) {
#if defined(__APPLE__)
  if (pipe(ends) != 0) return -1;
  for (const int end : ends) {
    // HandleWake reads until the pipe is empty and would hang on the last read if it could block.
    if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0 || fcntl(end, F_SETFL, O_NONBLOCK) != 0) {
      close(ends[0]);
      close(ends[1]);
      return -1;
    }
  }
  return 0;
#else
  return pipe2(ends, O_CLOEXEC | O_NONBLOCK);
#endif
}

}  // namespace

std::string TtyTerminal::NoTerminal(std::string_view program_title) {
  if (!isatty(STDOUT_FILENO)) return std::string(program_title) + " needs a terminal";
  // Input that is not the terminal, as from /dev/null, would end before the first key.
  if (!isatty(STDIN_FILENO))
    return std::string(program_title) + " needs a terminal; its standard input is not one";
  return "";
}

TtyTerminal::TtyTerminal(std::string program_title, DriverOptions options)
    : DriverCore(program_title, options) {
  // Outside the try block, so that refusing a second instance leaves the flag of the living one
  // set.
  if (instance_alive.exchange(true)) throw RuntimeError("The terminal is in use already");
  try {
    if (const std::string why = NoTerminal(program_title); !why.empty()) throw RuntimeError(why);
    if (tcgetattr(tty_fd_, &original_) != 0) Fail("Cannot read the terminal's modes");
    const bool utf8 =
        LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const char* term = std::getenv("TERM");
    profile_ =
        ProfileFor(term != nullptr ? term : "", utf8,
                   {.colour = DriverCore::options().colour, .mouse = DriverCore::options().mouse});
    UseRenderer(profile_.render);
    decoder_ = InputDecoder({.esc_delay_ms = EscDelayFrom(std::getenv("ESCDELAY")), .utf8 = utf8});
    int wake[2];
    if (MakeWakePipe(wake) != 0) Fail("Cannot make a pipe");
    wake_read_fd_ = wake[0];
    wake_write_fd_ = wake[1];
    tty::InstallHandlers(wake_write_fd_);
    TakeTerminal();
  } catch (...) {
    // The destructor does not run when the constructor throws, so the pipe is closed here; -1
    // means it was never made.
    if (wake_read_fd_ >= 0) close(wake_read_fd_);
    if (wake_write_fd_ >= 0) close(wake_write_fd_);
    tty::RemoveHandlers();
    instance_alive = false;
    throw;
  }
}

TtyTerminal::~TtyTerminal() {
  Restore();
  // The handlers write into the pipe, so they go before its ends are closed.
  tty::RemoveHandlers();
  close(wake_read_fd_);
  close(wake_write_fd_);
  instance_alive = false;
}

void TtyTerminal::Take() {
  // Starts from original_, not from the present modes, so that taking the terminal again after a
  // stop gives the same result.
  termios raw = original_;
  // With ICRNL off Enter arrives as 0x0d, with IXON off Ctrl+S and Ctrl+Q are keys, and ISTRIP
  // would cut the eighth bit that UTF-8 needs.
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // The renderer moves down with a bare LF, which output processing could turn into CR LF.
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SetModes(tty_fd_, raw, TCSANOW);
  // Armed before the first sequence goes out, so that whatever the setup changes can already be
  // undone.
  tty::ArmRestore(tty_fd_, output_fd_, original_, Reset());
  // Asked once: after a stop the terminal is as it was first found.
  if (!asked_) Send(profile_.query);
  asked_ = true;
  Send(profile_.setup);
  if (mouse_) Send(profile_.mouse_on);
}

bool TtyTerminal::Taken() const {
  return tty::RestoreArmed();
}

void TtyTerminal::GiveBack() {
  tty::RestoreTerminal();
}

const std::string& TtyTerminal::Reset() const {
  return alt_sent_escape_ ? profile_.reset_alt_sent_escape : profile_.reset;
}

void TtyTerminal::TakeReports() {
  while (const std::optional<TerminalReport> report = decoder_.NextReport()) {
    if (const auto* mode = std::get_if<ModeReport>(&*report)) {
      if (const std::optional<bool> sent = AltSentEscape(*mode)) {
        alt_sent_escape_ = *sent;
        // When not armed there is nothing to replace: the next Take passes Reset() with the new
        // answer.
        if (tty::RestoreArmed()) tty::ChangeReset(Reset());
      }
    } else if (mouse_ && HoldsEscapeFromTheMouse(std::get<VersionReport>(*report))) {
      // Esc has to work: the mouse is left to the terminal, as --no-mouse leaves it.
      mouse_ = false;
      Send(profile_.mouse_off);
      Flush();
    }
  }
}

std::optional<ScreenSize> TtyTerminal::MeasureSize() {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return ScreenSize{size.ws_col, size.ws_row};
}

void TtyTerminal::Write(std::string_view bytes) {
  tty::NoteOutput();
  // A stop in the middle of a frame would leave the rest of it on the restored terminal.
  sigset_t stop;
  sigset_t before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  std::size_t sent = 0;
  int error = 0;
  while (sent < bytes.size()) {
    // write may take only part of the bytes, and the next turn goes on from there. A terminal that
    // takes none (EAGAIN) is waited for without a limit.
    const ssize_t written = write(output_fd_, bytes.data() + sent, bytes.size() - sent);
    if (written >= 0) {
      sent += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      pollfd ready{output_fd_, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  // A SIGTSTP held back during the loop is delivered here, after the last byte; error keeps the
  // failure's errno across it.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error == EIO) HangUp();
  if (error != 0) {
    errno = error;
    Fail("Cannot write to the terminal");
  }
}

bool TtyTerminal::Interactive() const {
  return isatty(input_fd_) && isatty(output_fd_);
}

void TtyTerminal::HandleWake() {
  bool resume = false;
  char bytes[64];
  ssize_t got;
  // Empties the pipe, so that several signals are handled as one; a single Resume among them
  // outweighs the resizes.
  while ((got = read(wake_read_fd_, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
    for (ssize_t i = 0; i < got; ++i) resume = resume || bytes[i] == char(tty::Wake::Resume);
  if (resume)
    TakeTerminal();
  else
    SizeMayHaveChanged();
  Flush();
}

std::optional<InputEvent> TtyTerminal::NextInput() {
  while (std::optional<InputEvent> event = decoder_.Next()) {
    // Ctrl+Z arrives as byte 0x1a, which the decoder turns into 'a' + 26 - 1 = 'z' with ctrl.
    if (const auto* key = std::get_if<KeyEvent>(&*event);
        key != nullptr && key->key == Key::Char && key->ch == 'z' && key->ctrl && !key->alt) {
      // As the line discipline would with ISIG on: the handler of SIGTSTP restores and stops.
      Flush();
      kill(0, SIGTSTP);
      continue;
    }
    return event;
  }
  return std::nullopt;
}

void TtyTerminal::HangUp() {
  tty::RestoreTerminal();
  raise(SIGHUP);
  std::_Exit(128 + SIGHUP);  // SIGHUP was ignored from the start
}

void TtyTerminal::Interrupt() {
  tty::RestoreTerminal();
  // The default action replaces the installed handler, so raise ends the process with SIGINT's own
  // status; the exit with 130 is for a raise that returns.
  std::signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

void TtyTerminal::Wait(std::int64_t wait_ms) {
  const std::int64_t now = NowMs();
  // A negative wait_ms means no limit. With -1 and a deadline 20 ms off, poll waits 20 ms; a
  // deadline already past gives 0, and poll returns at once.
  if (const auto deadline = decoder_.Deadline()) {
    const std::int64_t until = std::max<std::int64_t>(0, *deadline - now);
    wait_ms = wait_ms < 0 ? until : std::min(wait_ms, until);
  }
  pollfd ready[2] = {{input_fd_, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}};
  if (poll(ready, 2, static_cast<int>(wait_ms)) < 0) {
    // A byte the handler wrote stays in the pipe, where the next call finds it.
    if (errno == EINTR) return;
    Fail("Cannot wait for input");
  }
  if (ready[1].revents != 0) HandleWake();
  // Hangup and error count as well as input, so that read tells what happened.
  if (ready[0].revents != 0) {
    char bytes[4096];
    const ssize_t got = read(input_fd_, bytes, sizeof bytes);
    if (got > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), NowMs());
      TakeReports();
    } else if (got == 0 || errno == EIO) {
      HangUp();
    } else if (errno != EINTR && errno != EAGAIN) {
      Fail("Cannot read the terminal");
    }
  }
  // Comes after Feed, which restarts the delay, so that bytes just read get their full time to be
  // completed.
  decoder_.Expire(NowMs());
}

void TtyTerminal::WaitForKey() {
  if (!isatty(input_fd_)) return;
  termios now{};
  if (tcgetattr(input_fd_, &now) != 0) return;
  // Changes a copy of the modes found now, so that the same modes can be put back at the end.
  termios single = now;
  single.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  SetModes(input_fd_, single, TCSANOW);
  char byte;
  while (read(input_fd_, &byte, 1) < 0 && errno == EINTR) {
  }
  pollfd ready{input_fd_, POLLIN, 0};
  // An arrow key sends ESC [ A: the read above took the ESC, and this loop takes the rest until
  // nothing comes for kKeyTailMs.
  while (poll(&ready, 1, kKeyTailMs) > 0 && read(input_fd_, &byte, 1) > 0) {
  }
  // TCSAFLUSH also throws away input that has arrived but was not read.
  SetModes(input_fd_, now, TCSAFLUSH);
}

}  // namespace rt
