#include "runtime/base/signal_block.h"

#include <pthread.h>

#include <initializer_list>

namespace rt {
namespace {

sigset_t Held() {
  sigset_t held;
  sigfillset(&held);
  // Ignored by default: they never end the program.
  for (int signal : {SIGCHLD, SIGCONT, SIGURG, SIGWINCH}) sigdelset(&held, signal);
  // Raised by a fault of the program, where blocking would leave it looping or undefined.
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&held, signal);
  }
  return held;
}

}  // namespace

SignalBlock::SignalBlock() {
  const sigset_t held = Held();
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalBlock::~SignalBlock() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace rt
