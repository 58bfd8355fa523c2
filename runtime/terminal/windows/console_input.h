#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "runtime/terminal/input_event.h"

// The Windows console's input records, as far as the editor reads them, in a form that builds on
// every platform, so that their translation into input events is tested everywhere. The values
// of the flags are the console's own; the Windows driver copies its INPUT_RECORDs into these.
namespace rt::console {

// Which modifier keys are down (dwControlKeyState).
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
// Beside them a real console tells the lock keys and whether the key is one of the enhanced
// keyboard's (the arrows, the editing block, the right Ctrl and Alt); they change no key.
inline constexpr std::uint32_t kNumLockOn = 0x0020;
inline constexpr std::uint32_t kScrollLockOn = 0x0040;
inline constexpr std::uint32_t kCapsLockOn = 0x0080;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

// Which mouse buttons are down (dwButtonState); on a wheel record its high word is the signed
// distance, away from the user positive.
inline constexpr std::uint32_t kLeftButton = 0x0001;
inline constexpr std::uint32_t kRightButton = 0x0002;
inline constexpr std::uint32_t kMiddleButton = 0x0004;

// What a mouse record tells (dwEventFlags); none of them: a button went down or up.
inline constexpr std::uint32_t kMouseMoved = 0x0001;
inline constexpr std::uint32_t kDoubleClick = 0x0002;
inline constexpr std::uint32_t kMouseWheeled = 0x0004;
inline constexpr std::uint32_t kMouseHWheeled = 0x0008;

struct KeyRecord {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t unicode_char = 0;  // one UTF-16 unit of the character typed, or 0
  std::uint32_t control_keys = 0;
};

struct MouseRecord {
  int column = 0;  // in the window, from 0
  int row = 0;
  std::uint32_t buttons = 0;
  std::uint32_t control_keys = 0;
  std::uint32_t flags = 0;
};

// The console's buffer changed size; the window's size is asked of the console.
struct ResizeRecord {};

using Record = std::variant<KeyRecord, MouseRecord, ResizeRecord>;

struct Translated {
  std::vector<InputEvent> events;
  bool resized = false;
};

// Turns console input records into the runtime's events. It keeps what one record alone does not
// tell: which mouse buttons were down, the first half of a character outside the BMP, and whether
// the last key pressed with Alt was a keypad digit, making a character of its code.
class InputTranslator {
 public:
  // The events of one record, stamped with time_ms (monotonic milliseconds).
  Translated Translate(const Record& record, std::int64_t time_ms);

 private:
  void TranslateKey(const KeyRecord& key, std::vector<InputEvent>& events);
  void TranslateMouse(const MouseRecord& mouse, std::int64_t time_ms,
                      std::vector<InputEvent>& events);

  std::uint32_t buttons_ = 0;
  char16_t high_surrogate_ = 0;
  bool keypad_digits_ = false;
};

}  // namespace rt::console
