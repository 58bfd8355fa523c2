/*
 * Turns the bytes a terminal sends into key events, mouse events and terminal reports. Feed
 * appends to held_, and Decode takes complete sequences off its front; an incomplete one waits
 * there for the next Feed, or for Expire once its deadline has passed. DecodeOne and the functions
 * under it return how many bytes they used, where 0 asks for more. Key and mouse events pass
 * through Emit, which filters them while in_paste_ is set, and queue up for Next; reports go
 * straight to the queue behind NextReport.
 */
#include "runtime/terminal/vt/input_decoder.h"

#include <array>
#include <charconv>
#include <vector>

#include "runtime/base/utf8.h"

namespace rt {
namespace {

constexpr char kEsc = 0x1b;

// The number before the final ~ and its key: CSI 5 ~ is PageUp. Several codes may name one key, as
// 1 and 7 do for Home.
struct TildeKey {
  int code;
  Key key;
};

// CSI n ~ keys (with the rxvt variants of Home and End).
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {1, Key::Home},     {2, Key::Insert}, {3, Key::Delete}, {4, Key::End},  {5, Key::PageUp},
    {6, Key::PageDown}, {7, Key::Home},   {8, Key::End},    {11, Key::F1},  {12, Key::F2},
    {13, Key::F3},      {14, Key::F4},    {15, Key::F5},    {17, Key::F6},  {18, Key::F7},
    {19, Key::F8},      {20, Key::F9},    {21, Key::F10},   {23, Key::F11}, {24, Key::F12},
}};

constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;
// Input after a pause this long ends a paste whose end never came.
constexpr std::int64_t kStalePasteMs = 2000;

// CsiEvent and DecodeSs3 search the same table of these, so a new entry works in both unless one
// rules it out, as CsiEvent does with 'M'.
struct LetterKey {
  char final;
  Key key;
};

// CSI and SS3 keys named by their final letter.
constexpr std::array<LetterKey, 11> kLetterKeys = {{
    {'A', Key::Up},
    {'B', Key::Down},
    {'C', Key::Right},
    {'D', Key::Left},
    {'H', Key::Home},
    {'F', Key::End},
    {'P', Key::F1},
    {'Q', Key::F2},
    {'R', Key::F3},
    {'S', Key::F4},
    {'M', Key::Enter},  // SS3 only: keypad Enter
}};

// SS3 j..y: the keypad's * + , - . / and digits in application mode.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxy";
// Paired with kKeypadFinals by position, so the two must stay equally long: 'p' and '0' are both
// at index 6.
constexpr std::string_view kKeypadChars = "*+,-./0123456789";

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
void ApplyModifiers(int parameter, bool& shift, bool& alt, bool& ctrl) {
  // An absent parameter (0) and 1 both mean no modifier. 6 gives bits 5, which is shift and ctrl;
  // meta counts as alt.
  if (parameter < 2) return;
  const int bits = parameter - 1;
  shift = bits & 1;
  alt = (bits & 2) || (bits & 8);
  ctrl = bits & 4;
}

// Numbers separated by ';'; empty ones are 0. Nothing when another byte is among them.
std::optional<std::vector<int>> Numbers(std::string_view text) {
  // Never returned empty, so callers may read the first number unchecked: no text gives {0}, and
  // ";5" gives {0, 5}. A number too large for an int yields nothing.
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    int value = 0;
    if (end > start) {
      auto [last, error] = std::from_chars(text.data() + start, text.data() + end, value);
      if (error != std::errc() || last != text.data() + end) return std::nullopt;
    }
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

// The key of a control byte, as a terminal sends it.
KeyEvent ControlKey(unsigned char byte) {
  switch (byte) {
    case 0x00:
      return {.key = Key::Char, .ch = ' ', .ctrl = true};
    case 0x08:
    case 0x7f:
      return {.key = Key::Backspace};
    case 0x09:
      return {.key = Key::Tab};
    case 0x0a:
    case 0x0d:
      return {.key = Key::Enter};
    default:
      break;
  }
  // 0x01 is Ctrl+A and 0x1a Ctrl+Z. Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M cannot be told from
  // Backspace, Tab and Enter, whose bytes they share.
  if (byte <= 0x1a) return {.key = Key::Char, .ch = char32_t('a' + byte - 1), .ctrl = true};
  // 0x1c to 0x1f pick one of the four characters. 0x1b would index before the first, but DecodeOne
  // and DecodeEscape take out ESC before it can come here.
  return {.key = Key::Char, .ch = char32_t("\\]^_"[byte - 0x1c]), .ctrl = true};
}

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

InputDecoder::InputDecoder(DecoderOptions options) : options_(options) {}

void InputDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  if (bytes.empty()) return;
  // A terminal sends a whole paste at once; a paste whose end never came must not hold back the
  // keys typed after it.
  if (in_paste_ && now_ms - now_ms_ > kStalePasteMs) in_paste_ = false;
  // The paste test above needs the time of the earlier input, so it has to come before this
  // update.
  now_ms_ = now_ms;
  held_ += bytes;
  // New bytes restart the delay for all that is held, so a sequence arriving in pieces is not cut
  // short while pieces keep coming.
  held_since_ms_ = now_ms;
  Decode(false);
}

