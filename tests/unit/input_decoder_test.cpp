/*
 * Tests how InputDecoder turns the bytes of a terminal into key and mouse events and into reports.
 * Bytes go in through Feed with a time in milliseconds, Expire settles what still waits for a
 * delay, and Next and NextReport hand out events and reports until they give nullopt. The table
 * tests go through Decode, which feeds, drains and expires in that order; the timing tests drive a
 * decoder by hand. The last test takes its bytes from the harness's own encoder, so that the two
 * must agree.
 */
#include "runtime/terminal/vt/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/key_bytes.h"
#include "tests/support/event_printing.h"

namespace rt {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so this stands directly in rt.
void PrintTo(const ModeReport& report, std::ostream* os) {
  *os << "ModeReport{" << report.mode << ", " << report.state << '}';
}

namespace {

using Events = std::vector<InputEvent>;

// M stamps its events with this time, so a mouse event out of Decode equals one from M only if its
// last byte was fed at kStart.
constexpr std::int64_t kStart = 1000;

KeyEvent K(Key key) {
  return {.key = key};
}
KeyEvent Ch(char32_t ch) {
  return {.key = Key::Char, .ch = ch};
}
KeyEvent Ctrl(char32_t ch) {
  return {.key = Key::Char, .ch = ch, .ctrl = true};
}
KeyEvent Alt(KeyEvent key) {
  key.alt = true;
  return key;
}
KeyEvent Pasted(char32_t ch) {
  return {.key = Key::Char, .ch = ch, .pasted = true};
}
KeyEvent Shift(KeyEvent key) {
  key.shift = true;
  return key;
}
MouseEvent M(MouseAction action, int button, int column, int row) {
  return {.action = action, .button = button, .column = column, .row = row, .time_ms = kStart};
}

// Feeds the chunks one millisecond apart, all at kStart when `same_time`, then lets every delay
// run out.
Events Decode(const std::vector<std::string>& chunks, DecoderOptions options = {},
              bool same_time = false) {
  // A new decoder for each call, so that no open paste or half-read sequence passes from one input
  // to the next.
  InputDecoder decoder(options);
  std::int64_t now = kStart;
  Events events;
  for (const std::string& chunk : chunks) {
    decoder.Feed(chunk, now);
    // With same_time the clock stands still, so that cutting an input up neither uses up a delay
    // nor changes the time in a mouse event.
    if (!same_time) ++now;
    while (auto event = decoder.Next()) events.push_back(*event);
  }
  // Far past the delays in these tests: a waiting ESC comes out as Esc, and a sequence still
  // unfinished is given up.
  decoder.Expire(now + 100000);
  while (auto event = decoder.Next()) events.push_back(*event);
  return events;
}

// The bytes are a std::string because an input may hold a NUL; such a row must give its length, as
// a plain literal would end at the NUL.
struct Case {
  std::string bytes;
  Events events;
};

TEST(InputDecoder, DecodesWhatTerminalsSend) {
  // A modifier number is 1 plus a sum of 1 for Shift, 2 for Alt, 4 for Ctrl and 8 for meta: 8 is 1
  // + 7, all of the first three, and 9 is 1 + 8, meta alone. Mouse columns and rows are sent from
  // 1 and kept from 0, so 80;25 becomes 79, 24. In the form after ESC [ M each byte is its number
  // plus 32: a space is 0, '!' is 1, and '#' is 3, a release that names no button and is reported
  // as button 0.
  const Case cases[] = {
      {"a", {Ch('a')}},
      {"Z ~", {Ch('Z'), Ch(' '), Ch('~')}},
      {"\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80", {Ch(0xe9), Ch(0x2500), Ch(0x1f600)}},
      {"\t\r\n\x7f\x08",
       {K(Key::Tab), K(Key::Enter), K(Key::Enter), K(Key::Backspace), K(Key::Backspace)}},
      {"\x01\x03\x0c\x1a", {Ctrl('a'), Ctrl('c'), Ctrl('l'), Ctrl('z')}},
      {"\x15\x19\x12\x1b\x08", {Ctrl('u'), Ctrl('y'), Ctrl('r'), Alt(K(Key::Backspace))}},
      {"\x1bOR\x1b[13~\x1b[1;2R", {K(Key::F3), K(Key::F3), Shift(K(Key::F3))}},
      {std::string("\0\x1c\x1f", 3), {Ctrl(' '), Ctrl('\\'), Ctrl('_')}},
      {"\x1b", {K(Key::Esc)}},
      {"\x1bx\x1bX\x1b\xc3\xa9", {Alt(Ch('x')), Alt(Ch('X')), Alt(Ch(0xe9))}},
      {"\x1b\x7f\x1b\r\x1b\t", {Alt(K(Key::Backspace)), Alt(K(Key::Enter)), Alt(K(Key::Tab))}},
      {"\x1b\x1b", {K(Key::Esc), K(Key::Esc)}},
      {"\x1b\x1b[A", {K(Key::Esc), K(Key::Up)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {K(Key::Up), K(Key::Down), K(Key::Right), K(Key::Left)}},
      {"\x1bOA\x1bOD\x1bOH\x1bOF", {K(Key::Up), K(Key::Left), K(Key::Home), K(Key::End)}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {K(Key::Home), K(Key::End), K(Key::Home), K(Key::End), K(Key::Home), K(Key::End)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {K(Key::Insert), K(Key::Delete), K(Key::PageUp), K(Key::PageDown)}},
      {"\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[21~\x1b[24~",
       {K(Key::F1), K(Key::F4), K(Key::F1), K(Key::F5), K(Key::F10), K(Key::F12)}},
      {"\x1b[Z", {Shift(K(Key::Tab))}},
      {"\x1b[1;2D", {Shift(K(Key::Left))}},
      {"\x1b[1;3A", {Alt(K(Key::Up))}},
      {"\x1b[1;5C", {KeyEvent{.key = Key::Right, .ctrl = true}}},
      {"\x1b[1;8H", {KeyEvent{.key = Key::Home, .shift = true, .alt = true, .ctrl = true}}},
      {"\x1b[1;9B", {Alt(K(Key::Down))}},  // meta counts as Alt
      {"\x1b[3;2~", {Shift(K(Key::Delete))}},
      {"\x1b[1;2P\x1bO2Q", {Shift(K(Key::F1)), Shift(K(Key::F2))}},
      {"\x1bOM\x1bOk\x1bOp", {K(Key::Enter), Ch('+'), Ch('0')}},  // keypad
      {"\x1b[<0;1;1M", {M(MouseAction::Press, 0, 0, 0)}},
      {"\x1b[<2;80;25m", {M(MouseAction::Release, 2, 79, 24)}},
      {"\x1b[<32;5;6M", {M(MouseAction::Drag, 0, 4, 5)}},
      {"\x1b[<64;3;4M\x1b[<65;3;4M",
       {M(MouseAction::WheelUp, 0, 2, 3), M(MouseAction::WheelDown, 0, 2, 3)}},
      {"\x1b[<29;10;10M",
       [] {
         // 29 is 16 + 8 + 4 + 1: Ctrl, Alt, Shift and button 1. M takes no modifiers, so they are
         // set on its result.
         MouseEvent m = M(MouseAction::Press, 1, 9, 9);
         m.shift = m.alt = m.ctrl = true;
         return Events{m};
       }()},
      {"\x1b[M !!\x1b[M#!!", {M(MouseAction::Press, 0, 0, 0), M(MouseAction::Release, 0, 0, 0)}},
      {"\x1b[", {Alt(Ch('['))}},  // alone, they were Alt keys
      {"\x1bO", {Alt(Ch('O'))}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode({c.bytes}), c.events) << "bytes " << testing::PrintToString(c.bytes);
}

TEST(InputDecoder, DropsBrokenAndUnknownSequencesWhole) {
  // The 'a' after a broken sequence shows that the whole sequence went and that decoding resumed
  // right behind it. An ESC or a control that cuts a sequence short still counts itself, so
  // "\x1b[1;5\r" gives Enter. Mouse code 66 is 64 + 2, a wheel turned sideways, and 35 is 32 + 3,
  // motion without a button. Literals such as "\xaf" "a" are split because the 'a' would otherwise
  // be read as one more hex digit.
  const Case cases[] = {
      {"\x1b[99Xa", {Ch('a')}},    // unknown final
      {"\x1b[?1;2ca", {Ch('a')}},  // a device report
      {"\x1b[>0;95;0ca", {Ch('a')}},
      {"\x1b[12;34Ra", {Ch('a')}},                // a cursor report
      {"\x1b[I\x1b[Oa", {Ch('a')}},               // focus in and out
      {"\x1b[1;5\x1b[A", {K(Key::Up)}},           // cut short by the next sequence
      {"\x1b[1;5\ra", {K(Key::Enter), Ch('a')}},  // cut short by a control
      {"\x1b[1:2Aa", {Ch('a')}},                  // sub-parameters
      {"\x1bO~a", {Ch('a')}},
      {"\x1b[<0;1M\x1b[<0;0;1Ma", {Ch('a')}},  // too few numbers; column 0
      {"\x1b[<66;1;1Ma", {Ch('a')}},           // a horizontal wheel
      {"\x1b[<35;1;1Ma", {Ch('a')}},           // motion with no button
      {"\x1b[" + std::string(200, '1') + "Aa", {Ch('a')}},
      {"\x1b[" + std::string(200, '1') + "\ra", {K(Key::Enter), Ch('a')}},
      {"\xff\x80\xc0\xaf"
       "a",
       {Ch('a')}},  // not UTF-8
      {"\xe2\x94"
       "a",
       {Ch('a')}},  // cut short
      {"\xed\xa0\x80\xe0\x80\xaf"
       "a",
       {Ch('a')}},                       // a surrogate; an overlong form
      {"\xc2\x85\xc2\xa0", {Ch(0xa0)}},  // C1 controls are no characters
      {"\x1b\xe2\x94", {}},
      {"\x1b[1;", {}},
      {"\x1b[M !", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode({c.bytes}), c.events) << "bytes " << testing::PrintToString(c.bytes);
}

TEST(InputDecoder, ASequenceSplitAnywhereMakesTheSameEvents) {
  const std::string inputs[] = {
      "\x1b[1;5A", "\x1b[<0;120;40M",  "\x1b[15;2~", "\x1bOP",
      "\x1bx",     "\xf0\x9f\x98\x80", "\x1b[M !!",  "a\x1b[B\xc3\xa9\x1b[200~q\r\x1b[201~",
  };
  for (const std::string& input : inputs) {
    const Events whole = Decode({input});
    // From 1 to size - 1, so that neither part is empty; the report test below starts at 0 and so
    // feeds an empty chunk too.
    for (std::size_t at = 1; at < input.size(); ++at) {
      // At one time, as otherwise the mouse inputs would carry kStart + 1 and differ from the
      // whole.
      EXPECT_EQ(Decode({input.substr(0, at), input.substr(at)}, {}, true), whole)
          << testing::PrintToString(input) << " split at " << at;
    }
    std::vector<std::string> bytes;
    for (char c : input) bytes.emplace_back(1, c);
    EXPECT_EQ(Decode(bytes, {}, true), whole)
        << testing::PrintToString(input) << " a byte at a time";
  }
}

// A terminal's answers to mode and version queries come apart from the keys around them, whole
// however the bytes are split; anything like one that is not one is dropped as before.
TEST(InputDecoder, ReportsComeApartFromTheKeys) {
  using Mode = ModeReport;
  using Version = VersionReport;
  struct ReportCase {
    std::string bytes;
    std::vector<TerminalReport> reports;
    Events events;
  };
  // The state after the ';' and the final "$y" are both needed for a mode report. Of a version
  // report the first two numbers are kept and the third is dropped: 83;40900;0 gives {83, 40900}.
  const ReportCase cases[] = {
      {"\x1b[?1036;1$y", {Mode{1036, 1}}, {}},
      {"a\x1b[?1036;2$yb", {Mode{1036, 2}}, {Ch('a'), Ch('b')}},
      {"\x1b[?1036;0$y\x1b[?2004;4$y", {Mode{1036, 0}, Mode{2004, 4}}, {}},
      {"\x1b[200~\x1b[?1036;3$yx\x1b[201~", {Mode{1036, 3}}, {Pasted('x')}},  // inside a paste
      {"\x1b[?1036$ya", {}, {Ch('a')}},                                       // no state
      {"\x1b[1036;1$ya", {}, {Ch('a')}},                                      // an ANSI mode's form
      {"\x1b[?1036;1ya", {}, {Ch('a')}},                                      // no '$'
      {"\x1b[?1036;1$", {}, {}},                                              // cut short
      // The version reports of GNU screen 4.9.0, tmux and xterm 379; one after a mode report.
      {"\x1b[>83;40900;0c", {Version{83, 40900}}, {}},
      {"a\x1b[>84;0;0cb", {Version{84, 0}}, {Ch('a'), Ch('b')}},
      {"\x1b[?1036;2$y\x1b[>41;379;0c", {Mode{1036, 2}, Version{41, 379}}, {}},
      {"\x1b[>83c", {}, {}},                // no version
      {"\x1b[?1;2c", {}, {}},               // the primary attributes, which are no version
      {"\x1b[>83;4:9;0ca", {}, {Ch('a')}},  // not a number
  };
  for (const ReportCase& c : cases) {
    for (std::size_t at = 0; at < c.bytes.size(); ++at) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " split at " + std::to_string(at));
      // Decode reads only Next and would lose the reports, so the decoder is driven here.
      InputDecoder decoder;
      decoder.Feed(c.bytes.substr(0, at), kStart);
      decoder.Feed(c.bytes.substr(at), kStart);
      decoder.Expire(kStart + 100000);
      Events events;
      while (auto event = decoder.Next()) events.push_back(*event);
      std::vector<TerminalReport> reports;
      while (auto report = decoder.NextReport()) reports.push_back(*report);
      // Reports and events come out of separate queues, so their order relative to each other is
      // not compared.
      EXPECT_EQ(reports, c.reports);
      EXPECT_EQ(events, c.events);
    }
  }
}

TEST(InputDecoder, EscWaitsForTheDelayThenStandsAlone) {
  for (int delay : {25, 200}) {
    SCOPED_TRACE(delay);
    InputDecoder decoder({.esc_delay_ms = delay});
    decoder.Feed("\x1b", kStart);
    EXPECT_EQ(decoder.Next(), std::nullopt);
    // The deadline is the first moment at which Expire gives up waiting: with a delay of 25, 1024
    // still yields nothing and 1025 yields Esc.
    EXPECT_EQ(decoder.Deadline(), kStart + delay);
    decoder.Expire(kStart + delay - 1);
    EXPECT_EQ(decoder.Next(), std::nullopt);
    decoder.Expire(kStart + delay);
    EXPECT_EQ(decoder.Next(), InputEvent(K(Key::Esc)));
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
  }
}

TEST(InputDecoder, AKeyWithinTheDelayMakesAltAndAfterItTwoKeys) {
  InputDecoder decoder;
  // The default delay is used here, so it must be more than 10 ms and at most 30 ms for both
  // halves to hold.
  decoder.Feed("\x1b", kStart);
  decoder.Feed("x", kStart + 10);
  EXPECT_EQ(decoder.Next(), InputEvent(Alt(Ch('x'))));

  decoder.Feed("\x1b", kStart + 100);
  // Expire settles the ESC before the x is fed, so the x finds nothing to join.
  decoder.Expire(kStart + 130);
  decoder.Feed("x", kStart + 130);
  EXPECT_EQ(decoder.Next(), InputEvent(K(Key::Esc)));
  EXPECT_EQ(decoder.Next(), InputEvent(Ch('x')));
}

TEST(InputDecoder, MouseEventsCarryTheTimeTheyArrived) {
  InputDecoder decoder;
  decoder.Feed("\x1b[<0;2;3", 500);
  // The last byte ends the sequence, so its time counts and not that of the first chunk.
  decoder.Feed("M", 520);
  const auto event = decoder.Next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(std::get<MouseEvent>(*event).time_ms, 520);
}

// Marked as pasted, so that none of it is taken for a command.
TEST(InputDecoder, PasteArrivesAsCharactersOnly) {
  // Within the paste the line ends, the tab, the arrow, Alt+x and Ctrl+c are all dropped. The \r
  // behind the end mark is an ordinary Enter again.
  EXPECT_EQ(Decode({"\x1b[200~ab\r\n\tc\x1b[A\x1bx\x03\xc3\xa9\x1b[201~\r"}),
            (Events{Pasted('a'), Pasted('b'), Pasted('c'), Pasted(0xe9), K(Key::Enter)}));
}

// A paste whose end never comes must not swallow the keys typed after it; a pause within a
// paste as the terminal sends it keeps it a paste.
TEST(InputDecoder, PasteWithoutItsEndEndsAfterAPause) {
  InputDecoder decoder;
  decoder.Feed("\x1b[200~ab", 0);
  decoder.Feed("\t", 100);
  // The tab at 100 falls within the paste and is dropped. This one comes 4900 ms later, when the
  // paste has ended, and is a key. Expire is not called, so Feed must notice the pause itself.
  decoder.Feed("\t", 5000);
  EXPECT_EQ(decoder.Next(), InputEvent(Pasted('a')));
  EXPECT_EQ(decoder.Next(), InputEvent(Pasted('b')));
  EXPECT_EQ(decoder.Next(), InputEvent(K(Key::Tab)));
  EXPECT_EQ(decoder.Next(), std::nullopt);
}

TEST(InputDecoder, EightBitLocaleReadsLatin1) {
  // Each byte is one character, so \xe9 needs no second byte; \x85 is a C1 control and is dropped
  // here as well.
  EXPECT_EQ(Decode({"\xe9\x85\xa0z"}, {.utf8 = false}), (Events{Ch(0xe9), Ch(0xa0), Ch('z')}));
}

// What the harness sends for each key and mouse event decodes back to that event.
TEST(InputDecoder, DecodesEveryKeyTheHarnessSends) {
  std::vector<InputEvent> sent;
  // Relies on the enumerators from Delete to F12 following each other without a gap, since each
  // number between is cast to a Key.
  for (int k = static_cast<int>(Key::Delete); k <= static_cast<int>(Key::F12); ++k)
    for (int modifiers = 0; modifiers < 8; ++modifiers)
      sent.push_back(KeyEvent{.key = Key(k),
                              .shift = (modifiers & 1) != 0,
                              .alt = (modifiers & 2) != 0,
                              .ctrl = (modifiers & 4) != 0});
  // These are single control bytes, which have no room for a modifier beyond the ESC in front that
  // means Alt; Shift+Tab has a sequence of its own.
  for (Key key : {Key::Enter, Key::Backspace, Key::Tab}) {
    sent.push_back(K(key));
    sent.push_back(Alt(K(key)));
  }
  sent.push_back(Shift(K(Key::Tab)));
  // Without Alt, because two ESC bytes decode to two Esc keys.
  sent.push_back(K(Key::Esc));
  for (char32_t ch : {U'a', U'Z', U'0', U'~', U'\u00e9', U'\u2592'}) {
    sent.push_back(Ch(ch));
    sent.push_back(Alt(Ch(ch)));
  }
  for (char32_t ch = 'a'; ch <= 'z'; ++ch) {
    if (ch == 'h' || ch == 'i' || ch == 'j' || ch == 'm') continue;  // Backspace, Tab, Enter
    sent.push_back(Ctrl(ch));
  }
  for (MouseAction action : {MouseAction::Press, MouseAction::Release, MouseAction::Drag})
    for (int button = 0; button < 3; ++button)
      sent.push_back(MouseEvent{.action = action,
                                .button = button,
                                .column = 79,
                                .row = 24,
                                .time_ms = kStart,
                                .ctrl = true});
  sent.push_back(M(MouseAction::WheelUp, 0, 200, 100));

  for (const InputEvent& event : sent) {
    const std::string bytes = std::holds_alternative<KeyEvent>(event)
                                  ? harness::KeyBytes(std::get<KeyEvent>(event))
                                  : harness::MouseBytes(std::get<MouseEvent>(event));
    // The bytes go in as one chunk at kStart, the time the mouse events above were given.
    EXPECT_EQ(Decode({bytes}), Events{event}) << "bytes " << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace rt
