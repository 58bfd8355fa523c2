#pragma once

#include <string>
#include <string_view>

#include "runtime/terminal/vt/cell_renderer.h"

namespace rt {

// What the driver sends to a kind of terminal, found from its terminfo entry and the locale.
struct TerminalProfile {
  RenderOptions render;
  std::string setup;  // takes the terminal: alternate screen, mouse reporting, bracketed paste
  std::string reset;  // gives it back: everything `setup` and the frames changed, undone
};

// The profile for the terminal type `term` (the TERM variable), reading its terminfo entry; an
// unknown or missing type gets the xterm conventions that nearly every emulator follows.
TerminalProfile ProfileFor(std::string_view term, bool utf8);

// Whether plain xterm and its kin count as 16-colour terminals, whatever their entry says:
// nearly every emulator that calls itself so shows 16.
bool NamedSixteenColour(std::string_view term);

// Whether the locale, from LC_ALL, LC_CTYPE and LANG (the first one set wins), encodes UTF-8.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The ESC delay in milliseconds from the ESCDELAY variable, or the default of 25.
int EscDelayFrom(const char* escdelay);

}  // namespace rt
