#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace rt {

// One step of decoding UTF-8 from the start of a run of bytes.
struct Utf8Step {
  enum class Status : std::uint8_t {
    Complete,    // a whole code point
    Incomplete,  // the bytes end inside a sequence that so far is well formed
    Broken,      // no code point starts here
  };
  Status status = Status::Broken;
  char32_t code_point = 0;  // when Complete
  // Complete: the sequence's bytes. Incomplete: all the bytes there are. Broken: the bytes to
  // drop, the lead and the continuation bytes that fitted, so that decoding starts anew at the
  // byte that broke the sequence.
  std::size_t length = 0;
};

// Strict UTF-8: overlong forms, surrogates and code points beyond U+10FFFF are broken. `bytes`
// must not be empty.
Utf8Step DecodeUtf8(std::string_view bytes);

// C0, DEL and C1: the characters that a terminal takes for commands.
bool IsControl(char32_t code_point);

// The text as it may be sent to a terminal: control characters (C0, DEL, C1) and the bytes that
// are not UTF-8 as \xHH, everything else as it is, so that a name from outside (a path, a cell
// of a shared file) cannot send commands to the terminal it is shown on. Only up to
// most_characters characters, then "…".
std::string TerminalSafe(std::string_view text,
                         std::size_t most_characters = std::numeric_limits<std::size_t>::max());

}  // namespace rt
