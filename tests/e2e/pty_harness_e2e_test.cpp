// The pty harness's waits: each ends when what it waits for comes, or at once when the program
// can no longer bring it, never at a time that a loaded machine might pass.

#include <gtest/gtest.h>

#include <string>

#include "tests/harness/pty_session.h"

namespace {

using harness::HarnessError;
using harness::PtySession;

// The message of the HarnessError that `wait` throws, or "" when it throws none.
template <typename Wait>
std::string FailureOf(Wait wait) {
  try {
    wait();
  } catch (const HarnessError& error) {
    return error.what();
  }
  return "";
}

TEST(PtyHarness, AWaitOnAProgramThatHasEndedFailsAtOnceSayingSo) {
  struct Case {
    const char* what;
    void (*wait)(PtySession&);
    std::string says;
  };
  const Case cases[] = {
      {"text", [](PtySession& s) { s.WaitForText("never written"); },
       "(the program closed the terminal first)"},
      {"a blocked write", [](PtySession& s) { s.WaitUntilBlockedWriting(); }, "(it ended first)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession s({.argv = {"/bin/sh", "-c", "printf done"}});
    s.WaitForText("done");
    s.WaitForExit();
    const std::string failure = FailureOf([&] { c.wait(s); });
    EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
  }
}

}  // namespace
