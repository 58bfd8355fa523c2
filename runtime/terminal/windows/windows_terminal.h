#pragma once

#include <deque>
#include <optional>
#include <string>

#include "runtime/terminal/terminal.h"
#include "runtime/terminal/vt/cell_renderer.h"
#include "runtime/terminal/windows/console_input.h"

namespace rt {

// The console of the process on Windows (Windows Terminal or the classic console): draws through
// VT sequences, reads the console's input records. Where the console takes no VT sequences
// (before Windows 10), or only passes them on as text (Wine's), it draws through the console's
// cells instead, on a screen buffer of its own. While it lives, the console is on its
// alternate screen in VT mode with mouse input on and quick-edit off, its code pages UTF-8;
// every way out (Restore, the destructor, std::terminate, a crash, the console window closed,
// log-off, shut-down) gives the modes and code pages back. Ctrl+C and Ctrl+Break come as the key
// Ctrl+C. A console smaller than the minimum shows a one-line message of the size needed instead
// of the screen, and takes no input but Ctrl+C, which ends the process as Ctrl+C ends a console
// program. Without colour (NO_COLOR set) the screen shows in reverse video, bold and underline.
// One at a time per process.
class WindowsTerminal final : public Terminal {
 public:
  // `program_title` names the program in the size message. Throws RuntimeError when standard
  // input and output are not a console, or the console cannot take VT sequences.
  explicit WindowsTerminal(std::string program_title, DriverOptions options = {});
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  // After Restore, Present and Read take the console again.
  void Present(const Screen& screen, std::optional<CellPosition> cursor) override;
  // A console whose input is gone raises InputEnded.
  std::optional<InputEvent> Read(int timeout_ms) override;
  void RedrawAll() override;
  ScreenSize Size() const override { return {columns_, rows_}; }
  void Restore() override;
  bool Interactive() const override;
  void WaitForKey() override;

 private:
  void SetUp();
  void DrawCells(const Screen& screen, std::optional<CellPosition> cursor);
  void CheckSize();
  void ShowAll();
  void Flush();
  void TakeRecords();
  [[noreturn]] void Interrupt();

  std::string title_;
  DriverOptions options_;
  bool monochrome_ = false;
  CellRenderer renderer_;
  console::InputTranslator translator_;
  std::deque<InputEvent> pending_;
  bool cells_ = false;            // drawing through the console's cells, not VT sequences
  void* cells_buffer_ = nullptr;  // the screen buffer drawn on then
  std::optional<Screen> shown_;   // what the cells show; nothing: unknown
  std::string output_;            // UTF-8, written at once by Flush
  Screen screen_;
  std::optional<CellPosition> cursor_;
  bool have_screen_ = false;
  bool too_small_ = false;
  bool resized_ = false;  // Read returns nothing, so that a screen of the new size comes
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  int window_left_ = 0;  // where the window lies in the console's buffer
  int window_top_ = 0;
};

}  // namespace rt
