#pragma once

#include <csignal>

namespace rt {

// Holds back the signals that end or stop the program (hang-up, interrupt, quit, terminate,
// terminal stop) while it lives, so that work which must not be cut in half finishes first;
// a signal that arrives meanwhile is delivered as soon as the block ends.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace rt
