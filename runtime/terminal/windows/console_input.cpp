#include "runtime/terminal/windows/console_input.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace rt::console {
namespace {

// The keys the runtime knows by name, by their virtual-key codes.
constexpr std::array<std::pair<std::uint16_t, Key>, 26> kNamedKeys = {{
    {0x08, Key::Backspace}, {0x09, Key::Tab},      {0x0d, Key::Enter}, {0x1b, Key::Esc},
    {0x21, Key::PageUp},    {0x22, Key::PageDown}, {0x23, Key::End},   {0x24, Key::Home},
    {0x25, Key::Left},      {0x26, Key::Up},       {0x27, Key::Right}, {0x28, Key::Down},
    {0x2d, Key::Insert},    {0x2e, Key::Delete},   {0x70, Key::F1},    {0x71, Key::F2},
    {0x72, Key::F3},        {0x73, Key::F4},       {0x74, Key::F5},    {0x75, Key::F6},
    {0x76, Key::F7},        {0x77, Key::F8},       {0x78, Key::F9},    {0x79, Key::F10},
    {0x7a, Key::F11},       {0x7b, Key::F12},
}};

constexpr std::uint16_t kVkSpace = 0x20;
constexpr std::uint16_t kVkAlt = 0x12;  // VK_MENU

// The modifier and lock keys, whose presses leave a character being made of keypad digits as it
// is: Shift, Ctrl, Alt, CapsLock, NumLock, ScrollLock.
constexpr std::array<std::uint16_t, 6> kModifierKeys = {0x10, 0x11, 0x12, 0x14, 0x90, 0x91};

// The keypad's digits: with NumLock on, by their own codes; with it off, as the cursor keys they
// then are (5 as Clear), told from the cursor block's by the lack of the enhanced-key flag.
constexpr std::uint16_t kVkNumpad0 = 0x60;
constexpr std::uint16_t kVkNumpad9 = 0x69;
constexpr std::array<std::uint16_t, 10> kKeypadCursorKeys = {0x2d, 0x23, 0x28, 0x22, 0x25,
                                                             0x0c, 0x27, 0x24, 0x26, 0x21};

// The mouse buttons in the runtime's numbering: 0 left, 1 middle, 2 right.
constexpr std::array<std::uint32_t, 3> kButtons = {kLeftButton, kMiddleButton, kRightButton};

// Gives nothing for keys that type characters, which leaves them to the later branches of
// TranslateKey.
std::optional<Key> NamedKey(std::uint16_t virtual_key) {
  for (const auto& [code, key] : kNamedKeys)
    if (code == virtual_key) return key;
  return std::nullopt;
}

bool IsKeypadDigit(const KeyRecord& record) {
  if (record.virtual_key >= kVkNumpad0 && record.virtual_key <= kVkNumpad9) return true;
  return (record.control_keys & kEnhancedKey) == 0 &&
         std::find(kKeypadCursorKeys.begin(), kKeypadCursorKeys.end(), record.virtual_key) !=
             kKeypadCursorKeys.end();
}

bool IsModifierKey(std::uint16_t virtual_key) {
  return std::find(kModifierKeys.begin(), kModifierKeys.end(), virtual_key) != kModifierKeys.end();
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

}  // namespace

Translated InputTranslator::Translate(const Record& record, std::int64_t time_ms) {
  Translated out;
  if (const auto* key = std::get_if<KeyRecord>(&record)) {
    TranslateKey(*key, out.events);
  } else if (const auto* mouse = std::get_if<MouseRecord>(&record)) {
    TranslateMouse(*mouse, time_ms, out.events);
  } else {
    // A ResizeRecord is the one kind left; it holds no size, so only the flag is set.
    out.resized = true;
  }
  return out;
}

void InputTranslator::TranslateKey(const KeyRecord& record, std::vector<InputEvent>& events) {
  const bool alt = (record.control_keys & (kLeftAltPressed | kRightAltPressed)) != 0;
  const bool ctrl = (record.control_keys & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  const bool shift = (record.control_keys & kShiftPressed) != 0;
  const char16_t unit = record.unicode_char;

  std::optional<KeyEvent> key;
  if (record.key_down && !IsModifierKey(record.virtual_key))
    keypad_digits_ = alt && !ctrl && IsKeypadDigit(record);
  if (!record.key_down) {
    // A character typed as Alt and digits on the keypad comes with the release of Alt. Only then:
    // Wine's console puts the last key's character on that release after any key, an access
    // key's letter among them.
    if (record.virtual_key == kVkAlt) {
      if (keypad_digits_ && unit >= 0x20) key = KeyEvent{.ch = unit};
      keypad_digits_ = false;
    }
  } else if (const auto named = NamedKey(record.virtual_key)) {
    key = KeyEvent{.key = *named, .shift = shift, .alt = alt, .ctrl = ctrl};
  } else if (ctrl && alt && unit >= 0x20) {
    // AltGr is Ctrl and Alt to the console: the character it made is typed as it is.
    key = KeyEvent{.ch = unit};
  } else if (ctrl && record.virtual_key >= 'A' && record.virtual_key <= 'Z') {
    key = KeyEvent{.ch = char32_t(record.virtual_key - 'A' + 'a'), .alt = alt, .ctrl = true};
  } else if (ctrl && record.virtual_key == kVkSpace) {
    key = KeyEvent{.ch = ' ', .alt = alt, .ctrl = true};
  } else if (ctrl && unit >= 0x1c && unit <= 0x1f) {
    key = KeyEvent{.ch = char32_t(u"\\]^_"[unit - 0x1c]), .alt = alt, .ctrl = true};
  } else if (unit >= 0x20) {
    key = KeyEvent{.ch = unit, .alt = alt};
  }
  if (!key) return;

  if (key->key == Key::Char) {
    if (IsHighSurrogate(unit)) {
      high_surrogate_ = unit;
      return;
    }
    if (IsLowSurrogate(unit)) {
      if (high_surrogate_ == 0) return;  // half a character: nothing to type
      key->ch = 0x10000 + ((char32_t(high_surrogate_) - 0xd800) << 10) + (unit - 0xdc00);
    }
  }
  high_surrogate_ = 0;
  const int repeats = record.key_down ? std::max<int>(record.repeat_count, 1) : 1;
  for (int i = 0; i < repeats; ++i) events.emplace_back(*key);
}

void InputTranslator::TranslateMouse(const MouseRecord& record, std::int64_t time_ms,
                                     std::vector<InputEvent>& events) {
  MouseEvent base{.column = record.column,
                  .row = record.row,
                  .time_ms = time_ms,
                  .shift = (record.control_keys & kShiftPressed) != 0,
                  .alt = (record.control_keys & (kLeftAltPressed | kRightAltPressed)) != 0,
                  .ctrl = (record.control_keys & (kLeftCtrlPressed | kRightCtrlPressed)) != 0};
  if (record.flags & kMouseWheeled) {
    // The cast restores the sign of the high word: 0xff88 is -120, a turn down. One record makes
    // one event, however far the wheel turned.
    const auto distance = static_cast<std::int16_t>(record.buttons >> 16);
    if (distance == 0) return;
    base.action = distance > 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
    events.push_back(base);
    // Wheel records return before buttons_ is updated, so the next record is still compared with
    // the last known buttons.
    return;
  }
  if (record.flags & kMouseHWheeled) return;

  // A press or release is told by the buttons that changed; the console's own double clicks are
  // presses like any other, since the runtime composes double clicks from the presses' times.
  const std::uint32_t now = record.buttons & (kLeftButton | kMiddleButton | kRightButton);
  for (int button = 0; button < static_cast<int>(kButtons.size()); ++button) {
    const std::uint32_t bit = kButtons[button];
    // Only changed buttons make events: going from 0x1 to 0x3 leaves the left one alone and
    // presses the right, button 2. Several changes in one record come out in the order left,
    // middle, right.
    if ((now & bit) == (buttons_ & bit)) continue;
    MouseEvent event = base;
    event.action = (now & bit) ? MouseAction::Press : MouseAction::Release;
    event.button = button;
    events.push_back(event);
  }
  // A move counts as a drag only while the same buttons stay down; a record that also changes a
  // button tells just the press or release, and a move with none held tells nothing.
  if ((record.flags & kMouseMoved) && now == buttons_ && now != 0) {
    MouseEvent event = base;
    event.action = MouseAction::Drag;
    for (int button = 0; button < static_cast<int>(kButtons.size()); ++button) {
      // With several buttons held, the first in kButtons names the drag, so left wins over right.
      if (now & kButtons[button]) {
        event.button = button;
        break;
      }
    }
    events.push_back(event);
  }
  // Stored last, as both the change loop and the drag test need the former state.
  buttons_ = now;
}

}  // namespace rt::console
