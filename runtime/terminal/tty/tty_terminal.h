#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/terminal.h"
#include "runtime/terminal/tty/terminal_profile.h"
#include "runtime/terminal/vt/cell_renderer.h"
#include "runtime/terminal/vt/input_decoder.h"

namespace rt {

// The terminal of the process: draws on standard output, reads keys and mouse from standard
// input. While it lives, the terminal is in raw mode on its alternate screen with mouse
// reporting on; every way out (Restore, the destructor, std::terminate, a terminating or crash
// signal, a hangup) gives the terminal back as it was found. Ctrl+Z gives it back and stops the
// process group; on resume it is taken again and drawn whole. A terminal smaller than the
// minimum shows a one-line message of the size needed instead of the screen, and takes no input
// but Ctrl+C, which ends the process as SIGINT does. Without colour (NO_COLOR set, or a terminal
// type without colours) the screen shows in reverse video, bold and underline.
// One at a time per process: the signal handlers are process-wide.
class TtyTerminal final : public Terminal {
 public:
  // `program_title` names the program in the size message. Throws RuntimeError with the text
  // of NoTerminal when standard input or output is not a terminal.
  explicit TtyTerminal(std::string program_title, DriverOptions options = {});
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // After Restore, Present and Read take the terminal again.
  void Present(const Screen& screen, std::optional<CellPosition> cursor) override;
  // End of input or a closed terminal ends the process as SIGHUP does.
  std::optional<InputEvent> Read(int timeout_ms) override;
  void RedrawAll() override;
  ScreenSize Size() const override { return {columns_, rows_}; }
  void Restore() override;
  bool Interactive() const override;
  void WaitForKey() override;

  // Why this process cannot have a TtyTerminal, in one line naming the program; empty when both
  // standard input and output are terminals, as they must be.
  static std::string NoTerminal(std::string_view program_title);

  // The message shown on a terminal of this size when `minimum` is needed: the longest form
  // that fits its width.
  static std::string SizeMessage(std::string_view program_title, ScreenSize minimum, int columns,
                                 int rows);

 private:
  // Takes the terminal: raw mode, the setup sequences, and everything drawn anew.
  void SetUp();
  // The reset that gives the terminal back as it was found, as far as it has told.
  const std::string& Reset() const;
  void TakeModeReports();
  void CheckSize();
  void ShowAll();
  // Sends what makes the terminal show screen_ and cursor_.
  void Render();
  void Flush();
  void HandleWake();
  std::optional<InputEvent> TakeEvent();
  [[noreturn]] void HangUp();
  [[noreturn]] void Interrupt();

  std::string title_;
  DriverOptions options_;
  int input_fd_ = 0;
  int output_fd_ = 1;
  int tty_fd_ = 0;  // whose line discipline is set
  termios original_{};
  TerminalProfile profile_;
  CellRenderer renderer_;
  InputDecoder decoder_;
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  std::string output_;  // sent in one write by Flush
  Screen screen_;
  std::optional<CellPosition> cursor_;
  bool have_screen_ = false;
  bool asked_ = false;            // the profile's query sent
  bool alt_sent_escape_ = false;  // the terminal's answer, or its default
  bool too_small_ = false;
  bool resized_ = false;  // Read returns nothing, so that a screen of the new size comes
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
};

}  // namespace rt
