#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace harness {

// A colour as the palette numbers 0..15 of the program (not ANSI's order), or one of these.
inline constexpr int kDefaultColour = -1;  // the terminal's default
inline constexpr int kOtherColour = -2;    // a 256-colour index or RGB

struct VtCell {
  std::string text;  // the glyph as UTF-8; " " for an empty cell
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// A DEC private mode that the emulated terminal keeps beside libvterm's own: its value at the
// start, which the program sets (CSI ? n h) and resets (CSI ? n l), and whether the terminal
// answers the program's query of it (DECRQM, CSI ? n $ p). libvterm answers a query of a mode it
// does not know as "not recognised"; a terminal that does not answer drops the query.
struct ExtraMode {
  int number = 0;
  bool set = false;
  bool answers = true;
};

struct VtCursor {
  int column = 0;  // from 0
  int row = 0;
  bool visible = true;
};

// An emulated terminal (libvterm) that reads what a program writes, and answers what can be
// asked of its screen: text, colours, cursor, and the modes the program set.
class VtScreen {
 public:
  VtScreen(int columns, int rows);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);

  void AddMode(const ExtraMode& mode);
  // The value of a mode added by AddMode; nothing for any other.
  std::optional<bool> Mode(int number) const;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  VtCell At(int column, int row) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks kept
  bool Contains(std::string_view text) const;
  VtCursor Cursor() const;
  bool AlternateScreen() const { return alternate_screen_; }
  bool MouseReporting() const { return mouse_mode_ != 0; }

  // What the emulator answers to the program's queries, to be sent back to it.
  std::string TakeReplies();

  // The screen as text with row numbers and the cursor, for failure messages.
  std::string Dump() const;

 private:
  friend struct VtCallbacks;

  // Follows the program's DEC private mode sequences of the extra modes, whole across Feeds.
  void TrackModes(std::string_view bytes);
  void ModeSequence(std::string_view parameters, char final);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int mouse_mode_ = 0;
  std::string replies_;
  std::map<int, ExtraMode> extra_modes_;
  std::string sequence_;              // an escape sequence begun but not ended, for TrackModes
  std::string unfinished_character_;  // the first bytes of a UTF-8 character cut by a read
};

}  // namespace harness
