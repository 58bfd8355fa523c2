// rt::InputDecoder on arbitrary bytes. The input is four bytes of setup, then what the terminal
// sends: [flags: bit 0 an 8-bit locale] [ESC delay in ms] [two bytes that pick the cuts]. The
// bytes go in whole, one at a time, and in chunks cut where the setup says, each piece sooner
// after the last than the ESC delay, with early calls of Expire between them. Every way must
// give the same events; each event must be one a terminal's user could have made, and the bytes
// a terminal sends for it must decode to it alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/base/cp437.h"
#include "runtime/terminal/vt/input_decoder.h"
#include "tests/harness/key_bytes.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

void CheckKey(const rt::KeyEvent& key) {
  Expect(key.key <= rt::Key::F12, "a key outside the Key values");
  if (key.key != rt::Key::Char) {
    Expect(key.ch == 0, "a key other than Char with a character");
    return;
  }
  const char32_t ch = key.ch;
  Expect(ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF), "a character that is no code point");
  if (key.ctrl) {
    // Ctrl+letter, Ctrl+Space, Ctrl+\ ] ^ _ and the keypad's characters with Ctrl.
    Expect(ch >= 0x20 && ch < 0x7F, "Ctrl with a character that is not printable ASCII");
  } else {
    Expect(ch >= 0x20 && ch != 0x7F && (ch < 0x80 || ch >= 0xA0),
           "a control character as a character key");
  }
}

void CheckMouse(const rt::MouseEvent& mouse) {
  Expect(mouse.action <= rt::MouseAction::WheelDown, "a mouse action outside the values");
  Expect(mouse.button >= 0 && mouse.button <= 2, "a mouse button other than left, middle, right");
  Expect(mouse.column >= 0 && mouse.row >= 0, "a mouse cell before the screen's first");
  if (mouse.action == rt::MouseAction::WheelUp || mouse.action == rt::MouseAction::WheelDown)
    Expect(mouse.button == 0, "a wheel event with a button");
}

// The terminal's side: the bytes xterm sends for an event, in its CSI and SS3 forms with the
// modifier parameter 1 + (Shift 1, Alt 2, Ctrl 4), Alt otherwise as an ESC prefix, and mouse
// reports in SGR form (the key forms are the harness's). Nothing for an event that no terminal
// sends.
// The keypad in application mode: SS3 and a final letter, with a modifier digit before it.
constexpr std::string_view kKeypadChars = "*+,-./0123456789";
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxy";

std::optional<char> ControlByte(char32_t ch) {
  if (ch == ' ') return '\0';
  // Ctrl+H, I, J and M are Backspace, Tab and Enter.
  if (ch >= 'a' && ch <= 'z' && ch != 'h' && ch != 'i' && ch != 'j' && ch != 'm')
    return static_cast<char>(ch - 'a' + 1);
  if (ch >= '\\' && ch <= '_') return static_cast<char>(ch - '\\' + 0x1c);
  return std::nullopt;
}

std::optional<std::string> KeyBytes(const rt::KeyEvent& key, bool utf8) {
  const std::string m =
      std::to_string(1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0) + (key.ctrl ? 4 : 0));
  const std::string alt = key.alt ? "\x1b" : "";
  switch (key.key) {
    case rt::Key::Char: {
      const std::optional<char> control = key.ctrl ? ControlByte(key.ch) : std::nullopt;
      if (key.shift || (key.ctrl && !control)) {
        const std::size_t pad =
            key.ch < 0x80 ? kKeypadChars.find(static_cast<char>(key.ch)) : std::string_view::npos;
        if (pad == std::string_view::npos) return std::nullopt;
        return "\x1bO" + m + kKeypadFinals[pad];
      }
      if (control) return alt + *control;
      std::string bytes = alt;
      if (utf8) {
        rt::AppendUtf8(bytes, key.ch);
      } else if (key.ch <= 0xFF) {
        bytes += static_cast<char>(key.ch);
      } else {
        return std::nullopt;
      }
      return bytes;
    }
    case rt::Key::Tab:
      if (key.shift) return m == "2" ? "\x1b[Z" : "\x1b[1;" + m + "Z";
      if (key.ctrl) return std::nullopt;
      return alt + "\t";
    case rt::Key::Enter:
      if (key.shift || key.ctrl) return "\x1bO" + m + "M";  // the keypad's Enter
      return alt + "\r";
    case rt::Key::Backspace:
      if (key.shift || key.ctrl) return std::nullopt;
      return alt + "\x7f";
    case rt::Key::Esc:
      if (key.shift || key.alt || key.ctrl) return std::nullopt;
      return "\x1b";
    default:
      break;
  }
  for (const harness::KeyForm& form : harness::kKeyForms) {
    if (form.key != key.key) continue;
    if (m == "1") return std::string(form.plain);
    if (form.final == '~') return "\x1b[" + std::to_string(form.number) + ";" + m + "~";
    return "\x1b[1;" + m + form.final;
  }
  return std::nullopt;
}

