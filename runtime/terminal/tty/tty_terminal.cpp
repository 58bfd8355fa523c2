#include "runtime/terminal/tty/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/base/runtime_error.h"
#include "runtime/terminal/tty/tty_signals.h"
#include "runtime/terminal/vt/escape_sequences.h"
#include "runtime/terminal/vt/size_message.h"

namespace rt {
namespace {

std::atomic<bool> instance_alive{false};

// How long WaitForKey goes on taking the rest of a key's sequence, so none of it reaches the
// shell.
constexpr int kKeyTailMs = 30;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

bool NoColourWanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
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
    : title_(std::move(program_title)), options_(options) {
  if (instance_alive.exchange(true)) throw RuntimeError("The terminal is in use already");
  try {
    if (const std::string why = NoTerminal(title_); !why.empty()) throw RuntimeError(why);
    if (tcgetattr(tty_fd_, &original_) != 0) Fail("Cannot read the terminal's modes");
    const bool utf8 =
        LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const char* term = std::getenv("TERM");
    profile_ = ProfileFor(term != nullptr ? term : "", utf8,
                          {.colour = !NoColourWanted(), .mouse = options_.mouse});
    renderer_ = CellRenderer(profile_.render);
    decoder_ = InputDecoder({.esc_delay_ms = EscDelayFrom(std::getenv("ESCDELAY")), .utf8 = utf8});
    int wake[2];
    if (MakeWakePipe(wake) != 0) Fail("Cannot make a pipe");
    wake_read_fd_ = wake[0];
    wake_write_fd_ = wake[1];
    tty::InstallHandlers(wake_write_fd_);
    SetUp();
    resized_ = false;  // the first screen is made for the size found
  } catch (...) {
    if (wake_read_fd_ >= 0) close(wake_read_fd_);
    if (wake_write_fd_ >= 0) close(wake_write_fd_);
    tty::RemoveHandlers();
    instance_alive = false;
    throw;
  }
}

TtyTerminal::~TtyTerminal() {
  Restore();
  tty::RemoveHandlers();
  close(wake_read_fd_);
  close(wake_write_fd_);
  instance_alive = false;
}

std::string TtyTerminal::SizeMessage(std::string_view program_title, ScreenSize minimum,
                                     int columns, int rows) {
  return rt::SizeMessage(program_title, minimum, columns, rows);
}

void TtyTerminal::SetUp() {
  termios raw = original_;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SetModes(tty_fd_, raw, TCSANOW);
  tty::ArmRestore(tty_fd_, output_fd_, original_, Reset());
  // Asked once: after a stop the terminal is as it was first found.
  if (!asked_) output_ += profile_.query;
  asked_ = true;
  output_ += profile_.setup;
  CheckSize();
  ShowAll();
}

const std::string& TtyTerminal::Reset() const {
  return alt_sent_escape_ ? profile_.reset_alt_sent_escape : profile_.reset;
}

void TtyTerminal::TakeModeReports() {
  while (const std::optional<ModeReport> report = decoder_.NextModeReport()) {
    if (const std::optional<bool> sent = AltSentEscape(*report)) {
      alt_sent_escape_ = *sent;
      if (tty::RestoreArmed()) tty::ChangeReset(Reset());
    }
  }
}

void TtyTerminal::CheckSize() {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col != columns_ || size.ws_row != rows_)) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    resized_ = true;
  }
  too_small_ = columns_ < options_.minimum.columns || rows_ < options_.minimum.rows;
}

void TtyTerminal::ShowAll() {
  renderer_.Invalidate();
  if (too_small_) {
    const std::string message = SizeMessage(title_, options_.minimum, columns_, rows_);
    const int column = (columns_ - static_cast<int>(message.size())) / 2;
    output_ += std::string(esc::kResetAndClear) + profile_.render.hide_cursor +
               esc::CursorPosition(column, rows_ / 2) + message;
  } else if (have_screen_ && !resized_) {
    // After a resize the next Read returns nothing and a screen of the new size comes, shown
    // whole: drawing the old one first would repaint twice.
    Render();
  }
}

void TtyTerminal::Render() {
  if (screen_.columns() <= columns_ && screen_.rows() <= rows_) {
    output_ += renderer_.Render(screen_, cursor_);
    return;
  }
  // A screen made for a larger terminal, in the moment before its maker hears of the new size:
  // the part that fits.
  Screen fitted(std::min(columns_, screen_.columns()), std::min(rows_, screen_.rows()));
  for (int row = 0; row < fitted.rows(); ++row)
    for (int column = 0; column < fitted.columns(); ++column)
      fitted.Put(column, row, screen_.At(column, row));
  output_ += renderer_.Render(fitted, cursor_);
}

