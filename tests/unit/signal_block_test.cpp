/*
 * Checks which signals rt::SignalBlock holds back while it lives, and that its end restores the
 * mask it found. Blocked reads the calling thread's mask, so the tests look at the mask itself and
 * no signal is ever sent.
 */
#include "runtime/base/signal_block.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace {

bool Blocked(int signal) {
  sigset_t now;
  // With a null new set the call changes nothing and only reports the present mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

// Every signal whose default action ends or stops the program waits; the ignored ones and the
// faults of the program itself pass.
TEST(SignalBlockTest, HoldsBackEverySignalThatWouldEndOrStopTheProgram) {
  struct Case {
    int signal;
    const char* name;
    bool held;
  };
  const Case cases[] = {
      {SIGHUP, "HUP", true},    {SIGINT, "INT", true},           {SIGQUIT, "QUIT", true},
      {SIGTERM, "TERM", true},  {SIGTSTP, "TSTP", true},         {SIGTTIN, "TTIN", true},
      {SIGTTOU, "TTOU", true},  {SIGPIPE, "PIPE", true},         {SIGALRM, "ALRM", true},
      {SIGUSR1, "USR1", true},  {SIGUSR2, "USR2", true},         {SIGXCPU, "XCPU", true},
      {SIGXFSZ, "XFSZ", true},  {SIGVTALRM, "VTALRM", true},     {SIGPROF, "PROF", true},
      {SIGIO, "IO", true},      {SIGRTMIN + 3, "RTMIN+3", true}, {SIGRTMAX, "RTMAX", true},
      {SIGCHLD, "CHLD", false}, {SIGWINCH, "WINCH", false},      {SIGCONT, "CONT", false},
      {SIGURG, "URG", false},   {SIGSEGV, "SEGV", false},        {SIGBUS, "BUS", false},
      {SIGFPE, "FPE", false},   {SIGABRT, "ABRT", false},
  };
  // Were one of these blocked from the start, the checks below could not tell the block's work
  // from what was there before.
  for (const Case& c : cases) ASSERT_FALSE(Blocked(c.signal)) << c.name;
  {
    rt::SignalBlock block;
    for (const Case& c : cases) EXPECT_EQ(Blocked(c.signal), c.held) << c.name;
  }
  for (const Case& c : cases) EXPECT_FALSE(Blocked(c.signal)) << c.name << " after the block";
}

// A signal blocked before stays blocked after.
TEST(SignalBlockTest, GivesBackTheMaskItFound) {
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
  { rt::SignalBlock block; }
  EXPECT_TRUE(Blocked(SIGUSR2));
  EXPECT_FALSE(Blocked(SIGUSR1));
  // The mask belongs to the thread and outlasts the test; left blocked, SIGUSR2 would fail the
  // first check of the test above if that ran later.
  pthread_sigmask(SIG_UNBLOCK, &usr2, nullptr);
}

}  // namespace
