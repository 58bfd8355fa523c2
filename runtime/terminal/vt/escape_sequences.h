#pragma once

#include <string>
#include <string_view>

// Every escape sequence the driver writes, in one table. Where the terminfo entry names its own
// form of one (the cursor's visibility, the alternate screen), the entry's goes out instead and
// these xterm forms are the fallback.
namespace rt::esc {

// clang-format off
inline constexpr std::string_view kCsi                  = "\x1b[";
inline constexpr std::string_view kReverseIndex         = "\x1bM";      // RI: the cursor up a row
inline constexpr std::string_view kAttributesOff        = "\x1b[0m";    // SGR 0
inline constexpr std::string_view kHome                 = "\x1b[H";     // CUP, top-left corner
inline constexpr std::string_view kHomeAndClear         = "\x1b[H\x1b[2J";        // CUP, ED 2
inline constexpr std::string_view kResetAndClear        = "\x1b[0m\x1b[H\x1b[2J"; // SGR 0 too
inline constexpr std::string_view kHideCursor           = "\x1b[?25l";  // DECTCEM
inline constexpr std::string_view kShowCursor           = "\x1b[?25h";  // DECTCEM
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kBeginSynchronized    = "\x1b[?2026h";
inline constexpr std::string_view kEndSynchronized      = "\x1b[?2026l";
// Button presses and releases (1000), drags (1002), in SGR form (1006); bracketed paste (2004).
inline constexpr std::string_view kMouseOn  = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
inline constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view kPasteOn  = "\x1b[?2004h";
inline constexpr std::string_view kPasteOff = "\x1b[?2004l";
// Alt+key as ESC and the key (xterm's 1036): by default xterm sends Alt+F as an 8-bit character,
// which would type "æ" where the user meant a menu. The terminal is asked how its user had it
// (DECRQM), to give that back; one that does not answer gets its default, off.
inline constexpr int kAltSendsEscapeMode = 1036;
inline constexpr std::string_view kAskAltSendsEscape = "\x1b[?1036$p";
inline constexpr std::string_view kAltSendsEscapeOn  = "\x1b[?1036h";
inline constexpr std::string_view kAltSendsEscapeOff = "\x1b[?1036l";
// The terminal's type and version (DA2), answered CSI > type ; version ; 0 c: GNU screen answers
// type 83 ('S') and 4.9.0 as 40900.
inline constexpr std::string_view kAskVersion = "\x1b[>c";
inline constexpr int kScreenType = 83;

// The finals of the cursor moves that take a count: CSI n <final>.
inline constexpr char kCursorUp = 'A';       // CUU
inline constexpr char kCursorDown = 'B';     // CUD
inline constexpr char kCursorForward = 'C';  // CUF
inline constexpr char kCursorBack = 'D';     // CUB
inline constexpr char kCursorColumn = 'G';   // CHA, the column counted from 1
inline constexpr char kCursorPosition = 'H'; // CUP: CSI row ; column H, each counted from 1
inline constexpr char kRendition = 'm';      // SGR: CSI codes m
inline constexpr char kRepeat = 'b';         // REP: the last glyph written, n times more
inline constexpr char kEraseCharacters = 'X'; // ECH: n cells from the cursor, which stays
// clang-format on

// CSI n <final>, leaving out n where it is 1, the default.
inline std::string Csi(int n, char final) {
  std::string s(kCsi);
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

// CUP to a cell counted from 0, leaving out the parameters that are 1.
inline std::string CursorPosition(int column, int row) {
  if (column == 0) return row == 0 ? std::string(kHome) : Csi(row + 1, kCursorPosition);
  return std::string(kCsi) + std::to_string(row + 1) + ';' + std::to_string(column + 1) +
         kCursorPosition;
}

// SGR with its codes, "1;31" for instance.
inline std::string Sgr(std::string_view codes) {
  return std::string(kCsi) + std::string(codes) + kRendition;
}

}  // namespace rt::esc
