#include "runtime/terminal/tty/tty_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

namespace rt::tty {
namespace {

// Signals whose default action ends the process; the crash signals among them.
constexpr std::array kTerminating = {
    SIGTERM, SIGHUP,  SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGXFSZ, SIGIO,  SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP};
constexpr std::array kWaking = {SIGCONT, SIGWINCH};

constexpr std::size_t kResetCapacity = 512;
// How long the way out waits for a terminal that takes no output: one that is not read (its
// buffer full) must not keep the process from ending.
constexpr long kResetWriteMs = 200;

std::atomic<bool> armed{false};
std::atomic<bool> output_sent{false};
int tty_fd = -1;
int output_fd = -1;
termios saved_modes{};
// Two copies of the reset string: a change fills the one not in use, then switches, so that a
// handler running at any moment finds a whole one.
struct ResetBytes {
  char bytes[kResetCapacity];
  std::size_t length = 0;
};
ResetBytes resets[2];
std::atomic<int> current_reset{0};
int wake_fd = -1;
bool installed = false;
struct sigaction previous_actions[NSIG];
std::terminate_handler previous_terminate = nullptr;

static_assert(std::atomic<bool>::is_always_lock_free, "used inside signal handlers");
static_assert(std::atomic<int>::is_always_lock_free, "used inside signal handlers");

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within kResetWriteMs, never blocking past that; the rest is
// lost, as nothing better can be done on the way out.
void WriteBounded(int fd, const char* bytes, std::size_t length) {
  const int flags = fcntl(fd, F_GETFL);
  const bool made_non_blocking =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const long deadline = MonotonicMs() + kResetWriteMs;
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) break;
    const long left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd ready{fd, POLLOUT, 0};
    if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  // The open file is shared with the shell, which expects it as it was.
  if (made_non_blocking) fcntl(fd, F_SETFL, flags);
}

void StoreReset(int slot, std::string_view reset) {
  resets[slot].length = std::min(reset.size(), kResetCapacity);
  std::memcpy(resets[slot].bytes, reset.data(), resets[slot].length);
}

void SendWake(Wake reason) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(reason);
  if (wake_fd >= 0) {
    const ssize_t written = write(wake_fd, &byte, 1);  // a full pipe has a wake-up waiting already
    static_cast<void>(written);
  }
  errno = saved_errno;
}

void OnTerminating(int signal_number) {
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND, so this is the default action, taken as soon
  // as the handler returns.
  raise(signal_number);
}

void OnStop(int) {
  const int saved_errno = errno;
  RestoreTerminal();
  struct sigaction ours {};
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  SendWake(Wake::Resume);
  errno = saved_errno;
}

void OnWake(int signal_number) {
  SendWake(signal_number == SIGWINCH ? Wake::Resize : Wake::Resume);
}

void OnTerminate() {
  RestoreTerminal();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, nullptr, &previous_actions[signal_number]);
  if (previous_actions[signal_number].sa_handler == SIG_IGN && signal_number != SIGWINCH &&
      signal_number != SIGCONT)
    return;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void ArmRestore(int tty, int output, const termios& saved, std::string_view reset) {
  armed = false;
  tty_fd = tty;
  output_fd = output;
  saved_modes = saved;
  StoreReset(current_reset, reset);
  output_sent = false;
  armed = true;
}

void ChangeReset(std::string_view reset) {
  const int next = 1 - current_reset;
  StoreReset(next, reset);
  current_reset = next;
}

void RestoreTerminal() {
  if (!armed.exchange(false)) return;
  const int saved_errno = errno;
  if (output_sent.exchange(false)) {
    const ResetBytes& reset = resets[current_reset];
    WriteBounded(output_fd, reset.bytes, reset.length);
  }
  tcsetattr(tty_fd, TCSANOW, &saved_modes);
  errno = saved_errno;
}

bool RestoreArmed() {
  return armed;
}

void NoteOutput() {
  output_sent = true;
}

void InstallHandlers(int fd) {
  wake_fd = fd;
  if (installed) return;
  installed = true;
  for (int signal_number : kTerminating) Install(signal_number, OnTerminating, SA_RESETHAND);
  Install(SIGTSTP, OnStop, SA_RESTART);
  for (int signal_number : kWaking) Install(signal_number, OnWake, SA_RESTART);
  previous_terminate = std::set_terminate(OnTerminate);
}

void RemoveHandlers() {
  if (!installed) return;
  installed = false;
  for (int signal_number : kTerminating)
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
  sigaction(SIGTSTP, &previous_actions[SIGTSTP], nullptr);
  for (int signal_number : kWaking)
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
  std::set_terminate(previous_terminate);
  wake_fd = -1;
}

}  // namespace rt::tty
