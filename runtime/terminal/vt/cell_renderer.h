#pragma once

#include <optional>
#include <string>

#include "runtime/screen/screen.h"
#include "runtime/terminal/terminal.h"
#include "runtime/terminal/vt/escape_sequences.h"
#include "runtime/terminal/vt/line_drawing.h"

namespace rt {

// How many colours the terminal shows: 16 through SGR 90-97/100-107, or 8, where bright
// foregrounds come through bold and bright backgrounds fall back to their normal forms; or none,
// where the colours become reverse video, bold and underline (runtime/screen/monochrome.h).
enum class ColourDepth : std::uint8_t { Sixteen, Eight, Monochrome };

// How glyphs go out: UTF-8 through the code page 437 table, or ASCII stand-ins; or those, with
// frames, shades and arrows through the terminal's line-drawing set where it has them.
enum class GlyphSet : std::uint8_t { Utf8, Ascii, LineDrawing };

struct RenderOptions {
  ColourDepth depth = ColourDepth::Sixteen;
  GlyphSet glyphs = GlyphSet::Utf8;
  LineDrawing line_drawing;  // the set of GlyphSet::LineDrawing
  // A run of one glyph in one rendition as the glyph and a repeat of it (REP).
  bool repeat = false;
  // A run of blanks as an erase (ECH), which fills with the background set: only for a terminal
  // that erases so (terminfo's bce).
  bool erase = false;
  std::string hide_cursor{esc::kHideCursor};
  std::string show_cursor{esc::kShowCursor};
  // Wraps large updates in DEC synchronized output (mode 2026) so that a terminal which knows it
  // shows them at once; terminals that do not know it ignore it.
  bool synchronized_output = true;
};

// Turns a screen of cells into the fewest bytes that make the terminal show it, knowing what the
// terminal shows already: the cells sent before, the current colours and the cursor's place.
// The screen goes at the terminal's top-left corner and is as large as the terminal; lines are
// moved through with LF, so the terminal's output post-processing must be off.
class CellRenderer {
 public:
  explicit CellRenderer(RenderOptions options = {});

  // Forgets what the terminal shows: the next Render clears the terminal and sends every cell.
  void Invalidate();

  // The bytes that turn what the terminal shows into `screen`, with the caret at `cursor`, or
  // hidden. Only the cells that changed are sent.
  std::string Render(const Screen& screen, std::optional<CellPosition> cursor);

  // Updates bigger than this many bytes go inside synchronized output.
  static constexpr std::size_t kSynchronizedMinimum = 512;

 private:
  // The terminal's graphic rendition as SGR codes; -1 is the terminal's default colour.
  struct Rendition {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool dim = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
  };

  Rendition RenditionOf(const Cell& cell) const;
  // Whether two renditions show a blank alike: only the background, reverse video and an
  // underline can be seen on it.
  static bool BlankLooksTheSame(const Rendition& a, const Rendition& b);
  bool LooksTheSame(const Cell& a, const Cell& b) const;
  // True when writing the cell needs no change of rendition.
  bool ShowsWithCurrentRendition(const Cell& cell) const;
  // The character of the line-drawing set that shows the glyph, or 0 where it goes as text.
  char LineDrawingChar(std::uint8_t glyph) const;
  // Whether the glyph shows right in the character set the terminal is in.
  bool ShowsInCurrentSet(std::uint8_t glyph) const;
  // The glyph's bytes in the current set: the caller has made sure the set is the glyph's.
  void AppendGlyph(std::string& out, std::uint8_t glyph) const;
  // Enters or leaves the line-drawing set as the glyph needs.
  void AppendSetFor(std::string& out, std::uint8_t glyph);
  void AppendLeaveLineDrawing(std::string& out);
  // Cells from `column` on that the terminal would show as that cell, up to the last of them that
  // must be sent.
  int RunLength(const Screen& screen, int column, int row, bool full) const;
  // Writes a run of `count` cells like `cell` at the cursor, `cells_after` cells before the end
  // of the row, the cheapest way the terminal offers; returns whether the cursor moved past them
  // (an erase leaves it where it was).
  bool AppendRun(std::string& out, const Cell& cell, int count, int cells_after);
  void AppendRendition(std::string& out, const Cell& cell);
  // Moves the cursor to (column, row) the cheapest way; cells it passes over unchanged on the
  // same row may be written again when that costs fewer bytes than a move.
  void AppendMove(std::string& out, int column, int row, const Screen& screen) const;

  RenderOptions options_;
  std::optional<Screen> shown_;  // nothing: unknown, so the next Render repaints all
  Rendition rendition_;
  // Where the terminal's cursor is; the column is unknown after writing the last column, where a
  // terminal may hold a pending wrap.
  std::optional<int> cursor_row_;
  std::optional<int> cursor_column_;
  std::optional<bool> cursor_visible_;
  // Within a Render only: every Render leaves the terminal in its normal set.
  bool in_line_drawing_ = false;
};

}  // namespace rt