std::optional<std::int64_t> InputDecoder::Deadline() const {
  if (held_.empty()) return std::nullopt;
  // Bytes held since 1000 with a delay of 25 ms are due at 1025.
  return held_since_ms_ + options_.esc_delay_ms;
}

void InputDecoder::Expire(std::int64_t now_ms) {
  if (held_.empty() || now_ms < held_since_ms_ + options_.esc_delay_ms) return;
  now_ms_ = now_ms;
  Decode(true);
}

std::optional<InputEvent> InputDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

std::optional<TerminalReport> InputDecoder::NextReport() {
  if (reports_.empty()) return std::nullopt;
  const TerminalReport report = reports_.front();
  reports_.pop_front();
  return report;
}

// Within a paste only plain characters pass, marked as pasted; Enter, Tab and keys with ctrl or
// alt are dropped.
void InputDecoder::Emit(KeyEvent key) {
  if (!in_paste_) {
    events_.push_back(key);
  } else if (key.key == Key::Char && !key.ctrl && !key.alt) {
    key.pasted = true;
    events_.push_back(key);
  }
}

void InputDecoder::Emit(MouseEvent mouse) {
  if (!in_paste_) events_.push_back(mouse);
}

void InputDecoder::Decode(bool expired) {
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(at);
    // The rest of an overlong sequence: parameter bytes are used up, a final byte is used up and
    // ends the skipping, and another byte ends it unused, to be decoded on the next turn.
    if (skipping_sequence_) {
      const auto byte = static_cast<unsigned char>(rest[0]);
      if (byte < 0x20 || byte > 0x3f) skipping_sequence_ = false;
      if (byte >= 0x20 && byte <= 0x7e) ++at;
      continue;
    }
    const std::size_t used = DecodeOne(rest, expired);
    if (used == 0) break;
    at += used;
  }
  // rest is a view into held_, so the used bytes are erased only after the loop.
  held_.erase(0, at);
}

std::size_t InputDecoder::DecodeOne(std::string_view bytes, bool expired) {
  if (bytes[0] == kEsc) return DecodeEscape(bytes, expired);
  return DecodePlain(bytes, expired, false);
}

std::size_t InputDecoder::DecodeEscape(std::string_view bytes, bool expired) {
  if (bytes.size() == 1) {
    // ESC alone may be the key or the start of a sequence; only the passing of the delay settles
    // it.
    if (!expired) return 0;
    Emit(KeyEvent{.key = Key::Esc});
    return 1;
  }
  switch (bytes[1]) {
    case '[':
      return DecodeCsi(bytes, expired);
    case 'O':
      return DecodeSs3(bytes, expired);
    case kEsc:
      // A second ESC starts something new; the first was the key.
      Emit(KeyEvent{.key = Key::Esc});
      return 1;
    default: {
      const std::size_t used = DecodePlain(bytes.substr(1), expired, true);
      // One more for the ESC: Alt+F as ESC f uses 2 bytes. A 0 has to stay 0, or the ESC would be
      // lost while the rest of a UTF-8 character is still to come.
      return used == 0 ? 0 : used + 1;
    }
  }
}

