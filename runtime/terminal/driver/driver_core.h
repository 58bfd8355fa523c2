#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/terminal.h"
#include "runtime/terminal/vt/cell_renderer.h"

namespace rt {

// Where a console takes no VT sequences: its cells, written row by row.
class CellWriter {
 public:
  virtual ~CellWriter() = default;
  // Rows first_row..last_row of the screen, at the terminal's top-left.
  virtual void WriteCells(const Screen& screen, int first_row, int last_row) = 0;
  // The caret at `cursor`, or hidden.
  virtual void PlaceCaret(std::optional<CellPosition> cursor) = 0;
};

// What every terminal driver shares, written once over the few primitives a platform gives: the
// screen kept between frames and its caret, the terminal's size and the message shown in place
// of the screen where it is too small, a screen trimmed to a terminal smaller than the one it was
// made for, the present (VT bytes through CellRenderer, or rows of cells where the console takes
// no VT), and the input loop. A terminal larger than the largest screen (kMaxScreenColumns by
// kMaxScreenRows) shows a screen of that size at its top-left. While the terminal is too small,
// no input comes through but Ctrl+C, which ends the process through Interrupt; while the program
// holds unsaved edits, only a second Ctrl+C does, after the message has said so on a line of
// its own.
class DriverCore : public Terminal {
 public:
  // A driver stands for the one terminal of the process.
  DriverCore(const DriverCore&) = delete;
  DriverCore& operator=(const DriverCore&) = delete;

  // After Restore, Present and Read take the terminal again.
  void Present(const Screen& screen, std::optional<CellPosition> cursor) final;
  std::optional<InputEvent> Read(int timeout_ms) final;
  void RedrawAll() final;
  ScreenSize Size() const final { return CappedScreenSize({columns_, rows_}); }
  void Restore() final;
  void SetUnsavedEdits(bool unsaved) final { unsaved_edits_ = unsaved; }

 protected:
  // `program_title` names the program in the size message.
  DriverCore(std::string program_title, DriverOptions options);

  // As the program gave them, without colour where NO_COLOR asks for none.
  const DriverOptions& options() const { return options_; }
  static std::int64_t NowMs();

  // The platform's primitives.
  // Takes the terminal: its modes, and its setup sequences through Send.
  virtual void Take() = 0;
  virtual bool Taken() const = 0;
  // Gives the terminal back as it was found; safe to call when not taken.
  virtual void GiveBack() = 0;
  // The terminal's size in cells; nothing when it cannot be told.
  virtual std::optional<ScreenSize> MeasureSize() = 0;
  // Writes bytes to the terminal, all of them.
  virtual void Write(std::string_view bytes) = 0;
  // Waits up to wait_ms (-1: as long as it takes) for input, a resize or a wake, and takes in what
  // came: input for NextInput, a resize through SizeMayHaveChanged. May return early.
  virtual void Wait(std::int64_t wait_ms) = 0;
  // The next input event that Wait took in, if any.
  virtual std::optional<InputEvent> NextInput() = 0;
  // Gives the terminal back and ends the process as Ctrl+C ends a program that does not take it
  // as a key.
  [[noreturn]] virtual void Interrupt() = 0;

  // What the platforms call.
  void UseRenderer(const RenderOptions& options);
  // Draws through the console's cells from now on, or (nullptr) through VT bytes again.
  void DrawThroughCells(CellWriter* cells) { cells_ = cells; }
  // Queues bytes for the terminal; Flush writes them.
  void Send(std::string_view bytes) { output_ += bytes; }
  void Flush();
  // Takes the terminal (anew, after a stop), checks its size and draws everything again.
  void TakeTerminal();
  // The size checked again and everything drawn anew: after a resize, or a wake that may be one.
  void SizeMayHaveChanged();

 private:
  void CheckSize();
  void ShowAll();
  void ShowSizeMessage();
  // Sends what makes the terminal show screen_ and cursor_.
  void Render();
  void Draw(const Screen& screen);
  void DrawCells(const Screen& screen, std::optional<CellPosition> cursor);
  std::optional<InputEvent> TakeEvent();

  std::string title_;
  DriverOptions options_;
  RenderOptions render_;
  CellRenderer renderer_;
  CellWriter* cells_ = nullptr;
  std::optional<Screen> cells_shown_;  // what the cells show; nothing: unknown
  std::string output_;                 // written at once by Flush
  Screen screen_;
  std::optional<CellPosition> cursor_;
  bool have_screen_ = false;
  bool too_small_ = false;
  bool unsaved_edits_ = false;
  bool quit_asked_ = false;  // a Ctrl+C came while too small, with unsaved edits
  bool resized_ = false;     // Read returns nothing, so that a screen of the new size comes
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
};

}  // namespace rt
