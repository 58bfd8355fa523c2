#pragma once

#include <csignal>

namespace rt {

// Holds back, while it lives, every signal whose default action ends or stops the program, so
// that work which must not be cut in half finishes first; a signal that arrives meanwhile is
// delivered as soon as the block ends. Signals whose default is to be ignored pass, and so do
// those that report a fault of the program itself, which cannot wait. On Windows the console's
// Ctrl+C, Ctrl+Break, close, log-off and shut-down are held back.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
#ifndef _WIN32
  sigset_t previous_;
#endif
};

}  // namespace rt
