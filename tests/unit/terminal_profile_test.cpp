#include "runtime/terminal/tty/terminal_profile.h"

#include <gtest/gtest.h>

#include "runtime/terminal/vt/size_message.h"

namespace rt {
namespace {

TEST(TerminalProfile, SixteenColoursWhereTheTerminalHasThem) {
  struct Case {
    const char* term;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"xterm", ColourDepth::Sixteen},  // its entry says 8; nearly every emulator shows 16
      {"xterm-256color", ColourDepth::Sixteen},
      {"xterm-color", ColourDepth::Sixteen},
      {"screen", ColourDepth::Sixteen},
      {"screen-256color", ColourDepth::Sixteen},
      {"tmux-256color", ColourDepth::Sixteen},
      {"rxvt-unicode-256color", ColourDepth::Sixteen},  // by its entry
      {"linux", ColourDepth::Eight},
      {"vt100", ColourDepth::Monochrome},  // its entry has no colours
      {"vt220", ColourDepth::Monochrome},
      {"no-such-terminal", ColourDepth::Eight},
      {"", ColourDepth::Eight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileFor(c.term, true).render.depth, c.depth) << "TERM=" << c.term;
    EXPECT_EQ(ProfileFor(c.term, true, {.colour = false}).render.depth, ColourDepth::Monochrome)
        << "TERM=" << c.term << " without colour";
  }
}

// Without the mouse the terminal keeps it for selecting text; a paste still comes bracketed.
TEST(TerminalProfile, WithoutTheMouseNoMouseModeIsTouched) {
  const TerminalProfile profile = ProfileFor("xterm-256color", true, {.mouse = false});
  for (const char* mode : {"1000", "1002", "1006"}) {
    EXPECT_EQ(profile.setup.find(std::string("\x1b[?") + mode), std::string::npos) << mode;
    EXPECT_EQ(profile.reset.find(std::string("\x1b[?") + mode), std::string::npos) << mode;
  }
  EXPECT_NE(profile.setup.find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(profile.reset.find("\x1b[?2004l"), std::string::npos);
}

TEST(TerminalProfile, SetUpAndResetUndoEachOther) {
  const TerminalProfile xterm = ProfileFor("xterm-256color", true);
  for (const char* mode : {"1049", "1000", "1002", "1006", "2004"}) {
    EXPECT_NE(xterm.setup.find(std::string("\x1b[?") + mode + 'h'), std::string::npos) << mode;
    EXPECT_NE(xterm.reset.find(std::string("\x1b[?") + mode + 'l'), std::string::npos) << mode;
  }
  EXPECT_NE(xterm.reset.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(xterm.reset.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(xterm.render.glyphs, GlyphSet::Utf8);
  EXPECT_EQ(ProfileFor("xterm-256color", false).render.glyphs, GlyphSet::Ascii);

  // A terminal without an alternate screen is cleared on the way out.
  const TerminalProfile linux_console = ProfileFor("linux", true);
  EXPECT_EQ(linux_console.setup.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(linux_console.reset.find("\x1b[2J"), std::string::npos);
}

// Alt goes as ESC and the key while the editor runs; the terminal is asked first how its user had
// it, and the reset gives that back: set when it answered so, else the default, reset.
TEST(TerminalProfile, AltSendsEscapeWhileTakenAndAsItWasAfter) {
  for (const char* term : {"xterm-256color", "linux", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    const TerminalProfile profile = ProfileFor(term, true);
    EXPECT_EQ(profile.query, "\x1b[?1036$p");
    EXPECT_NE(profile.setup.find("\x1b[?1036h"), std::string::npos);
    EXPECT_NE(profile.reset.find("\x1b[?1036l"), std::string::npos);
    EXPECT_EQ(profile.reset.find("\x1b[?1036h"), std::string::npos);
    EXPECT_NE(profile.reset_alt_sent_escape.find("\x1b[?1036h"), std::string::npos);
    EXPECT_EQ(profile.reset_alt_sent_escape.find("\x1b[?1036l"), std::string::npos);
    // Everything else is given back alike.
    std::string alike = profile.reset_alt_sent_escape;
    alike.replace(alike.find("\x1b[?1036h"), 8, "\x1b[?1036l");
    EXPECT_EQ(alike, profile.reset);
  }
  struct Case {
    ModeReport report;
    std::optional<bool> sent;
  };
  const Case cases[] = {
      {{1036, 1}, true},  {{1036, 3}, true},  {{1036, 2}, false},
      {{1036, 4}, false}, {{1036, 0}, false}, {{2004, 1}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AltSentEscape(c.report), c.sent) << c.report.mode << ';' << c.report.state;
}

TEST(TerminalProfile, LocaleDecidesUtf8FromTheFirstVariableSet) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, "UTF-8", nullptr, true},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "C.UTF-8", "C", true},  // an empty variable counts as not set
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << ' ' << (c.lc_ctype ? c.lc_ctype : "-") << ' '
        << (c.lang ? c.lang : "-");
  }
}

TEST(TerminalProfile, EscDelayFromTheEnvironment) {
  struct Case {
    const char* value;
    int ms;
  };
  const Case cases[] = {
      {nullptr, 25}, {"100", 100}, {"0", 0},     {"", 25},
      {"abc", 25},   {"-5", 25},   {"12ms", 25}, {"99999999", 10000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscDelayFrom(c.value), c.ms) << (c.value ? c.value : "unset");
}

TEST(SizeMessage, TakesTheLongestFormThatFits) {
  struct Case {
    ScreenSize minimum;
    int columns, rows;
    std::string message;
  };
  const Case cases[] = {
      {{80, 21},
       79,
       24,
       "Tolvek Ship Editor needs an 80x21 terminal; this one is 79x24. Ctrl+C quits."},
      {{80, 21},
       80,
       20,
       "Tolvek Ship Editor needs an 80x21 terminal; this one is 80x20. Ctrl+C quits."},
      {{80, 25}, 75, 24, "Tolvek Ship Editor needs 80x25; this is 75x24. Ctrl+C quits."},
      {{80, 21}, 60, 20, "Tolvek Ship Editor needs 80x21; this is 60x20. Ctrl+C quits."},
      {{80, 21}, 59, 20, "Needs 80x21; this is 59x20. Ctrl+C quits."},
      {{80, 25}, 41, 10, "Needs 80x25; this is 41x10. Ctrl+C quits."},
      {{80, 25}, 40, 10, "Needs 80x25; this is 40x10."},
      {{80, 25}, 12, 3, "Needs 80x25;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SizeMessage("Tolvek Ship Editor", c.minimum, c.columns, c.rows), c.message);
}

}  // namespace
}  // namespace rt
