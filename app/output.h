#pragma once

#include <string>
#include <string_view>

// What the program says outside the editor's screen.
namespace app {

inline constexpr std::string_view kProgram = "tolvek-ship-editor";

// Writes the text to standard output and flushes it; false if it cannot.
bool WriteOut(std::string_view text);
// WriteOut; 0, or 1 (told on standard error) if it cannot.
int Print(std::string_view text);

// One line on standard error, after the program's name; the paths and names it holds, from
// outside, are made terminal-safe (rt::TerminalSafe), and so is a line break among them.
void Complain(std::string_view line);

// A message in lines parted by '\r', as the editor's boxes take them, on one line: a line that
// ends a sentence is followed by a space, any other by "; ".
std::string OneLine(std::string_view message);

}  // namespace app
