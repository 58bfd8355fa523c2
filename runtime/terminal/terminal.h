#pragma once

#include <optional>

#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// What a program asks of the terminal driver it runs on, whichever it is.
struct DriverOptions {
  // The smallest terminal that holds everything the program draws; a smaller one shows a
  // message of the size needed instead of the screen.
  ScreenSize minimum = {kScreenColumns, kScreenRows};
  bool mouse = true;  // false leaves the mouse to the terminal, for selecting text
  // false: the monochrome look (reverse video, bold, underline) even where the terminal has
  // colours. The driver also takes it from NO_COLOR.
  bool colour = true;
};

// What the runtime needs of a terminal: show a screen of cells and deliver input events.
// The real driver speaks to a tty; the in-memory one serves tests.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen, sending only the cells that changed since the last call; the caret is
  // shown at `cursor` or hidden.
  virtual void Present(const Screen& screen, std::optional<CellPosition> cursor) = 0;

  // The next input event, waiting up to timeout_ms (-1: as long as it takes); nothing on
  // timeout, or as soon as the terminal's size has changed, so that the caller presents a
  // screen of the new size.
  virtual std::optional<InputEvent> Read(int timeout_ms) = 0;

  // The terminal's size in cells, as of the last Read; Present shows a screen of this size.
  virtual ScreenSize Size() const { return {kScreenColumns, kScreenRows}; }

  // Makes the next Present send every cell (Ctrl+L).
  virtual void RedrawAll() = 0;

  // Whether the program holds edits that quitting would lose. Where the terminal is too small
  // to show the screen, Ctrl+C then quits only when pressed again, once the size message has
  // said so.
  virtual void SetUnsavedEdits(bool /*unsaved*/) {}

  // Gives the terminal back as it was found. Safe to call more than once.
  virtual void Restore() = 0;

  // True when a person is at the terminal (standard input and output both terminals), so that
  // the error report may wait for a key.
  virtual bool Interactive() const = 0;

  // After Restore: waits for one key press.
  virtual void WaitForKey() = 0;
};

}  // namespace rt
