// The pty harness's waits: each ends when what it waits for comes, or at once when the program
// can no longer bring it, never at a time that a loaded machine might pass.

#include <gtest/gtest.h>

#include <string>

#include "tests/harness/pty_session.h"
#include "tests/harness/vt_screen.h"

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

// A read of the terminal ends where it will, inside a character too (Wine's console writes its
// screen in pieces of a fixed size): the character shows whole, once.
TEST(PtyHarness, ACharacterCutBetweenReadsShowsWhole) {
  const std::string written = "a\u2591b\x1b[2;1H\U0001D400c\u00e4";
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
    harness::VtScreen screen(10, 2);
    for (std::size_t at = 0; at < written.size(); at += piece)
      screen.Feed(std::string_view(written).substr(at, piece));
    EXPECT_EQ(screen.RowText(0), "a\u2591b       ");
    EXPECT_EQ(screen.RowText(1), "\U0001D400c\u00e4       ");
  }
}

}  // namespace
