#include "runtime/terminal/vt/cell_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/base/cp437.h"
#include "runtime/screen/drawing.h"
#include "runtime/screen/monochrome.h"
#include "runtime/terminal/vt/ascii_glyphs.h"
#include "tests/harness/vt_screen.h"

namespace rt {
namespace {

// What libvterm shows for the characters of the VT100 line-drawing set (DEC special graphics);
// any other character, such as the Linux console's arrows and block, as itself.
std::string DecGraphic(char c) {
  struct Graphic {
    char c;
    const char* shown;
  };
  constexpr Graphic kGraphics[] = {
      {'j', "┘"}, {'k', "┐"}, {'l', "┌"}, {'m', "└"}, {'n', "┼"}, {'q', "─"}, {'t', "├"},
      {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'x', "│"}, {'a', "▒"}, {'`', "◆"}, {'f', "°"},
      {'g', "±"}, {'y', "⩽"}, {'z', "⩾"}, {'{', "π"}, {'}', "£"}, {'~', "·"},
  };
  for (const Graphic& g : kGraphics)
    if (g.c == c) return g.shown;
  return std::string(1, c);
}

// The glyph a terminal shows for a code page 437 byte under the options.
std::string ShownGlyph(const RenderOptions& options, std::uint8_t byte) {
  std::string glyph;
  if (options.glyphs == GlyphSet::Utf8) {
    AppendUtf8(glyph, Cp437ToUnicode(byte));
  } else if (const char line =
                 options.glyphs == GlyphSet::LineDrawing ? options.line_drawing.CharFor(byte) : 0;
             line != 0) {
    glyph = DecGraphic(line);
  } else {
    glyph = std::string(1, AsciiGlyph(byte));
  }
  return glyph;
}

// The line-drawing sets of xterm (designated into G0 by smacs) and of the Linux console (G1,
// reached by SO and SI once enacs has designated it), as their terminfo entries give them.
const LineDrawing kXtermLines =
    LineDrawing::From("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B");
const LineDrawing kLinuxLines = LineDrawing::From(
    "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e", "\x0f");
constexpr std::string_view kLinuxEnable = "\x1b)0";

// What a terminal must show for a cell: its glyph, its background, and its foreground unless it
// is blank. On 8 colours a bright foreground is bold and a bright background its normal form;
// without colour the terminal's own colours, with the attributes the cell's colours stand for.
void ExpectShows(const harness::VtScreen& vt, const Screen& screen, const RenderOptions& options,
                 const std::string& step) {
  for (int row = 0; row < screen.rows(); ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      const Cell& cell = screen.At(column, row);
      const harness::VtCell shown = vt.At(column, row);
      const std::string glyph = ShownGlyph(options, cell.glyph);
      const bool eight = options.depth == ColourDepth::Eight;
      const std::string where =
          step + " at column " + std::to_string(column) + " row " + std::to_string(row);
      ASSERT_EQ(shown.text, glyph) << where;
      const bool blank = cell.glyph == ' ' || cell.glyph == 0;
      if (options.depth == ColourDepth::Monochrome) {
        const MonochromeLook look = MonochromeOf(cell);
        ASSERT_EQ(shown.bg, harness::kDefaultColour) << where;
        ASSERT_EQ(shown.reverse, look.reverse) << where;
        ASSERT_EQ(shown.underline, look.underline) << where;
        if (blank) continue;
        ASSERT_EQ(shown.fg, harness::kDefaultColour) << where;
        ASSERT_EQ(shown.bold, look.bold) << where;
        continue;
      }
      ASSERT_EQ(shown.bg, eight ? cell.bg & 7 : cell.bg) << where;
      if (blank) continue;
      ASSERT_EQ(shown.fg, eight ? cell.fg & 7 : cell.fg) << where;
      if (eight) {
        ASSERT_EQ(shown.bold, cell.fg >= 8) << where;
      }
    }
  }
}

// A screen as the runtime draws them: a desktop, a few boxes of text, and random cells.
class RandomScreens {
 public:
  RandomScreens(unsigned seed, int columns, int rows)
      : random_(seed), columns_(columns), rows_(rows) {}