std::string MouseBytes(const rt::MouseEvent& mouse) {
  int code = mouse.button;
  if (mouse.action == rt::MouseAction::WheelUp) code = 64;
  if (mouse.action == rt::MouseAction::WheelDown) code = 65;
  if (mouse.action == rt::MouseAction::Drag) code += 32;
  code += (mouse.shift ? 4 : 0) + (mouse.alt ? 8 : 0) + (mouse.ctrl ? 16 : 0);
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(mouse.column + 1) + ";" +
         std::to_string(mouse.row + 1) + (mouse.action == rt::MouseAction::Release ? "m" : "M");
}

std::optional<std::string> TerminalBytes(const rt::InputEvent& event, bool utf8) {
  if (const auto* key = std::get_if<rt::KeyEvent>(&event)) return KeyBytes(*key, utf8);
  return MouseBytes(std::get<rt::MouseEvent>(event));
}

// A small generator of cut points and pauses, so that two bytes of the input pick a whole plan.
class Plan {
 public:
  explicit Plan(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  bool OneIn(std::uint32_t n) { return Next() % n == 0; }
  // A pause shorter than the delay, so that nothing held runs out; 0 when the delay is 0.
  std::int64_t Pause(int delay_ms) {
    return delay_ms <= 0 ? 0 : static_cast<std::int64_t>(Next() % static_cast<unsigned>(delay_ms));
  }

 private:
  std::uint32_t state_;
};

// One decoder fed piece by piece; collects its events without their times, after checking each
// event and that a mouse event carries the time of the piece that completed it.
class Feeding {
 public:
  explicit Feeding(rt::DecoderOptions options) : options_(options), decoder_(options) {}

  void Feed(std::string_view bytes, std::int64_t now) {
    decoder_.Feed(bytes, now);
    if (!bytes.empty()) last_fed_ = now;
    Collect(now);
    if (const auto deadline = decoder_.Deadline())
      Expect(*deadline == last_fed_ + options_.esc_delay_ms,
             "held bytes do not wait the ESC delay from the last piece");
  }

  // An Expire before the deadline: it must settle nothing.
  void ExpireEarly(std::int64_t now) {
    const std::size_t before = events_.size();
    const auto deadline = decoder_.Deadline();
    decoder_.Expire(now);
    Collect(now);
    Expect(events_.size() == before, "Expire before the deadline settled something");
    Expect(decoder_.Deadline() == deadline, "Expire before the deadline changed it");
  }

  // Lets the delay of what is held run out; afterwards nothing may be held.
  const std::vector<rt::InputEvent>& Finish() {
    const std::int64_t now = last_fed_ + options_.esc_delay_ms;
    decoder_.Expire(now);
    Collect(now);
    Expect(!decoder_.Deadline(), "bytes still held after their delay ran out");
    return events_;
  }

  std::int64_t last_fed() const { return last_fed_; }

