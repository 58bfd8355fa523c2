#pragma once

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

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int mouse_mode_ = 0;
  std::string replies_;
};

}  // namespace harness