  void Change(Screen& screen) {
    switch (Pick(4)) {
      case 0: {  // a box of one colour
        const Cell cell{Glyph(), Colour(), Colour()};
        screen.Fill(Pick(columns_), Pick(rows_), 1 + Pick(30), 1 + Pick(8), cell);
        break;
      }
      case 1: {  // a line of text
        std::string text;
        for (int i = Pick(20); i >= 0; --i) text += static_cast<char>(Glyph());
        screen.PutText(Pick(columns_), Pick(rows_), text, Colour(), Colour());
        break;
      }
      case 2:  // a few scattered cells
        for (int i = Pick(6); i >= 0; --i)
          screen.Put(Pick(columns_), Pick(rows_), Cell{Glyph(), Colour(), Colour()});
        break;
      default:  // a cell at the right edge, where the cursor may wrap
        screen.Put(columns_ - 1, Pick(rows_), Cell{Glyph(), Colour(), Colour()});
        break;
    }
  }

  std::optional<CellPosition> Cursor() {
    if (Pick(3) == 0) return std::nullopt;
    return CellPosition{Pick(columns_), Pick(rows_)};
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::uint8_t Colour() { return static_cast<std::uint8_t>(Pick(16)); }
  std::uint8_t Glyph() {
    // Mostly text and blanks, sometimes a picture the runtime draws, sometimes any byte at all.
    constexpr std::uint8_t kPictures[] = {
        glyph::kTopLeft,  glyph::kHorizontal, glyph::kVertical,    glyph::kTeeLeft,
        glyph::kTeeRight, glyph::kLightShade, glyph::kArrowUp,     glyph::kArrowDown,
        glyph::kBlock,    glyph::kCheck,      glyph::kBottomRight, 0xCD,
    };
    if (Pick(4) == 0) return ' ';
    if (Pick(5) == 0) return kPictures[Pick(std::size(kPictures))];
    return static_cast<std::uint8_t>(Pick(3) == 0 ? Pick(256) : 'a' + Pick(26));
  }
  std::mt19937 random_;
  int columns_;
  int rows_;
};

TEST(CellRenderer, TerminalShowsEveryScreenOfASequence) {
  struct Case {
    std::string name;
    RenderOptions options;
    int columns = kScreenColumns;
    int rows = kScreenRows;
    std::string_view setup = "";  // what the driver sends before the first frame
  };
  const RenderOptions runs{.repeat = true, .erase = true};
  const Case cases[] = {
      {"16 colours, UTF-8", {}},
      {"8 colours", {.depth = ColourDepth::Eight}},
      {"no colour", {.depth = ColourDepth::Monochrome}},
      {"ASCII", {.glyphs = GlyphSet::Ascii}},
      {"80x21", {}, 80, 21},
      {"132x43", {}, 132, 43},
      {"200x60 without colour", {.depth = ColourDepth::Monochrome}, 200, 60},
      {"repeats and erases", runs},
      {"repeats and erases, 8 colours",
       {.depth = ColourDepth::Eight, .repeat = true, .erase = true}},
      {"repeats and erases without colour",
       {.depth = ColourDepth::Monochrome, .repeat = true, .erase = true}},
      {"repeats and erases, 200x60", runs, 200, 60},
      {"xterm's line drawing",
       {.glyphs = GlyphSet::LineDrawing,
        .line_drawing = kXtermLines,
        .repeat = true,
        .erase = true}},
      {"the Linux console's line drawing",
       {.depth = ColourDepth::Eight,
        .glyphs = GlyphSet::LineDrawing,
        .line_drawing = kLinuxLines,
        .erase = true},
       kScreenColumns,
       kScreenRows,
       kLinuxEnable},
      {"line drawing without colour",
       {.depth = ColourDepth::Monochrome,
        .glyphs = GlyphSet::LineDrawing,
        .line_drawing = kLinuxLines},
       kScreenColumns,
       kScreenRows,
       kLinuxEnable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellRenderer renderer(c.options);
    harness::VtScreen vt(c.columns, c.rows);
    vt.Feed(c.setup);
    RandomScreens random(7, c.columns, c.rows);
    Screen screen(c.columns, c.rows);
    for (int step = 0; step < 300; ++step) {
      random.Change(screen);
      if (step % 100 == 50) renderer.Invalidate();
      const std::optional<CellPosition> cursor = random.Cursor();
      vt.Feed(renderer.Render(screen, cursor));
      ExpectShows(vt, screen, c.options, "step " + std::to_string(step));
      if (HasFatalFailure()) return;
      ASSERT_EQ(vt.Cursor().visible, cursor.has_value()) << "step " << step;
      if (cursor) {
        ASSERT_EQ(vt.Cursor().column, cursor->column) << "step " << step;
        ASSERT_EQ(vt.Cursor().row, cursor->row) << "step " << step;
      }
    }
  }
}

// A text box as the runtime draws one: black on white "abc" at column 10 of row 5, the caret
// after it, on a desktop of blanks.
class TextBoxScreen : public testing::Test {
 protected:
  void SetUp() override {
    screen_.Fill(0, 0, kScreenColumns, kScreenRows, Cell{' ', 7, 1});
    screen_.PutText(10, 5, "abc", 0, 7);
    renderer_.Render(screen_, CellPosition{13, 5});
  }
  std::string Type(char ch, int column) {
    screen_.Put(column, 5, Cell{static_cast<std::uint8_t>(ch), 0, 7});
    return renderer_.Render(screen_, CellPosition{column + 1, 5});
  }
  Screen screen_;
  CellRenderer renderer_;
};

TEST_F(TextBoxScreen, TypingAtTheEndSendsTheCharacterAndNothingElse) {
  // The colours were the desktop's after the full repaint: only the background changes.
  EXPECT_EQ(Type('d', 13), "\x1b[47md");
  EXPECT_EQ(Type('e', 14), "e");
  EXPECT_EQ(renderer_.Render(screen_, CellPosition{15, 5}), "");
}

TEST_F(TextBoxScreen, MovesTheCursorTheCheapestWay) {
  Type('d', 13);  // the caret at column 14, the colours black on white
  struct Case {
    CellPosition from, to;
    std::string bytes;
  };
  const Case cases[] = {
      {{14, 5}, {13, 5}, "\b"},       // one left
      {{14, 5}, {12, 5}, "\b\b"},     // a few left
      {{14, 5}, {15, 5}, "\x1b[C"},   // right over a cell of other colours
      {{10, 5}, {13, 5}, "abc"},      // right over cells of the colours set: written again
      {{14, 5}, {14, 6}, "\n"},       // one down
      {{14, 5}, {14, 3}, "\x1b[2A"},  // up
      {{14, 5}, {14, 4}, "\x1bM"},    // one up
      {{14, 5}, {0, 6}, "\n\r"},      // start of the next row
      {{14, 5}, {40, 20}, "\x1b[21;41H"}, {{14, 5}, {0, 0}, "\x1b[H"},
  };
  for (const Case& c : cases) {
    renderer_.Render(screen_, c.from);
    EXPECT_EQ(renderer_.Render(screen_, c.to), c.bytes)
        << "from column " << c.from.column << " to column " << c.to.column << " row " << c.to.row;
  }
}

TEST(CellRenderer, SendsTheFewestColoursForARunOfCells) {
  Screen screen;
  CellRenderer renderer;
  renderer.Render(screen, std::nullopt);
  screen.PutText(0, 3, "OK", 15, 2);
  screen.PutText(5, 3, "  ", 4, 2);  // blanks keep the foreground that is set
  screen.PutText(7, 3, "x", 15, 2);
  EXPECT_EQ(renderer.Render(screen, std::nullopt), "\x1b[4H\x1b[97;42mOK\x1b[6G  x");
}

// A highlight leaving a menu title: the letters and their colour stay, only the background
// changes, and the terminal must be told, unless it shows both backgrounds alike.
TEST(CellRenderer, SendsCellsWhoseBackgroundAloneChanges) {
  struct Case {
    const char* what;
    RenderOptions options;
    std::uint8_t fg, bg_before, bg_after;
    bool sent;
  };
  const Case cases[] = {
      {"bright letters", {}, 15, 0, 2, true},
      {"plain letters", {}, 0, 7, 1, true},
      {"8 colours", {.depth = ColourDepth::Eight}, 14, 1, 2, true},
      {"8 colours, a bright background to its normal form",
       {.depth = ColourDepth::Eight},
       14,
       1,
       9,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.PutText(30, 2, "File", c.fg, c.bg_before);
    CellRenderer renderer(c.options);
    harness::VtScreen vt(kScreenColumns, kScreenRows);
    vt.Feed(renderer.Render(screen, std::nullopt));
    screen.PutText(30, 2, "File", c.fg, c.bg_after);
    const std::string bytes = renderer.Render(screen, std::nullopt);
    EXPECT_EQ(bytes.find("File") != std::string::npos, c.sent) << testing::PrintToString(bytes);
    vt.Feed(bytes);
    ExpectShows(vt, screen, c.options, "after the change");
  }
}

// The SGR codes of each palette colour: against ANSI, blue and red, cyan and brown trade places.
TEST(CellRenderer, MapsThePaletteToAnsiColours) {
  struct Case {
    int colour;
    std::string sixteen_fg, sixteen_bg, eight_fg, eight_bg;
  };
  const Case cases[] = {
      {0, "30", "40", "30", "40"},     {1, "34", "44", "34", "44"},
      {2, "32", "42", "32", "42"},     {3, "36", "46", "36", "46"},
      {4, "31", "41", "31", "41"},     {5, "35", "45", "35", "45"},
      {6, "33", "43", "33", "43"},     {7, "37", "47", "37", "47"},
      {8, "90", "100", "1;30", "40"},  {9, "94", "104", "1;34", "44"},
      {10, "92", "102", "1;32", "42"}, {11, "96", "106", "1;36", "46"},
      {12, "91", "101", "1;31", "41"}, {13, "95", "105", "1;35", "45"},
      {14, "93", "103", "1;33", "43"}, {15, "97", "107", "1;37", "47"},
  };
  for (const Case& c : cases) {
    const auto colour = static_cast<std::uint8_t>(c.colour);
    Screen screen;
    screen.Put(0, 0, Cell{'X', colour, colour});
    const std::string sixteen = CellRenderer().Render(screen, std::nullopt);
    EXPECT_NE(sixteen.find("\x1b[" + c.sixteen_fg + ';' + c.sixteen_bg + "mX"), std::string::npos)
        << "colour " << c.colour << " in " << testing::PrintToString(sixteen);
    const std::string eight =
        CellRenderer({.depth = ColourDepth::Eight}).Render(screen, std::nullopt);
    EXPECT_NE(eight.find("\x1b[" + c.eight_fg + ';' + c.eight_bg + "mX"), std::string::npos)
        << "colour " << c.colour << " in " << testing::PrintToString(eight);
  }
}

TEST(CellRenderer, EightColoursTurnBoldOffThroughAReset) {
  Screen screen;
  CellRenderer renderer({.depth = ColourDepth::Eight});
  renderer.Render(screen, std::nullopt);
  screen.PutText(0, 0, "A", 14, 1);
  screen.PutText(1, 0, "b", 6, 1);
  EXPECT_EQ(renderer.Render(screen, std::nullopt), "\x1b[H\x1b[1;33;44mA\x1b[0;33;44mb");
}

// Without colour the codes are attributes only, and an attribute goes off through a reset.
TEST(CellRenderer, NoColourSendsAttributesAndNoColours) {
  Screen screen;
  screen.Fill(0, 0, kScreenColumns, kScreenRows, Cell{' ', 0, 7});
  CellRenderer renderer({.depth = ColourDepth::Monochrome});
  renderer.Render(screen, std::nullopt);
  screen.PutText(0, 0, "F", 14, 1);  // an access key on the focus: reverse, bold, underlined
  screen.PutText(1, 0, "ile", 15, 1);
  screen.PutText(4, 0, "x", 0, 7);
  screen.PutText(5, 0, "y", 4, 7);
  screen.PutText(6, 0, "z", 8, 7);  // disabled: dim
  EXPECT_EQ(renderer.Render(screen, std::nullopt),
            "\x1b[H\x1b[1;4;7mF\x1b[0;1;7mile\x1b[0mx\x1b[4my\x1b[0;2mz");
}

TEST(CellRenderer, AsciiStandInsArePrintableAndFramesBecomePlusMinusBar) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = AsciiGlyph(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << byte;
  }
  struct Case {
    std::uint8_t byte;
    char ascii;
  };
  const Case cases[] = {
      {0xda, '+'}, {0xbf, '+'}, {0xc0, '+'}, {0xd9, '+'}, {0xc4, '-'}, {0xb3, '|'},
      {0xc9, '+'}, {0xcd, '='}, {0xba, '|'}, {0xc5, '+'}, {0x82, 'e'}, {0x80, 'C'},
      {0xdb, '#'}, {0xb0, ':'}, {0x1e, '^'}, {0x10, '>'}, {0x00, ' '}, {'A', 'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiGlyph(c.byte), c.ascii) << "byte " << int(c.byte);
}

// A scroll bar as a list box draws one, a light-shade track with a block for its thumb, beside
// a desktop filled with the light shade: in ASCII the thumb must still stand out of its track,
// and the desktop must not be a wall of the thumb's character.
TEST(CellRenderer, AsciiScrollBarThumbStandsOutOfItsTrackAndTheDesktop) {
  constexpr int kBarColumn = 40;
  constexpr int kThumbRow = 6;
  Screen screen;
  screen.Fill(0, 0, kScreenColumns, kScreenRows, Cell{glyph::kLightShade, 7, 1});
  screen.Fill(kBarColumn, 2, 1, 10, Cell{glyph::kLightShade, 0, 7});
  screen.Put(kBarColumn, kThumbRow, Cell{glyph::kBlock, 0, 7});
  harness::VtScreen vt(kScreenColumns, kScreenRows);
  vt.Feed(CellRenderer({.glyphs = GlyphSet::Ascii}).Render(screen, std::nullopt));
  const std::string thumb = vt.At(kBarColumn, kThumbRow).text;
  const std::string track = vt.At(kBarColumn, kThumbRow + 1).text;
  const std::string desktop = vt.At(0, 0).text;
  EXPECT_NE(thumb, track);
  EXPECT_NE(desktop, thumb);
  EXPECT_NE(desktop, " ") << "the desktop fill vanished";
}

TEST(CellRenderer, RepaintsWholeOnlyAtTheStartAndWhenInvalidated) {
  Screen screen;
  screen.PutText(0, 0, "hello", 7, 1);
  CellRenderer renderer;
  const std::string first = renderer.Render(screen, std::nullopt);
  EXPECT_EQ(first.rfind("\x1b[?2026h\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
  EXPECT_EQ(renderer.Render(screen, std::nullopt), "");
  renderer.Invalidate();
  EXPECT_EQ(renderer.Render(screen, std::nullopt), first);
}

// A screen of another size than the last one shown is shown whole.
TEST(CellRenderer, ANewSizeRepaintsWhole) {
  Screen small(80, 21);
  small.PutText(0, 0, "hello", 7, 1);
  CellRenderer renderer;
  renderer.Render(small, std::nullopt);
  Screen large(132, 43);
  large.PutText(0, 0, "hello", 7, 1);
  const std::string repaint = renderer.Render(large, std::nullopt);
  EXPECT_NE(repaint.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_EQ(renderer.Render(large, std::nullopt), "");
}

TEST(CellRenderer, ShowsAndHidesTheCursorOnlyWhenThatChanges) {
  Screen screen;
  CellRenderer renderer;
  renderer.Render(screen, std::nullopt);
  EXPECT_EQ(renderer.Render(screen, std::nullopt), "");
  EXPECT_EQ(renderer.Render(screen, CellPosition{3, 0}), "\x1b[1;4H\x1b[?25h");
  EXPECT_EQ(renderer.Render(screen, CellPosition{3, 0}), "");
  EXPECT_EQ(renderer.Render(screen, std::nullopt), "\x1b[?25l");
  EXPECT_EQ(renderer.Render(screen, CellPosition{80, 0}), "") << "a caret off the screen is hidden";
}

// Frames, shades and arrows go through the terminal's line-drawing set where it has them, in
// its own sequences; the rest, and what the set lacks, as ASCII. A blank is the same in both
// sets, and a frame always ends in the normal set.
TEST(CellRenderer, PicturesGoThroughTheLineDrawingSetAndTheRestAsText) {
  const RenderOptions xterm{.glyphs = GlyphSet::LineDrawing, .line_drawing = kXtermLines};
  const RenderOptions linux_console{.glyphs = GlyphSet::LineDrawing, .line_drawing = kLinuxLines};
  struct Case {
    const char* what;
    RenderOptions options;
    std::string cp437;
    std::string bytes;
  };
  const Case cases[] = {
      {"a frame, a blank and text", xterm, "\xda\xc4\xbf ab", "\x1b(0lqk \x1b(Bab"},
      {"by SO and SI", linux_console, "\xda\xc4\xbf ab",
       "\x0elqk \x0f"
       "ab"},
      {"double lines as single ones", xterm, "\xc9\xcd\xbb\xba", "\x1b(0lqkx\x1b(B"},
      {"tees and a cross", xterm, "\xc3\xb4\xc5", "\x1b(0tun\x1b(B"},
      {"arrows and the block where the set has them", linux_console, "\x1e\xdb\x1f", "\x0e-0.\x0f"},
      {"as ASCII where it lacks them", xterm, "\x1e\xb0\xdb\x1f", "^\x1b(0a\x1b(B#v"},
      {"text alone", xterm, "OK", "OK"},
  };
  for (const Case& c : cases) {
    Screen screen(20, 1);
    CellRenderer renderer(c.options);
    renderer.Render(screen, std::nullopt);
    screen.PutText(0, 0, c.cp437, 7, 0);
    EXPECT_EQ(renderer.Render(screen, std::nullopt), "\r\x1b[37m" + c.bytes) << c.what;
  }
}

// A terminal's acsc that maps a line-drawing character to DEL or a control character is not
// taken at its word: such a character would act rather than show, so that glyph goes as ASCII,
// and no glyph of the 256 ever sends DEL.
TEST(CellRenderer, LineDrawingNeverSendsDelOrAControlCharacter) {
  const LineDrawing set = LineDrawing::From("q\x7fx\x1bl\x01kk", "\x1b(0", "\x1b(B");
  EXPECT_EQ(set.CharFor(0xC4), 0) << "DEL for the horizontal line";
  EXPECT_EQ(set.CharFor(0xB3), 0) << "ESC for the vertical line";
  EXPECT_EQ(set.CharFor(0xDA), 0) << "a C0 control for the corner";
  EXPECT_EQ(set.CharFor(0xBF), 'k');
  Screen screen(20, 13);
  CellRenderer renderer({.glyphs = GlyphSet::LineDrawing, .line_drawing = set});
  renderer.Render(screen, std::nullopt);
  for (int byte = 0; byte < 256; ++byte)
    screen.PutText(byte % 20, byte / 20, std::string(1, static_cast<char>(byte)), 7, 0);
  const std::string bytes = renderer.Render(screen, std::nullopt);
  EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
  EXPECT_EQ(bytes.find('\x01'), std::string::npos);
  EXPECT_NE(bytes.find("\x1b(0k\x1b(B"), std::string::npos) << "the corner the set has";
}

// An erase (ECH) clears with the background alone: never for blanks in reverse video or
// underlined, which it would show plain, and only where it is shorter than the blanks, with the
// move over the cleared cells that a cell after them costs.
TEST(CellRenderer, AnEraseOnlyWhereItShowsTheBlanksAndIsShorter) {
  struct Case {
    const char* what;
    ColourDepth depth;
    int from;   // the blanks from this column
    int count;  // this many
    Cell blank;
    bool erased;
  };
  const Case cases[] = {
      {"reversed blanks to the row's end", ColourDepth::Monochrome, 5, 15, {' ', 15, 1}, false},
      {"underlined blanks to the row's end", ColourDepth::Monochrome, 5, 15, {' ', 4, 7}, false},
      {"plain blanks to the row's end", ColourDepth::Monochrome, 5, 15, {' ', 0, 7}, true},
      {"4 blanks to the row's end: as long as their erase",
       ColourDepth::Sixteen,
       16,
       4,
       {' ', 7, 1},
       false},
      {"5 blanks to the row's end", ColourDepth::Sixteen, 15, 5, {' ', 7, 1}, true},
      {"8 blanks within the row: as long as the erase and the move",
       ColourDepth::Sixteen,
       2,
       8,
       {' ', 7, 1},
       false},
      {"9 blanks within the row", ColourDepth::Sixteen, 2, 9, {' ', 7, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen(20, 1);
    screen.Fill(0, 0, 20, 1, Cell{'.', 0, 7});
    CellRenderer renderer({.depth = c.depth, .erase = true});
    renderer.Render(screen, std::nullopt);
    screen.Fill(c.from, 0, c.count, 1, c.blank);
    const std::string bytes = renderer.Render(screen, std::nullopt);
    const bool erased = bytes.find("\x1b[" + std::to_string(c.count) + "X") != std::string::npos;
    EXPECT_EQ(erased, c.erased) << bytes;
    EXPECT_EQ(bytes.find(std::string(c.count, ' ')) != std::string::npos, !c.erased) << bytes;
  }
}

// Where the terminal repeats a glyph (REP) and erases with the background (ECH), a run of one
// glyph in one rendition goes the cheapest way; without them, cell by cell as ever.
TEST(CellRenderer, RunsGoAsARepeatOrAnErase) {
  const RenderOptions both{.repeat = true, .erase = true};
  const RenderOptions erase{.erase = true};
  const RenderOptions neither{};
  const std::string shade = "\xe2\x96\x91";  // ░
  struct Case {
    const char* what;
    RenderOptions options;
    std::string cp437;  // on a row of 20 blanks
    std::string bytes;  // after the move home and the colours
  };
  const Case cases[] = {
      {"a row of the shade", both, std::string(20, '\xb0'), shade + "\x1b[19b"},
      {"a run one short of the end: its last cell alone", both, std::string(19, '\xb0') + "x",
       shade + "\x1b[17b" + shade + "x"},
      {"a short run written out", both, "xxxy", "xxxy\x1b[16X"},
      {"blanks to the row's end erased", both, "a", "a\x1b[19X"},
      {"blanks within the row erased where that is cheaper", erase,
       "a" + std::string(15, ' ') + "b", "a\x1b[15X\x1b[17Gb   "},
      {"without either, cell by cell", neither, std::string(20, '\xb0'),
       [&] {
         std::string all;
         for (int i = 0; i < 20; ++i) all += shade;
         return all;
       }()},
  };
  for (const Case& c : cases) {
    Screen screen(20, 1);
    screen.Fill(0, 0, 20, 1, Cell{' ', 7, 1});
    screen.PutText(0, 0, c.cp437, 7, 1);
    const std::string bytes = CellRenderer(c.options).Render(screen, std::nullopt);
    EXPECT_EQ(bytes, "\x1b[0m\x1b[H\x1b[2J\x1b[37;44m" + c.bytes + "\x1b[?25l") << c.what;
  }
}

}  // namespace
}  // namespace rt