std::size_t InputDecoder::DecodeCsi(std::string_view bytes, bool expired) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte <= 0x3f) {
      // Keeps a sequence without an end from growing in held_: what came so far is dropped, and
      // Decode skips the remainder, even over later calls of Feed.
      if (i + 1 >= kMaxSequence) {
        skipping_sequence_ = true;
        return i + 1;
      }
      continue;
    }
    if (byte < 0x40 || byte > 0x7e) return i;  // broken by a byte that is no part of it
    const std::string_view parameters = bytes.substr(2, i - 2);
    if (byte == 'M' && parameters.empty()) {
      // The legacy mouse report: three raw bytes of button, column and row follow.
      if (bytes.size() < i + 4) return expired ? bytes.size() : 0;
      // The three bytes are raised by 32 and positions count from 1, so 32, 33, 33 is button 0 at
      // column 0, row 0.
      const int code = static_cast<unsigned char>(bytes[i + 1]) - 32;
      const int column = static_cast<unsigned char>(bytes[i + 2]) - 33;
      const int row = static_cast<unsigned char>(bytes[i + 3]) - 33;
      // It tells a release by button 3, without saying which button it was.
      Mouse(code, column, row, (code & 3) == 3 && !(code & 64));
      return i + 4;
    }
    CsiEvent(parameters, static_cast<char>(byte));
    return i + 1;
  }
  if (!expired) return 0;
  // ESC [ followed by silence was Alt+[; a longer unfinished sequence is dropped whole.
  if (bytes.size() == 2) Emit(KeyEvent{.key = Key::Char, .ch = '[', .alt = true});
  return bytes.size();
}

std::size_t InputDecoder::DecodeSs3(std::string_view bytes, bool expired) {
  // SS3, modifier digits that some terminals put in, then the final letter.
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 4) ++i;
  if (i >= bytes.size()) {
    if (!expired) return 0;
    if (bytes.size() == 2) Emit(KeyEvent{.key = Key::Char, .ch = 'O', .alt = true});
    return bytes.size();
  }
  const char final = bytes[i];
  KeyEvent key;
  int modifiers = 0;
  // ESC O 5 P has modifiers 5, so bits 4: Ctrl+F1. At most two digits are taken, which cannot
  // overflow.
  if (i > 2) std::from_chars(bytes.data() + 2, bytes.data() + i, modifiers);
  ApplyModifiers(modifiers, key.shift, key.alt, key.ctrl);
  if (const auto pad = kKeypadFinals.find(final); pad != std::string_view::npos) {
    key.ch = static_cast<unsigned char>(kKeypadChars[pad]);
    Emit(key);
    return i + 1;
  }
  for (const LetterKey& letter : kLetterKeys) {
    if (letter.final == final) {
      key.key = letter.key;
      Emit(key);
      return i + 1;
    }
  }
  // A byte that cannot end a sequence, such as ESC, is left in place to be decoded anew.
  const auto byte = static_cast<unsigned char>(final);
  return byte >= 0x40 && byte <= 0x7e ? i + 1 : i;  // unknown: dropped
}

std::size_t InputDecoder::DecodePlain(std::string_view bytes, bool expired, bool alt) {
  // alt tells that an ESC came before; the count returned leaves it out, and DecodeEscape adds it.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (IsControl(lead)) {
    KeyEvent key = ControlKey(lead);
    key.alt = alt;
    Emit(key);
    return 1;
  }
  if (lead < 0x80) {
    Emit(KeyEvent{.key = Key::Char, .ch = lead, .alt = alt});
    return 1;
  }
  if (!options_.utf8) {
    // Without UTF-8 the byte is taken as its own code point, so 0xe9 is U+00E9.
    if (lead >= 0xa0) Emit(KeyEvent{.key = Key::Char, .ch = lead, .alt = alt});
    return 1;  // C1 controls are dropped
  }
  const Utf8Step step = DecodeUtf8(bytes);
  switch (step.status) {
    case Utf8Step::Status::Incomplete:
      return expired ? step.length : 0;
    case Utf8Step::Status::Broken:
      return step.length;  // what came so far is dropped; the breaking byte starts anew
    case Utf8Step::Status::Complete:
      break;
  }
  // U+0080 to U+009F are control characters: used up, but no event.
  if (step.code_point >= 0xa0) Emit(KeyEvent{.key = Key::Char, .ch = step.code_point, .alt = alt});
  return step.length;
}

