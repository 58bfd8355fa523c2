#pragma once

#include <termios.h>

#include <string_view>

namespace rt::tty {

// What the signal handlers tell the driver's input loop through its wake-up pipe.
enum class Wake : char {
  Resize = 'W',  // SIGWINCH: the terminal's size may have changed
  Resume = 'C',  // SIGCONT, or back from a stop: take the terminal again and draw it whole
};

// The one way back to the terminal as it was found, shared by every exit: normal restore,
// destructor, std::terminate, terminating signals and stops. It writes the precomputed reset
// string (once any output was sent) and puts the saved line discipline back; it is safe inside
// a signal handler, does nothing when not armed, and never blocks for more than a moment on a
// terminal that takes no output.
void ArmRestore(int tty_fd, int output_fd, const termios& saved, std::string_view reset);
// Replaces the reset string while armed, as when the terminal has told how it was set.
void ChangeReset(std::string_view reset);
void RestoreTerminal();
bool RestoreArmed();
// Called before output goes to the terminal: from then on the restore sends the reset string.
void NoteOutput();

// Installs the handlers of the terminating and crash signals (restore, then the default action
// again, so that the exit status is the conventional one), of SIGTSTP (restore, stop; on return,
// Wake::Resume), SIGCONT and SIGWINCH (a byte into wake_fd) and of std::terminate. Signals
// ignored at start, as under nohup, stay ignored.
void InstallHandlers(int wake_fd);
void RemoveHandlers();

}  // namespace rt::tty
