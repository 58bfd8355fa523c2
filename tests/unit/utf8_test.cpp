#include "runtime/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Status = rt::Utf8Step::Status;

struct Utf8Case {
  std::string bytes;
  Status status;
  char32_t code_point;  // when Complete
  std::size_t length;
};

TEST(DecodeUtf8, TellsWholeCutAndBrokenSequencesApart) {
  const Utf8Case cases[] = {
      // whole code points of each length, at the edges of their ranges
      {"a", Status::Complete, U'a', 1},
      {"\x7f", Status::Complete, 0x7f, 1},
      {"\xc2\x80", Status::Complete, 0x80, 2},
      {"\xc3\xa9z", Status::Complete, 0xe9, 2},
      {"\xe0\xa0\x80", Status::Complete, 0x800, 3},
      {"\xe2\x94\x8c", Status::Complete, 0x250c, 3},
      {"\xef\xbf\xbd", Status::Complete, 0xfffd, 3},
      {"\xf0\x90\x80\x80", Status::Complete, 0x10000, 4},
      {"\xf4\x8f\xbf\xbf", Status::Complete, 0x10ffff, 4},
      // cut short: every byte so far is well formed
      {"\xc3", Status::Incomplete, 0, 1},
      {"\xe2\x94", Status::Incomplete, 0, 2},
      {"\xf0\x90\x80", Status::Incomplete, 0, 3},
      // no lead byte: the one byte is dropped
      {"\x80", Status::Broken, 0, 1},
      {"\xbf", Status::Broken, 0, 1},
      {"\xc0\x80", Status::Broken, 0, 1},  // overlong lead
      {"\xc1\xbf", Status::Broken, 0, 1},
      {"\xf5\x80\x80\x80", Status::Broken, 0, 1},  // beyond U+10FFFF
      {"\xff", Status::Broken, 0, 1},
      // broken inside: what fitted is dropped, the breaking byte starts anew
      {"\xc3z", Status::Broken, 0, 1},
      {"\xe2\x94z", Status::Broken, 0, 2},
      {"\xe0\x9f\x80", Status::Broken, 0, 1},      // overlong
      {"\xed\xa0\x80", Status::Broken, 0, 1},      // surrogate
      {"\xf0\x8f\xbf\xbf", Status::Broken, 0, 1},  // overlong
      {"\xf4\x90\x80\x80", Status::Broken, 0, 1},  // beyond U+10FFFF
      {"\xf0\x90\x80z", Status::Broken, 0, 3},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const rt::Utf8Step step = rt::DecodeUtf8(c.bytes);
    EXPECT_EQ(step.status, c.status);
    EXPECT_EQ(step.length, c.length);
    if (c.status == Status::Complete) {
      EXPECT_EQ(step.code_point, c.code_point);
    }
  }
}

// Control characters of every kind, and bytes of no character, as \xHH; printable text of any
// script, and backslashes, as they are; the cap counts an escaped byte as one character.
TEST(TerminalSafe, EscapesWhatATerminalTakesForCommands) {
  const struct {
    std::string text;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"C:\\GAMES\\TOLVEK", 100, "C:\\GAMES\\TOLVEK"},
      {"\x1b[2J\a\r\n\t", 100, "\\x1B[2J\\x07\\x0D\\x0A\\x09"},
      {"del\x7f c1\xc2\x9b csi", 100, "del\\x7F c1\\xC2\\x9B csi"},
      {"caf\xc3\xa9 \xe2\x96\x91 \xc3 \xff\xfe", 100, "caf\xc3\xa9 \xe2\x96\x91 \\xC3 \\xFF\\xFE"},
      {"\x1b\x1b\x1b\x1b", 2, "\\x1B\\x1B\xe2\x80\xa6"},
      {"abc", 3, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::TerminalSafe(c.text, c.most), c.shown) << c.text;
}

}  // namespace
