#include "runtime/terminal/tty/terminal_profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/terminal/tty/terminfo_entry.h"
#include "runtime/terminal/vt/escape_sequences.h"
#include "runtime/terminal/vt/line_drawing.h"

// terminfo's header defines macros named like capabilities; it comes last and stays in this file.
#include <term.h>

namespace rt {
namespace {

constexpr int kDefaultEscDelayMs = 25;
constexpr int kMaxEscDelayMs = 10000;

// The capabilities the driver reads; the fallbacks are xterm's.
struct Capabilities {
  int colours = 8;
  std::string enter_alternate{esc::kEnterAlternateScreen};
  std::string leave_alternate{esc::kLeaveAlternateScreen};
  std::string hide_cursor{esc::kHideCursor};
  std::string show_cursor{esc::kShowCursor};
  // The line-drawing set: none without acsc and its two sequences; enacs makes it ready where
  // the set is a second one, reached by SO and SI.
  std::optional<LineDrawing> line_drawing;
  std::string enable_line_drawing;
  bool repeat = false;
  bool erase = false;
};

// The forms of rep and ech that the renderer writes: ECMA-48's, as xterm's entry has them. An
// entry with other forms gets neither.
constexpr std::string_view kRepForm = "%p1%c\x1b[%p2%{1}%-%db";
constexpr std::string_view kEchForm = "\x1b[%p1%dX";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A multiplexer's entry describes what the multiplexer takes, not what the terminal outside it
// shows.
bool Multiplexer(std::string_view term) {
  return StartsWith(term, "screen") || StartsWith(term, "tmux");
}

std::optional<std::string> StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return std::string(value);
}

Capabilities ReadTerminfo(std::string_view term) {
  Capabilities caps;
  // terminfo would block in reading a FIFO under the terminal's name: such an entry is missing.
  const std::vector<std::string> folders =
      TerminfoFolders({std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")});
  if (!EntryIsSafeToRead(term, folders)) return caps;
  const std::string name(term);
  int error = 0;
  if (setupterm(name.c_str(), -1, &error) != 0) return caps;  // 0 is OK
  caps.colours = std::max(tigetnum(const_cast<char*>("colors")), 0);
  // A terminal without an alternate screen is cleared on the way out instead.
  caps.enter_alternate = StringCapability("smcup").value_or("");
  caps.leave_alternate = StringCapability("rmcup").value_or("");
  caps.hide_cursor = StringCapability("civis").value_or(caps.hide_cursor);
  caps.show_cursor = StringCapability("cnorm").value_or(caps.show_cursor);
  const std::optional<std::string> acsc = StringCapability("acsc");
  const std::optional<std::string> smacs = StringCapability("smacs");
  const std::optional<std::string> rmacs = StringCapability("rmacs");
  if (acsc && smacs && rmacs) {
    caps.line_drawing = LineDrawing::From(*acsc, *smacs, *rmacs);
    // The arrows and the block beyond the VT100's set come out as plain letters ("-", "0") from
    // an outer xterm, which lacks them.
    if (Multiplexer(term)) caps.line_drawing->ForgetBeyondVt100();
    caps.enable_line_drawing = StringCapability("enacs").value_or("");
  }
  caps.repeat = StringCapability("rep") == kRepForm;
  caps.erase = tigetflag(const_cast<char*>("bce")) > 0 && StringCapability("ech") == kEchForm;
  del_curterm(cur_term);
  return caps;
}

}  // namespace

bool NamedSixteenColour(std::string_view term) {
  return term == "xterm" || StartsWith(term, "xterm-") || Multiplexer(term);
}

TerminalProfile ProfileFor(std::string_view term, bool utf8, ProfileOptions options) {
  const Capabilities caps = ReadTerminfo(term);
  TerminalProfile profile;
  if (caps.colours >= 16 || (caps.colours >= 8 && NamedSixteenColour(term)))
    profile.render.depth = ColourDepth::Sixteen;
  else if (caps.colours >= 8)
    profile.render.depth = ColourDepth::Eight;
  else
    profile.render.depth = ColourDepth::Monochrome;
  if (!options.colour) profile.render.depth = ColourDepth::Monochrome;
  profile.render.glyphs = utf8 ? GlyphSet::Utf8 : GlyphSet::Ascii;
  // Where the locale cannot carry the frames as UTF-8, the terminal's own set draws them.
  const bool line_drawing = !utf8 && caps.line_drawing;
  if (line_drawing) {
    profile.render.glyphs = GlyphSet::LineDrawing;
    profile.render.line_drawing = *caps.line_drawing;
  }
  profile.render.repeat = caps.repeat;
  profile.render.erase = caps.erase;
  profile.render.hide_cursor = caps.hide_cursor;
  profile.render.show_cursor = caps.show_cursor;
  profile.query = std::string(esc::kAskAltSendsEscape) + std::string(esc::kAskVersion);
  if (options.mouse) {
    profile.mouse_on = esc::kMouseOn;
    profile.mouse_off = esc::kMouseOff;
  }
  profile.setup = caps.enter_alternate + std::string(esc::kPasteOn) +
                  std::string(esc::kAltSendsEscapeOn) +
                  (line_drawing ? caps.enable_line_drawing : std::string());
  // A frame cut short by a signal may leave synchronized output on, or the line-drawing set; the
  // reset ends both first.
  const std::string reset =
      std::string(esc::kEndSynchronized) +
      (line_drawing ? caps.line_drawing->leave : std::string()) + std::string(esc::kPasteOff) +
      profile.mouse_off + std::string(esc::kAttributesOff) + caps.show_cursor +
      (caps.leave_alternate.empty() ? std::string(esc::kHomeAndClear) : caps.leave_alternate);
  profile.reset = reset + std::string(esc::kAltSendsEscapeOff);
  profile.reset_alt_sent_escape = reset + std::string(esc::kAltSendsEscapeOn);
  return profile;
}

std::optional<bool> AltSentEscape(const ModeReport& report) {
  if (report.mode != esc::kAltSendsEscapeMode) return std::nullopt;
  // DECRPM: 1 set, 2 reset, 3 set for good, 4 reset for good, 0 not known (so off).
  return report.state == 1 || report.state == 3;
}

bool HoldsEscapeFromTheMouse(const VersionReport& report) {
  // Screen waits for the rest of a mouse report after an ESC; from 5.0 only as long as maptimeout.
  constexpr int kScreenPassingEscape = 50000;
  return report.type == esc::kScreenType && report.version < kScreenPassingEscape;
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  std::string locale;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  std::string lower;
  for (char c : locale)
    if (c != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf8") != std::string::npos;
}

int EscDelayFrom(const char* escdelay) {
  if (escdelay == nullptr) return kDefaultEscDelayMs;
  const std::string_view text(escdelay);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return kDefaultEscDelayMs;
  return std::min(value, kMaxEscDelayMs);
}

}  // namespace rt