 private:
  void Collect(std::int64_t now) {
    while (std::optional<rt::InputEvent> event = decoder_.Next()) {
      if (auto* mouse = std::get_if<rt::MouseEvent>(&*event)) {
        CheckMouse(*mouse);
        Expect(mouse->time_ms == now, "a mouse event without the time its bytes came");
        mouse->time_ms = 0;
      } else {
        CheckKey(std::get<rt::KeyEvent>(*event));
      }
      events_.push_back(*event);
    }
  }

  rt::DecoderOptions options_;
  rt::InputDecoder decoder_;
  std::int64_t last_fed_ = 0;
  std::vector<rt::InputEvent> events_;
};

constexpr std::int64_t kStart = 1'000'000;

void Print(const char* title, const std::vector<rt::InputEvent>& events) {
  std::fprintf(stderr, "%s:", title);
  for (const rt::InputEvent& event : events) {
    if (const auto* key = std::get_if<rt::KeyEvent>(&event)) {
      std::fprintf(stderr, " key%d/U+%X%s%s%s", static_cast<int>(key->key),
                   static_cast<unsigned>(key->ch), key->shift ? "+shift" : "",
                   key->alt ? "+alt" : "", key->ctrl ? "+ctrl" : "");
    } else {
      const auto& mouse = std::get<rt::MouseEvent>(event);
      std::fprintf(stderr, " mouse%d/b%d@%d,%d", static_cast<int>(mouse.action), mouse.button,
                   mouse.column, mouse.row);
    }
  }
  std::fprintf(stderr, "\n");
}

// The bytes a terminal sends for each event decode to that event alone; a pasted character's
// to that character typed.
void CheckTerminalBytes(const std::vector<rt::InputEvent>& events, rt::DecoderOptions options) {
  for (rt::InputEvent event : events) {
    if (auto* key = std::get_if<rt::KeyEvent>(&event)) key->pasted = false;
    const std::optional<std::string> bytes = TerminalBytes(event, options.utf8);
    if (!bytes) {
      Print("event", {event});
      Fail("an event that no terminal sends");
    }
    Feeding again(options);
    again.Feed(*bytes, kStart);
    const std::vector<rt::InputEvent>& decoded = again.Finish();
    if (decoded.size() != 1 || decoded[0] != event) {
      Print("event", {event});
      Print("its bytes decoded", decoded);
      Fail("the bytes a terminal sends for an event decode to something else");
    }
  }
}

void ExpectSame(const std::vector<rt::InputEvent>& got, const std::vector<rt::InputEvent>& whole,
                const char* what) {
  if (got == whole) return;
  Print("all at once", whole);
  Print("in pieces", got);
  Fail(what);
}

// Feeds the bytes in pieces that end where `cut_after` says, with pauses and early Expires.
std::vector<rt::InputEvent> FeedInPieces(std::string_view bytes, rt::DecoderOptions options,
                                         Plan& plan, bool every_byte) {
  Feeding feeding(options);
  std::int64_t now = kStart;
  std::size_t start = 0;
  for (std::size_t end = 1; end <= bytes.size(); ++end) {
    if (end < bytes.size() && !every_byte && !plan.OneIn(4)) continue;
    if (plan.OneIn(16)) feeding.Feed({}, now);  // a read that brought nothing
    feeding.Feed(bytes.substr(start, end - start), now);
    start = end;
    if (options.esc_delay_ms > 0 && plan.OneIn(4))
      feeding.ExpireEarly(now + plan.Pause(options.esc_delay_ms));
    now += plan.Pause(options.esc_delay_ms);
  }
  return feeding.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const rt::DecoderOptions options{.esc_delay_ms = data[1], .utf8 = (data[0] & 1) == 0};
  const std::uint32_t seed = data[2] | (data[3] << 8);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

  Feeding whole(options);
  whole.Feed(bytes, kStart);
  const std::vector<rt::InputEvent> expected = whole.Finish();
  CheckTerminalBytes(expected, options);

  Plan plan(seed);
  ExpectSame(FeedInPieces(bytes, options, plan, true), expected,
             "one byte at a time gives other events than all at once");
  ExpectSame(FeedInPieces(bytes, options, plan, false), expected,
             "chunks give other events than all at once");
  return 0;
}