// CSI > 83 ; 40900 ; 0 c becomes VersionReport{83, 40900}, and CSI ? 1036 ; 1 $ y becomes
// ModeReport{1036, 1}. After false CsiEvent goes on, where Numbers refuses a leading > or ? and
// the sequence is dropped.
bool InputDecoder::TakeReport(std::string_view parameters, char final) {
  if (final == 'c' && parameters.size() >= 2 && parameters.front() == '>') {
    const auto numbers = Numbers(parameters.substr(1));
    if (!numbers || numbers->size() < 2) return false;
    reports_.push_back(VersionReport{(*numbers)[0], (*numbers)[1]});
    return true;
  }
  if (final != 'y' || parameters.size() < 2 || parameters.front() != '?' ||
      parameters.back() != '$')
    return false;
  const auto numbers = Numbers(parameters.substr(1, parameters.size() - 2));
  if (!numbers || numbers->size() != 2) return false;
  reports_.push_back(ModeReport{(*numbers)[0], (*numbers)[1]});
  return true;
}

void InputDecoder::CsiEvent(std::string_view parameters, char final) {
  if (TakeReport(parameters, final)) return;
  if (!parameters.empty() && parameters[0] == '<') {
    SgrMouse(parameters, final);
    return;
  }
  const auto numbers = Numbers(parameters);
  if (!numbers) return;  // private or unknown parameters: dropped
  const int first = (*numbers)[0];
  KeyEvent key;
  // In CSI 1 ; 5 C the second number is the modifier parameter: Ctrl+Right.
  if (numbers->size() > 1) ApplyModifiers((*numbers)[1], key.shift, key.alt, key.ctrl);
  if (final == '~') {
    if (first == kPasteStart || first == kPasteEnd) {
      // Set directly and not through Emit, so that the end marker is heeded within a paste.
      in_paste_ = first == kPasteStart;
      return;
    }
    for (const TildeKey& tilde : kTildeKeys) {
      if (tilde.code == first) {
        key.key = tilde.key;
        Emit(key);
        return;
      }
    }
    return;
  }
  if (final == 'Z') {
    key.key = Key::Tab;
    key.shift = true;
    Emit(key);
    return;
  }
  // Letter keys carry no number or 1. CSI 24 ; 80 R, a cursor position report, would otherwise be
  // taken for F3.
  if (first > 1 || final == 'M') return;  // reports and other sequences we never asked for
  for (const LetterKey& letter : kLetterKeys) {
    if (letter.final == final) {
      key.key = letter.key;
      Emit(key);
      return;
    }
  }
}

void InputDecoder::SgrMouse(std::string_view parameters, char final) {
  const auto numbers = Numbers(parameters.substr(1));
  if (!numbers || numbers->size() != 3 || (final != 'M' && final != 'm')) return;
  // CSI < 0 ; 10 ; 5 M is a press of button 0 at column 9, row 4; with a final m it is the
  // release.
  Mouse((*numbers)[0], (*numbers)[1] - 1, (*numbers)[2] - 1, final == 'm');
}

// The low two bits of code are the button; then come shift 4, alt 8, ctrl 16, motion 32 and wheel
// 64. So 65 is WheelDown and 34 a drag with button 2. Negative values, as from a raw byte below
// its offset, are dropped.
void InputDecoder::Mouse(int code, int column, int row, bool release) {
  if (code < 0 || column < 0 || row < 0) return;
  MouseEvent mouse{.button = code & 3,
                   .column = column,
                   .row = row,
                   .time_ms = now_ms_,
                   .shift = (code & 4) != 0,
                   .alt = (code & 8) != 0,
                   .ctrl = (code & 16) != 0};
  if (code & 64) {
    if (release || (code & 3) > 1) return;  // horizontal wheel: not used
    mouse.action = (code & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
    mouse.button = 0;
  } else if (code & 32) {
    if ((code & 3) == 3) return;  // motion with no button held
    mouse.action = MouseAction::Drag;
  } else if (release) {
    mouse.action = MouseAction::Release;
    // A release that does not name its button is reported as button 0.
    if (mouse.button == 3) mouse.button = 0;
  } else {
    if (mouse.button == 3) return;
    mouse.action = MouseAction::Press;
  }
  Emit(mouse);
}

}  // namespace rt
