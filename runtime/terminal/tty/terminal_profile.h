#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/vt/cell_renderer.h"
#include "runtime/terminal/vt/input_decoder.h"

namespace rt {

// What the driver sends to a kind of terminal, found from its terminfo entry and the locale.
struct TerminalProfile {
  RenderOptions render;
  // Asks, once before the first `setup`, how the terminal's user had Alt and what the terminal
  // is: the answers, from terminals that give them, are a mode report that AltSentEscape reads
  // and a version report that HoldsEscapeFromTheMouse reads.
  std::string query;
  // Takes the terminal: alternate screen, bracketed paste, Alt sent as ESC.
  std::string setup;
  // Mouse reporting, after the setup; empty without the mouse. `mouse_off` ends it early.
  std::string mouse_on;
  std::string mouse_off;
  // Gives it back: everything `setup` and the frames changed, undone, and Alt as the terminal
  // has it by default; the second for a terminal that told it sent Alt as ESC already.
  std::string reset;
  std::string reset_alt_sent_escape;
};

// What the user asked of the terminal, beyond what its type offers.
struct ProfileOptions {
  bool colour = true;  // false: the monochrome look even where the terminal has colours
  bool mouse = true;   // false: no mouse reporting, so that the terminal keeps the mouse
};

// The profile for the terminal type `term` (the TERM variable), reading its terminfo entry; an
// unknown or missing type gets the xterm conventions that nearly every emulator follows. A type
// whose entry has no colours (vt100, xterm-r5) gets the monochrome look.
TerminalProfile ProfileFor(std::string_view term, bool utf8, ProfileOptions options = {});

// Whether plain xterm and its kin count as 16-colour terminals where their entry gives 8: nearly
// every emulator that calls itself so shows 16.
bool NamedSixteenColour(std::string_view term);

// Whether the terminal sent Alt as ESC before `setup`, from its answer to `query`; nothing for a
// report of another mode.
std::optional<bool> AltSentEscape(const ModeReport& report);

// Whether the terminal, by its version report, holds a lone Esc back until the next key comes
// while the mouse is reported: GNU screen before 5.0 does.
bool HoldsEscapeFromTheMouse(const VersionReport& report);

// Whether the locale, from LC_ALL, LC_CTYPE and LANG (the first one set wins), encodes UTF-8.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The ESC delay in milliseconds from the ESCDELAY variable, or the default of 25.
int EscDelayFrom(const char* escdelay);

}  // namespace rt