void TtyTerminal::Flush() {
  if (output_.empty()) return;
  tty::NoteOutput();
  // A stop in the middle of a frame would leave the rest of it on the restored terminal.
  sigset_t stop;
  sigset_t before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  std::size_t sent = 0;
  int error = 0;
  while (sent < output_.size()) {
    const ssize_t written = write(output_fd_, output_.data() + sent, output_.size() - sent);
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
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  output_.clear();
  if (error == EIO) HangUp();
  if (error != 0) {
    errno = error;
    Fail("Cannot write to the terminal");
  }
}

void TtyTerminal::Present(const Screen& screen, std::optional<CellPosition> cursor) {
  screen_ = screen;
  cursor_ = cursor;
  have_screen_ = true;
  if (!tty::RestoreArmed()) {
    SetUp();
  } else if (!too_small_) {
    Render();
  }
  Flush();
}

void TtyTerminal::RedrawAll() {
  renderer_.Invalidate();
}

void TtyTerminal::Restore() {
  output_.clear();
  tty::RestoreTerminal();
}

bool TtyTerminal::Interactive() const {
  return isatty(input_fd_) && isatty(output_fd_);
}

void TtyTerminal::HandleWake() {
  bool resume = false;
  char bytes[64];
  ssize_t got;
  while ((got = read(wake_read_fd_, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
    for (ssize_t i = 0; i < got; ++i) resume = resume || bytes[i] == char(tty::Wake::Resume);
  if (resume) {
    SetUp();
  } else {
    CheckSize();
    ShowAll();
  }
  Flush();
}

std::optional<InputEvent> TtyTerminal::TakeEvent() {
  while (std::optional<InputEvent> event = decoder_.Next()) {
    if (const auto* key = std::get_if<KeyEvent>(&*event);
        key != nullptr && key->key == Key::Char && key->ch == 'z' && key->ctrl && !key->alt) {
      // As the line discipline would with ISIG on: the handler of SIGTSTP restores and stops.
      Flush();
      kill(0, SIGTSTP);
      continue;
    }
    if (too_small_) {
      // Nothing can be aimed at a screen that is not shown; the one way out is Ctrl+C.
      if (const auto* key = std::get_if<KeyEvent>(&*event);
          key != nullptr && key->key == Key::Char && key->ch == 'c' && key->ctrl && !key->alt)
        Interrupt();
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
  Flush();
  tty::RestoreTerminal();
  std::signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

std::optional<InputEvent> TtyTerminal::Read(int timeout_ms) {
  const std::int64_t start = NowMs();
  while (true) {
    if (!tty::RestoreArmed()) SetUp();
    if (std::exchange(resized_, false) && !too_small_) return std::nullopt;
    if (std::optional<InputEvent> event = TakeEvent()) return event;
    Flush();
    const std::int64_t now = NowMs();
    std::int64_t wait = timeout_ms < 0 ? -1 : std::max<std::int64_t>(0, start + timeout_ms - now);
    if (const auto deadline = decoder_.Deadline()) {
      const std::int64_t until = std::max<std::int64_t>(0, *deadline - now);
      wait = wait < 0 ? until : std::min(wait, until);
    }
    pollfd ready[2] = {{input_fd_, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}};
    if (poll(ready, 2, static_cast<int>(wait)) < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot wait for input");
    }
    if (ready[1].revents != 0) HandleWake();
    if (std::exchange(resized_, false) && !too_small_) return std::nullopt;
    if (ready[0].revents != 0) {
      char bytes[4096];
      const ssize_t got = read(input_fd_, bytes, sizeof bytes);
      if (got > 0) {
        decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), NowMs());
        TakeModeReports();
      } else if (got == 0 || errno == EIO)
        HangUp();
      else if (errno != EINTR && errno != EAGAIN)
        Fail("Cannot read the terminal");
    }
    decoder_.Expire(NowMs());
    if (std::optional<InputEvent> event = TakeEvent()) return event;
    if (timeout_ms >= 0 && NowMs() - start >= timeout_ms) return std::nullopt;
  }
}

void TtyTerminal::WaitForKey() {
  if (!isatty(input_fd_)) return;
  termios now{};
  if (tcgetattr(input_fd_, &now) != 0) return;
  termios single = now;
  single.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  SetModes(input_fd_, single, TCSANOW);
  char byte;
  while (read(input_fd_, &byte, 1) < 0 && errno == EINTR) {
  }
  pollfd ready{input_fd_, POLLIN, 0};
  while (poll(&ready, 1, kKeyTailMs) > 0 && read(input_fd_, &byte, 1) > 0) {
  }
  SetModes(input_fd_, now, TCSAFLUSH);
}

}  // namespace rt
