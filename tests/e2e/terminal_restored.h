#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/pty_session.h"

namespace e2e {

// What the terminal driver sends when it gives the terminal back: mouse reporting and bracketed
// paste off, attributes reset, the cursor shown, the alternate screen left, and Alt as the
// terminal's default (the harness's terminal does not know that mode, so it has no other).
inline const std::vector<std::string> kResetSequences = {
    "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b[?2004l",
    "\x1b[0m",     "\x1b[?25h",   "\x1b[?1049l", "\x1b[?1036l",
};

// The terminal as the program found it: the reset sequences sent since `mark`, the screen and
// modes they undo, and unless the program has set other ones since, the line discipline.
inline void ExpectRestored(const harness::PtySession& session, std::size_t mark,
                           bool line_discipline = true) {
  const std::string_view output = session.OutputSince(mark);
  for (const std::string& sequence : kResetSequences)
    EXPECT_NE(output.find(sequence), std::string_view::npos)
        << "reset sent no " << testing::PrintToString(sequence);
  if (line_discipline) {
    const harness::PtySession::LineModes modes = session.Modes();
    EXPECT_TRUE(modes.canonical && modes.echo && modes.signals) << "line discipline not restored";
  }
  const harness::VtScreen& screen = session.Screen();
  EXPECT_FALSE(screen.AlternateScreen());
  EXPECT_FALSE(screen.MouseReporting());
  EXPECT_TRUE(screen.Cursor().visible);
}

}  // namespace e2e
