#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/driver/driver_core.h"
#include "runtime/terminal/tty/terminal_profile.h"
#include "runtime/terminal/vt/input_decoder.h"

namespace rt {

// The terminal of the process, its primitives under the driver core: draws on standard output,
// reads keys and mouse from standard input. While it lives, the terminal is in raw mode on its
// alternate screen with mouse reporting on (but in a terminal that would hold a lone Esc back for
// it, GNU screen before 5.0, which tells so when asked its version); every way out (Restore, the
// destructor, std::terminate, a terminating or crash signal, a hangup) gives the terminal back as
// it was found. Ctrl+Z gives it back and stops the process group; on resume it is taken again and
// drawn whole. A terminal smaller than the minimum shows a one-line message of the size needed
// instead of the screen, and takes no input but Ctrl+C, which ends the process as SIGINT does.
// Without colour (NO_COLOR set, or a terminal type without colours) the screen shows in reverse
// video, bold and underline. One at a time per process: the signal handlers are process-wide.
class TtyTerminal final : public DriverCore {
 public:
  // `program_title` names the program in the size message. Throws RuntimeError with the text
  // of NoTerminal when standard input or output is not a terminal.
  explicit TtyTerminal(std::string program_title, DriverOptions options = {});
  ~TtyTerminal() override;

  bool Interactive() const override;
  void WaitForKey() override;

  // Why this process cannot have a TtyTerminal, in one line naming the program; empty when both
  // standard input and output are terminals, as they must be.
  static std::string NoTerminal(std::string_view program_title);

 private:
  // Raw mode and the setup sequences, with the restore of every way out armed.
  void Take() override;
  bool Taken() const override;  // the restore armed
  void GiveBack() override;
  std::optional<ScreenSize> MeasureSize() override;  // as the kernel has it (TIOCGWINSZ)
  // With stops held off, so that a stop never leaves part of a frame on the restored terminal.
  void Write(std::string_view bytes) override;
  // On standard input and the signal handlers' wake-up pipe. End of input or a closed terminal
  // ends the process as SIGHUP does.
  void Wait(std::int64_t wait_ms) override;
  // The decoder's events; Ctrl+Z stops the process group, as the line discipline would.
  std::optional<InputEvent> NextInput() override;
  [[noreturn]] void Interrupt() override;  // SIGINT, with its default action

  // The reset that gives the terminal back as it was found, as far as it has told.
  const std::string& Reset() const;
  void TakeReports();
  void HandleWake();
  [[noreturn]] void HangUp();

  int input_fd_ = 0;
  int output_fd_ = 1;
  int tty_fd_ = 0;  // whose line discipline is set
  termios original_{};
  TerminalProfile profile_;
  InputDecoder decoder_;
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  bool asked_ = false;            // the profile's query sent
  bool alt_sent_escape_ = false;  // the terminal's answer, or its default
  bool mouse_ = true;             // reported, unless the terminal would hold Esc back for it
};

}  // namespace rt
