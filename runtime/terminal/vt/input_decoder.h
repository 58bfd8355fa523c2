#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/terminal/input_event.h"

namespace rt {

// A terminal's answer to a query of one of its DEC private modes (DECRPM, CSI ? mode ; state $ y):
// state 1 set, 2 reset, 3 set for good, 4 reset for good, 0 not known.
struct ModeReport {
  int mode = 0;
  int state = 0;
  friend bool operator==(const ModeReport&, const ModeReport&) = default;
};

// A terminal's answer to the query of its type and version (DA2, CSI > type ; version ; 0 c).
struct VersionReport {
  int type = 0;
  int version = 0;
  friend bool operator==(const VersionReport&, const VersionReport&) = default;
};

// An answer of the terminal to a query, rather than input.
using TerminalReport = std::variant<ModeReport, VersionReport>;

struct DecoderOptions {
  // How long an ESC waits for what may follow: after it, ESC stays a key of its own.
  int esc_delay_ms = 25;
  // Bytes 0x80 and above: UTF-8, else Latin-1 characters of an 8-bit locale.
  bool utf8 = true;
};

// Turns the bytes a terminal sends into key and mouse events: characters, control keys, CSI and
// SS3 sequences of cursor, editing and function keys with their modifiers, Alt as an ESC prefix,
// SGR mouse reports and bracketed paste (whose text arrives as characters only); the terminal's
// answers to mode and version queries come apart from the events. Bytes that may
// be the start of a sequence are held until the rest comes or the ESC delay runs out, so a
// sequence split across reads never turns into stray keys; broken and unknown sequences are
// dropped whole.
class InputDecoder {
 public:
  explicit InputDecoder(DecoderOptions options = {});

  // Takes bytes read at now_ms (a monotonic clock, also the time of mouse events).
  void Feed(std::string_view bytes, std::int64_t now_ms);

  // When held bytes are to be settled by Expire, if any are held.
  std::optional<std::int64_t> Deadline() const;

  // Settles held bytes whose deadline has come: a lone ESC becomes Esc, ESC [ and ESC O become
  // Alt+[ and Alt+O, an unfinished sequence is dropped.
  void Expire(std::int64_t now_ms);

  // The next decoded event, oldest first.
  std::optional<InputEvent> Next();

  // The next answer of the terminal that came, oldest first.
  std::optional<TerminalReport> NextReport();

  // Sequences longer than this are garbage, skipped up to their final byte.
  static constexpr std::size_t kMaxSequence = 64;

 private:
  void Decode(bool expired);
  // Decodes one event from the start of `bytes`: the number of bytes used, 0 when they are the
  // unfinished start of something and must wait.
  std::size_t DecodeOne(std::string_view bytes, bool expired);
  std::size_t DecodeEscape(std::string_view bytes, bool expired);
  std::size_t DecodeCsi(std::string_view bytes, bool expired);
  std::size_t DecodeSs3(std::string_view bytes, bool expired);
  std::size_t DecodePlain(std::string_view bytes, bool expired, bool alt);
  void CsiEvent(std::string_view parameters, char final);
  // A DECRPM or a DA2 answer: true when the parameters and final byte make one, taken.
  bool TakeReport(std::string_view parameters, char final);
  void SgrMouse(std::string_view parameters, char final);
  // A mouse report: xterm's button code, the cell from 0, and whether a button went up.
  void Mouse(int code, int column, int row, bool release);
  void Emit(KeyEvent key);
  void Emit(MouseEvent mouse);

  DecoderOptions options_;
  std::string held_;
  std::int64_t held_since_ms_ = 0;
  std::int64_t now_ms_ = 0;
  bool in_paste_ = false;
  bool skipping_sequence_ = false;  // inside an overlong sequence, until its final byte
  std::deque<InputEvent> events_;
  std::deque<TerminalReport> reports_;
};

}  // namespace rt
