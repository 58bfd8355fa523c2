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
      {"vt100", ColourDepth::Monochrome},     // its entry has no colours
      {"xterm-r5", ColourDepth::Monochrome},  // nor has this one, for all its name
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
  EXPECT_EQ(profile.mouse_on, "");
  EXPECT_EQ(profile.mouse_off, "");
  EXPECT_NE(profile.setup.find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(profile.reset.find("\x1b[?2004l"), std::string::npos);
}

TEST(TerminalProfile, SetUpAndResetUndoEachOther) {
  const TerminalProfile xterm = ProfileFor("xterm-256color", true);
  const std::string setup = xterm.setup + xterm.mouse_on;
  for (const char* mode : {"1049", "1000", "1002", "1006", "2004"}) {
    EXPECT_NE(setup.find(std::string("\x1b[?") + mode + 'h'), std::string::npos) << mode;
    EXPECT_NE(xterm.reset.find(std::string("\x1b[?") + mode + 'l'), std::string::npos) << mode;
  }
  EXPECT_NE(xterm.reset.find(xterm.mouse_off), std::string::npos);
  EXPECT_NE(xterm.reset.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(xterm.reset.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(xterm.render.glyphs, GlyphSet::Utf8);
  EXPECT_EQ(ProfileFor("xterm-256color", false).render.glyphs, GlyphSet::LineDrawing);
  EXPECT_EQ(ProfileFor("xterm-r5", false).render.glyphs, GlyphSet::Ascii);

  // A terminal without an alternate screen is cleared on the way out.
  const TerminalProfile linux_console = ProfileFor("linux", true);
  EXPECT_EQ(linux_console.setup.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(linux_console.reset.find("\x1b[2J"), std::string::npos);
}

// Outside UTF-8 the frames go through the terminal's line-drawing set, entered and left by its
// own sequences, made ready by the setup where the set is a second one (SO and SI), and left by
// the reset whatever a frame cut short left on; ASCII only where terminfo gives no set.
TEST(TerminalProfile, LineDrawingOutsideUtf8WhereTheTerminalHasIt) {
  struct Case {
    const char* term;
    GlyphSet glyphs;
    const char* enter;
    const char* leave;
    const char* enable;  // in the setup
    char corner;         // the set's character for a frame's top-left corner, 0 for none
    char up_arrow;       // and for the scroll bar's arrow
  };
  const Case cases[] = {
      {"xterm-256color", GlyphSet::LineDrawing, "\x1b(0", "\x1b(B", "", 'l', 0},
      {"linux", GlyphSet::LineDrawing, "\x0e", "\x0f", "\x1b)0", 'l', '-'},
      // A multiplexer's entry claims the arrows whatever the terminal outside it has.
      {"screen", GlyphSet::LineDrawing, "\x0e", "\x0f", "\x1b(B\x1b)0", 'l', 0},
      {"tmux-256color", GlyphSet::LineDrawing, "\x0e", "\x0f", "\x1b(B\x1b)0", 'l', 0},
      {"vt100", GlyphSet::LineDrawing, "\x0e", "\x0f", "\x1b(B\x1b)0", 'l', 0},
      // Its set shows code page 437 bytes and control characters, which go as ASCII instead.
      {"ansi", GlyphSet::LineDrawing, "\x1b[11m", "\x1b[10m", "", 0, 0},
      {"xterm-r5", GlyphSet::Ascii, "", "", "", 0, 0},  // an entry without acsc
      {"no-such-terminal", GlyphSet::Ascii, "", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalProfile profile = ProfileFor(c.term, false);
    EXPECT_EQ(profile.render.glyphs, c.glyphs);
    EXPECT_EQ(profile.render.line_drawing.enter, c.enter);
    EXPECT_EQ(profile.render.line_drawing.leave, c.leave);
    EXPECT_EQ(profile.render.line_drawing.CharFor(0x1e), c.up_arrow);
    EXPECT_EQ(profile.render.line_drawing.CharFor(0xda), c.corner);
    EXPECT_NE(profile.setup.find(c.enable), std::string::npos);
    EXPECT_NE(profile.reset.find(c.leave), std::string::npos);
    // In UTF-8 the frames go as UTF-8, and the set is never touched.
    const TerminalProfile utf8 = ProfileFor(c.term, true);
    EXPECT_EQ(utf8.render.glyphs, GlyphSet::Utf8);
    if (*c.enable != '\0') {
      EXPECT_EQ(utf8.setup.find(c.enable), std::string::npos);
    }
  }
}

// Runs go as a repeat only where terminfo gives rep, and as an erase only where it gives ech and
// the erase fills with the background colour (bce).
TEST(TerminalProfile, RepeatAndEraseWhereTheEntryHasThem) {
  struct Case {
    const char* term;
    bool repeat;
    bool erase;
  };
  const Case cases[] = {
      {"xterm-256color", true, true},     {"xterm", true, true},           {"linux", false, true},
      {"screen", false, false},           {"tmux-256color", false, false}, {"vt100", false, false},
      {"no-such-terminal", false, false},
  };
  for (const Case& c : cases) {
    for (const bool utf8 : {true, false}) {
      const RenderOptions render = ProfileFor(c.term, utf8).render;
      EXPECT_EQ(render.repeat, c.repeat) << c.term;
      EXPECT_EQ(render.erase, c.erase) << c.term;
    }
  }
}

// Alt goes as ESC and the key while the editor runs; the terminal is asked first how its user had
// it, and the reset gives that back: set when it answered so, else the default, reset.
TEST(TerminalProfile, AltSendsEscapeWhileTakenAndAsItWasAfter) {
  for (const char* term : {"xterm-256color", "linux", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    const TerminalProfile profile = ProfileFor(term, true);
    EXPECT_EQ(profile.query, "\x1b[?1036$p\x1b[>c");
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

// GNU screen before 5.0 keeps a lone Esc until the next key comes while the mouse is reported,
// whatever the mouse's mode; later ones, and other terminals, pass it on.
TEST(TerminalProfile, OnlyAScreenOlderThanFiveHoldsEscapeFromTheMouse) {
  const struct {
    VersionReport report;
    bool holds;
  } cases[] = {
      {{83, 40900}, true},   // screen 4.9.0
      {{83, 40901}, true},   // 4.9.1
      {{83, 50000}, false},  // 5.0.0
      {{84, 0}, false},      // tmux
      {{41, 379}, false},    // xterm
      {{0, 40900}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HoldsEscapeFromTheMouse(c.report), c.holds)
        << c.report.type << ';' << c.report.version;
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
