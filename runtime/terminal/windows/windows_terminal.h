#pragma once

#include <deque>
#include <optional>
#include <string>

#include "runtime/terminal/driver/driver_core.h"
#include "runtime/terminal/windows/console_input.h"

namespace rt {

// The console of the process on Windows (Windows Terminal or the classic console), its primitives
// under the driver core: draws through VT sequences, reads the console's input records. Where the
// console takes no VT sequences (before Windows 10), or only passes them on as text (Wine's), it
// draws through the console's cells instead, on a screen buffer of its own. While it lives, the
// console is on its alternate screen in VT mode with mouse input on and quick-edit off, its code
// pages UTF-8; every way out (Restore, the destructor, std::terminate, a crash, the console window
// closed, log-off, shut-down) gives the modes and code pages back. Ctrl+C and Ctrl+Break come as
// the key Ctrl+C. A console smaller than the minimum shows a one-line message of the size needed
// instead of the screen, and takes no input but Ctrl+C, which ends the process as Ctrl+C ends a
// console program. Without colour (NO_COLOR set) the screen shows in reverse video, bold and
// underline. One at a time per process.
class WindowsTerminal final : public DriverCore, private CellWriter {
 public:
  // `program_title` names the program in the size message. Throws RuntimeError when standard
  // input and output are not a console, or the console cannot take VT sequences.
  explicit WindowsTerminal(std::string program_title, DriverOptions options = {});
  ~WindowsTerminal() override;

  bool Interactive() const override;
  void WaitForKey() override;

 private:
  // The modes and code pages, and VT output or a screen buffer of cells.
  void Take() override;
  bool Taken() const override;
  void GiveBack() override;
  // The console's window, not its buffer; it notes where the window lies in the buffer.
  std::optional<ScreenSize> MeasureSize() override;
  void Write(std::string_view bytes) override;  // as UTF-16, which the console takes whole
  void WriteCells(const Screen& screen, int first_row, int last_row) override;
  void PlaceCaret(std::optional<CellPosition> cursor) override;
  // On the console's input and on Ctrl+Break. A console whose input is gone raises InputEnded.
  void Wait(std::int64_t wait_ms) override;
  std::optional<InputEvent> NextInput() override;  // the translated records, in order
  [[noreturn]] void Interrupt() override;

  void TakeRecords();

  bool monochrome_ = false;
  console::InputTranslator translator_;
  std::deque<InputEvent> pending_;
  void* cells_buffer_ = nullptr;  // the screen buffer drawn on
  int window_left_ = 0;           // where the window lies in the console's buffer
  int window_top_ = 0;
};

}  // namespace rt
