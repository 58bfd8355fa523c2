/*
 * Feeds hand-made console records to console::InputTranslator and compares the events that come
 * out, then checks how text and screen cells are turned into what the console takes. The
 * translator remembers earlier records, such as the buttons held, half a character or keypad
 * digits under Alt, so a case is a sequence whose order matters, and TranslateAll gives it a new
 * translator. The ConsoleText tests need no such state: they convert UTF-8 to UTF-16 and a Screen
 * to rows of cells.
 */
#include "runtime/terminal/windows/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/cp437.h"
#include "runtime/terminal/windows/console_text.h"
#include "tests/support/event_printing.h"

namespace rt {
namespace {

using console::KeyRecord;
using console::MouseRecord;
using Events = std::vector<InputEvent>;

constexpr std::uint32_t kShift = console::kShiftPressed;
constexpr std::uint32_t kLeftCtrl = console::kLeftCtrlPressed;
constexpr std::uint32_t kLeftAlt = console::kLeftAltPressed;
// Windows reports AltGr as the right Alt together with the left Ctrl, so both bits are set. The
// pair must count as neither modifier: Q with the unit '@' is expected as a plain '@'.
constexpr std::uint32_t kAltGr = console::kRightAltPressed | console::kLeftCtrlPressed;

// Leaves key_down and repeat_count to the record's own defaults, and the cases rely on those
// meaning one press.
KeyRecord Down(std::uint16_t virtual_key, char16_t unit, std::uint32_t control_keys = 0) {
  return {.virtual_key = virtual_key, .unicode_char = unit, .control_keys = control_keys};
}

// The flags are ordered shift, alt, ctrl, so Alt+F6 is K(Key::F6, false, true).
KeyEvent K(Key key, bool shift = false, bool alt = false, bool ctrl = false) {
  return {.key = key, .shift = shift, .alt = alt, .ctrl = ctrl};
}
// Takes no shift, because a shifted letter is expected as its capital and nothing more. Without it
// the flags move up by one place: Ch('c', false, true) is Ctrl+C.
KeyEvent Ch(char32_t ch, bool alt = false, bool ctrl = false) {
  return {.key = Key::Char, .ch = ch, .alt = alt, .ctrl = ctrl};
}

// One translator sees the whole sequence, so state carries from record to record but not from case
// to case. The clock starts at 1000 and moves on by 10 for each record, even one that gives no
// event, so the third record is at 1020. The resized flag is not collected here.
Events TranslateAll(const std::vector<console::Record>& records) {
  console::InputTranslator translator;
  Events events;
  std::int64_t time = 1000;
  for (const auto& record : records) {
    const auto out = translator.Translate(record, time);
    events.insert(events.end(), out.events.begin(), out.events.end());
    time += 10;
  }
  return events;
}

TEST(ConsoleInput, TranslatesKeysAsTheTerminalDecoderWould) {
  struct Case {
    const char* what;
    std::vector<console::Record> records;
    Events events;
  };
  // With Ctrl held the unit is a control character, and the event must hold the plain key: 0x1d is
  // ']' (0x5d) less 0x40. For Alt with keypad digits the character comes from the unit on Alt's
  // release, and the digits themselves give nothing. A character beyond 16 bits arrives as two
  // records: 0xd83d and 0xde80 make 0x10000 + 0x3d * 0x400 + 0x280 = 0x1f680. A half without its
  // partner must be forgotten, or it would spoil the key after it.
  const Case cases[] = {
      {"a letter", {Down('A', u'a')}, {Ch('a')}},
      {"a shifted letter is its capital", {Down('A', u'A', kShift)}, {Ch('A')}},
      {"a character beyond ASCII", {Down(0xde, u'\u00e4')}, {Ch(U'\u00e4')}},
      {"Enter, Esc, Tab, Backspace by their codes",
       {Down(0x0d, u'\r'), Down(0x1b, 0x1b), Down(0x09, u'\t'), Down(0x08, 0x08)},
       {K(Key::Enter), K(Key::Esc), K(Key::Tab), K(Key::Backspace)}},
      {"Shift+Tab", {Down(0x09, u'\t', kShift)}, {K(Key::Tab, true)}},
      {"arrows and the editing block",
       {Down(0x25, 0), Down(0x26, 0), Down(0x27, 0), Down(0x28, 0), Down(0x24, 0), Down(0x23, 0),
        Down(0x21, 0), Down(0x22, 0), Down(0x2d, 0), Down(0x2e, 0)},
       {K(Key::Left), K(Key::Up), K(Key::Right), K(Key::Down), K(Key::Home), K(Key::End),
        K(Key::PageUp), K(Key::PageDown), K(Key::Insert), K(Key::Delete)}},
      {"Shift+Right selects", {Down(0x27, 0, kShift)}, {K(Key::Right, true)}},
      {"function keys",
       {Down(0x70, 0), Down(0x75, 0), Down(0x79, 0), Down(0x7b, 0)},
       {K(Key::F1), K(Key::F6), K(Key::F10), K(Key::F12)}},
      {"Ctrl+C comes as a key, not as a signal",
       {Down('C', 0x03, kLeftCtrl)},
       {Ch('c', false, true)}},
      {"Ctrl+L and Ctrl+Z",
       {Down('L', 0x0c, kLeftCtrl), Down('Z', 0x1a, kLeftCtrl)},
       {Ch('l', false, true), Ch('z', false, true)}},
      {"Ctrl+Space", {Down(0x20, u' ', kLeftCtrl)}, {Ch(' ', false, true)}},
      {"Ctrl+] by its control character", {Down(0xdd, 0x1d, kLeftCtrl)}, {Ch(']', false, true)}},
      {"Alt+F and Alt+Space",
       {Down('F', u'f', kLeftAlt), Down(0x20, u' ', kLeftAlt)},
       {Ch('f', true), Ch(' ', true)}},
      {"Alt+F6", {Down(0x75, 0, kLeftAlt)}, {K(Key::F6, false, true)}},
      {"AltGr types its character", {Down('Q', u'@', kAltGr)}, {Ch('@')}},
      {"a held key repeats",
       {KeyRecord{.repeat_count = 3, .virtual_key = 'X', .unicode_char = u'x'}},
       {Ch('x'), Ch('x'), Ch('x')}},
      {"releases and lone modifiers give nothing",
       {KeyRecord{.key_down = false, .virtual_key = 'A', .unicode_char = u'a'},
        Down(0x10, 0, kShift), Down(0x11, 0, kLeftCtrl), Down(0x12, 0, kLeftAlt), Down(0x14, 0)},
       {}},
      {"Alt and keypad digits type on the release of Alt",
       {Down(0x12, 0, kLeftAlt), Down(0x62, 0, kLeftAlt), Down(0x63, 0, kLeftAlt),
        KeyRecord{.key_down = false, .virtual_key = 0x12, .unicode_char = u'\u00bd'}},
       {Ch(U'\u00bd')}},
      {"a character outside the BMP in two halves",
       {Down(0, 0xd83d), Down(0, 0xde80)},
       {Ch(U'\U0001F680')}},
      {"a lone low half is dropped, the next key counts",
       {Down(0, 0xde80), Down('A', u'a')},
       {Ch('a')}},
      {"a high half followed by a key is dropped", {Down(0, 0xd83d), Down('A', u'a')}, {Ch('a')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslateAll(c.records), c.events);
  }
}

// A real console sets the lock keys and the enhanced-key flag beside the modifiers, and may give
// a key a repeat count of 0; neither changes the key typed.
TEST(ConsoleInput, TranslatesKeysAsARealConsoleSendsThem) {
  constexpr std::uint32_t kNumLock = console::kNumLockOn;
  // The locks share one word with Shift, Ctrl and Alt, so modifiers have to be tested bit by bit;
  // comparing the whole word would lose Shift+Tab as soon as NumLock is on.
  constexpr std::uint32_t kLocks = kNumLock | console::kCapsLockOn | console::kScrollLockOn;
  constexpr std::uint32_t kEnhanced = console::kEnhancedKey;
  struct Case {
    const char* what;
    std::vector<console::Record> records;
    Events events;
  };
  // Ctrl+Alt+F6 uses the left Alt, so unlike AltGr it keeps both modifiers. The capital with
  // CapsLock shows that the letter is taken from the unit and not worked out from Shift.
  const Case cases[] = {
      {"Shift+Tab with NumLock on", {Down(0x09, u'\t', kShift | kNumLock)}, {K(Key::Tab, true)}},
      {"Shift+Right, an enhanced key, with every lock on",
       {Down(0x27, 0, kShift | kEnhanced | kLocks)},
       {K(Key::Right, true)}},
      {"Shift+Home and Shift+End of the editing block",
       {Down(0x24, 0, kShift | kEnhanced | kNumLock), Down(0x23, 0, kShift | kEnhanced)},
       {K(Key::Home, true), K(Key::End, true)}},
      {"the right Ctrl, an enhanced key, with C and CapsLock on",
       {Down('C', 0x03, console::kRightCtrlPressed | kEnhanced | console::kCapsLockOn)},
       {Ch('c', false, true)}},
      {"Alt+F with NumLock on", {Down('F', u'f', kLeftAlt | kNumLock)}, {Ch('f', true)}},
      {"Ctrl+Alt+F6 with NumLock on",
       {Down(0x75, 0, kLeftAlt | kLeftCtrl | kNumLock)},
       {K(Key::F6, false, true, true)}},
      {"a capital with CapsLock on and no Shift",
       {Down('A', u'A', console::kCapsLockOn)},
       {Ch('A')}},
      {"a key down with a repeat count of 0 types once",
       {KeyRecord{
           .repeat_count = 0, .virtual_key = 'X', .unicode_char = u'x', .control_keys = kNumLock}},
       {Ch('x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslateAll(c.records), c.events);
  }
}

// The counterpart of Down. The control keys are those still held after the release, so Alt's own
// release carries no Alt bit, while W let go under Alt still does.
KeyRecord Up(std::uint16_t virtual_key, char16_t unit, std::uint32_t control_keys = 0) {
  return {.key_down = false,
          .virtual_key = virtual_key,
          .unicode_char = unit,
          .control_keys = control_keys};
}

// An access key opens a form, whose text box has the focus: no record of the key's own may type
// there. The records as each console sends them for Alt+W, Alt held first and let go either
// first or last; Wine's console window (8 and 10 alike) puts the letter on the release of Alt when
// Alt is let go first, as a real console does only for a character made of keypad digits.
TEST(ConsoleInput, AnAccessKeyTypesNothingOnItsReleases) {
  constexpr std::uint32_t kNumLock = console::kNumLockOn;
  // The virtual key code of Alt itself, as opposed to the modifier bit that other keys carry while
  // it is held.
  constexpr std::uint16_t kAlt = 0x12;
  struct Case {
    const char* what;
    std::vector<console::Record> records;
    Events events;
  };
  // A character on Alt's release counts only if keypad digits came while Alt was held and no other
  // key typed after them. So 'w' on the release is dropped after Alt+W, even when a digit came
  // first, and so is 'a' after Alt alone. With NumLock off the digits come as editing keys: 0x22
  // still gives Alt+PageDown and 0x0c gives nothing, yet the character on the release is typed.
  const Case cases[] = {
      {"Wine's console window, Alt let go first",
       {Down(kAlt, 0, kLeftAlt), Down('W', u'w', kLeftAlt), Up(kAlt, u'w'), Up('W', 0)},
       {Ch('w', true)}},
      {"Wine's console window, W let go first, NumLock on",
       {Down(kAlt, 0, kLeftAlt | kNumLock), Down('W', u'w', kLeftAlt | kNumLock),
        Up('W', u'w', kLeftAlt | kNumLock), Up(kAlt, 0, kNumLock)},
       {Ch('w', true)}},
      {"a real console, W let go first",
       {Down(kAlt, 0, kLeftAlt), Down('W', u'w', kLeftAlt), Up('W', u'w', kLeftAlt), Up(kAlt, 0)},
       {Ch('w', true)}},
      {"a real console, Alt let go first, NumLock on",
       {Down(kAlt, 0, kLeftAlt | kNumLock), Down('W', u'w', kLeftAlt | kNumLock),
        Up(kAlt, 0, kNumLock), Up('W', u'w', kNumLock)},
       {Ch('w', true)}},
      {"Alt held while the key repeats",
       {Down(kAlt, 0, kLeftAlt), Down(kAlt, 0, kLeftAlt), Down('W', u'w', kLeftAlt),
        Down('W', u'w', kLeftAlt), Up(kAlt, u'w'), Up('W', 0)},
       {Ch('w', true), Ch('w', true)}},
      {"Alt alone after a letter typed",
       {Down('A', u'a'), Up('A', u'a'), Down(kAlt, 0, kLeftAlt), Up(kAlt, u'a')},
       {Ch('a')}},
      {"keypad digits, then an access key, then Alt let go",
       {Down(kAlt, 0, kLeftAlt), Down(0x66, 0, kLeftAlt), Up(0x66, 0, kLeftAlt),
        Down('W', u'w', kLeftAlt), Up(kAlt, u'w')},
       {Ch('w', true)}},
      {"keypad digits with NumLock off, Alt let go: the character",
       {Down(kAlt, 0, kLeftAlt), Down(0x22, 0, kLeftAlt), Up(0x22, 0, kLeftAlt),
        Down(0x0c, 0, kLeftAlt), Up(0x0c, 0, kLeftAlt), Up(kAlt, u'5')},
       {K(Key::PageDown, false, true), Ch('5')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslateAll(c.records), c.events);
  }
}

// Leaves the modifiers at their defaults, so the table below holds only events without them. The
// time tells which record an event came from: 1020 is the third.
MouseEvent M(MouseAction action, int button, int column, int row, std::int64_t time) {
  return {.action = action, .button = button, .column = column, .row = row, .time_ms = time};
}

TEST(ConsoleInput, TranslatesMouseButtonsByWhatChanged) {
  using console::kDoubleClick;
  using console::kLeftButton;
  using console::kMouseMoved;
  using console::kMouseWheeled;
  using console::kRightButton;
  using A = MouseAction;
  struct Case {
    const char* what;
    std::vector<console::Record> records;
    Events events;
  };
  // A record tells which buttons are down, not which one changed, so the translator must compare
  // it with the record before. Going from right to right and middle is a press of 1 only; going to
  // none releases both at the same time, the lower number first. Buttons are numbered 0 left, 1
  // middle, 2 right. For the wheel the high word is a signed 16-bit number: 120 is up, and 0xff88
  // is 0xff88 - 0x10000 = -120, down. The sideways wheel gives nothing.
  const Case cases[] = {
      {"a click",
       {MouseRecord{.column = 5, .row = 7, .buttons = kLeftButton},
        MouseRecord{.column = 5, .row = 7}},
       {M(A::Press, 0, 5, 7, 1000), M(A::Release, 0, 5, 7, 1010)}},
      {"a double click is two presses, told apart by their times",
       {MouseRecord{.column = 2, .row = 3, .buttons = kLeftButton},
        MouseRecord{.column = 2, .row = 3},
        MouseRecord{.column = 2, .row = 3, .buttons = kLeftButton, .flags = kDoubleClick},
        MouseRecord{.column = 2, .row = 3}},
       {M(A::Press, 0, 2, 3, 1000), M(A::Release, 0, 2, 3, 1010), M(A::Press, 0, 2, 3, 1020),
        M(A::Release, 0, 2, 3, 1030)}},
      {"the right and the middle button",
       {MouseRecord{.buttons = kRightButton},
        MouseRecord{.buttons = kRightButton | console::kMiddleButton}, MouseRecord{}},
       {M(A::Press, 2, 0, 0, 1000), M(A::Press, 1, 0, 0, 1010), M(A::Release, 1, 0, 0, 1020),
        M(A::Release, 2, 0, 0, 1020)}},
      {"moving with a button down drags, without one says nothing",
       {MouseRecord{.column = 1, .row = 1, .flags = kMouseMoved},
        MouseRecord{.column = 1, .row = 1, .buttons = kLeftButton},
        MouseRecord{.column = 4, .row = 1, .buttons = kLeftButton, .flags = kMouseMoved},
        MouseRecord{.column = 4, .row = 1, .flags = kMouseMoved}},
       {M(A::Press, 0, 1, 1, 1010), M(A::Drag, 0, 4, 1, 1020), M(A::Release, 0, 4, 1, 1030)}},
      {"the wheel by the sign of its high word",
       {MouseRecord{.column = 9, .row = 9, .buttons = 120u << 16, .flags = kMouseWheeled},
        MouseRecord{.column = 9, .row = 9, .buttons = 0xff88u << 16, .flags = kMouseWheeled},
        MouseRecord{.buttons = 120u << 16, .flags = console::kMouseHWheeled}},
       {M(A::WheelUp, 0, 9, 9, 1000), M(A::WheelDown, 0, 9, 9, 1010)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TranslateAll(c.records), c.events);
  }
}

TEST(ConsoleInput, CarriesModifiersOnMouseEventsAndToldResizes) {
  // The same translator takes all three records, since the release can only be recognised against
  // the press before it.
  console::InputTranslator translator;
  const auto press = translator.Translate(
      MouseRecord{.buttons = console::kLeftButton, .control_keys = kShift | kLeftCtrl}, 5);
  // Ends the test if the count is wrong, as the first element is read next.
  ASSERT_EQ(press.events.size(), 1u);
  const auto& mouse = std::get<MouseEvent>(press.events[0]);
  EXPECT_TRUE(mouse.shift && mouse.ctrl && !mouse.alt);
  EXPECT_FALSE(press.resized);

  // As a real console sends it, with NumLock on.
  const auto release = translator.Translate(
      MouseRecord{.control_keys = kLeftAlt | console::kNumLockOn | console::kCapsLockOn}, 6);
  ASSERT_EQ(release.events.size(), 1u);
  const auto& up = std::get<MouseEvent>(release.events[0]);
  // The modifiers are those of the release's own record: Alt alone, with nothing left over from
  // the Shift and Ctrl of the press, and the lock bits counted as none of them.
  EXPECT_TRUE(!up.shift && !up.ctrl && up.alt);

  // A change of size is told by the flag alone and not as an event, so a caller that looked only
  // at the events would miss it.
  const auto resize = translator.Translate(console::ResizeRecord{}, 7);
  EXPECT_TRUE(resize.resized);
  EXPECT_TRUE(resize.events.empty());
}

TEST(ConsoleText, EveryCp437GlyphReachesTheConsoleAsItsCodePoint) {
  // The counter is an int because an 8-bit one would wrap to 0 after 255 and the loop would never
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    const char32_t code_point = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    AppendUtf8(utf8, code_point);
    // One unit is expected for each byte, and the cast loses nothing, because the code points of
    // CP437 all lie below 0x10000.
    EXPECT_EQ(console::Utf8ToUtf16(utf8), std::u16string(1, char16_t(code_point))) << byte;
  }
}

TEST(ConsoleText, ConvertsSequencesAndReplacesMalformedBytes) {
  // Bytes that can't belong to a character are replaced one by one: the overlong form gives two
  // marks and the encoded surrogate, which would be 0xd800, gives three. A good beginning that is
  // merely cut short gives a single mark for its two bytes. The literal with 0xff is split in two
  // because the 'b' would otherwise be read as another digit of the hex escape.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"\x1b[1;1H\xe2\x95\x94", u"\x1b[1;1H\u2554"},
      {"\xf0\x9f\x9a\x80", u"\U0001F680"},
      {"a\xff"
       "b",
       u"a\ufffdb"},
      {"\xc0\xaf", u"\ufffd\ufffd"},            // an overlong form
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // a surrogate
      {"\xe2\x95", u"\ufffd"},                  // cut short
      {"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(console::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(ConsoleText, CellsCarryTheirGlyphAndBothColoursRowByRow) {
  Screen screen;
  screen.Put(0, 3, {.glyph = 0xc9, .fg = 15, .bg = 1});  // a double frame's corner
  screen.Put(79, 3, {.glyph = 'A', .fg = 14, .bg = 4});
  screen.Put(0, 4, {.glyph = 0, .fg = 0, .bg = 7});  // byte 0 shows blank
  // Both rows are included, so 3 to 4 gives two rows of cells, and the cell at a column and row
  // has the index (row - 3) * 80 + column: column 0 of row 4 is cell 80.
  const std::vector<console::ConsoleCell> cells = console::ConsoleCells(screen, 3, 4);
  ASSERT_EQ(cells.size(), 2u * kScreenColumns);
  // The attribute holds the background in its high four bits and the foreground in its low four:
  // 15 on 1 is 0x1f, and 14 on 4 is 0x4e. A cell never written is a space with 0x07.
  EXPECT_EQ(cells[0], (console::ConsoleCell{u'\u2554', 0x1f}));
  EXPECT_EQ(cells[1], (console::ConsoleCell{u' ', 0x07}));
  EXPECT_EQ(cells[79], (console::ConsoleCell{u'A', 0x4e}));
  EXPECT_EQ(cells[80], (console::ConsoleCell{u' ', 0x70}));
}

TEST(ConsoleText, WithoutColourCellsShowTheLookOfAMonochromeScreen) {
  Screen screen;
  const Cell plain{.glyph = 'a', .fg = 0, .bg = 7};      // black on light grey, as a form
  const Cell selected{.glyph = 'b', .fg = 15, .bg = 1};  // bright white on blue, a selection
  const Cell key{.glyph = 'c', .fg = 4, .bg = 7};        // red, an access key
  screen.Put(0, 0, plain);
  screen.Put(1, 0, selected);
  screen.Put(2, 0, key);
  // With the last argument true the colours are not passed on but turned into a look. Black on
  // light grey would be 0x70 by the colour rule, yet as plain text it becomes 0x07. Bright white
  // on blue becomes 0x78, grey behind and 8 in front, and the access key keeps 0x07 and adds the
  // underline bit 0x8000.
  const std::vector<console::ConsoleCell> cells = console::ConsoleCells(screen, 0, 0, true);
  EXPECT_EQ(cells[0].attributes, 0x07);    // plain: light grey on black
  EXPECT_EQ(cells[1].attributes, 0x78);    // reverse video, bold
  EXPECT_EQ(cells[2].attributes, 0x8007);  // underlined
}

TEST(ConsoleText, CellsSpanTheWholeWidthOfALargerScreen) {
  Screen screen(100, 30);
  screen.Put(99, 29, {.glyph = 'Z', .fg = 14, .bg = 1});
  const std::vector<console::ConsoleCell> cells = console::ConsoleCells(screen, 29, 29);
  // The row length comes from the screen and not from kScreenColumns: one row of this screen is
  // 100 cells, and its last column is cell 99.
  ASSERT_EQ(cells.size(), 100u);
  EXPECT_EQ(cells[99], (console::ConsoleCell{u'Z', 0x1e}));
}

}  // namespace
}  // namespace rt
