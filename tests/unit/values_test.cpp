/*
 * Pins down how text and numbers turn into each other, how doubles round to 16 and 32 bits, and
 * how strings of free and fixed width behave. Most tests walk a table of inputs and expected
 * results, so a new case is one more row. The failure messages of the number tables print the
 * input, as a loop gives no other clue to the row. Results are compared exactly, without a
 * tolerance.
 */
#include "runtime/base/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

struct NumberCase {
  // A std::string rather than a char pointer, so that a case can hold a NUL: "1\0" "2"s is three
  // characters and reads as 1. That literal is split because \02 would be one octal escape.
  std::string text;
  double value;
};

// Hexadecimal and octal values wrap by width: &H8000 fits 16 bits and gives -32768, while &H10000
// needs 32 and gives 65536. Leading zeros don't count towards the width, and digits past the
// eighth significant one are left out, so &H123456789 gives 0x12345678.
TEST(TextToNumber, ReadsEachPartOfTheGrammar) {
  // Numbers too large for a double stop at this bound, with their sign, instead of becoming
  // infinite.
  const double kMax = std::numeric_limits<double>::max();
  const NumberCase cases[] = {
      // blanks before the number
      {"  \t\n12", 12},
      {"\r5", 5},
      // where reading stops
      {"12abc", 12},
      {"1.2.3", 1.2},
      {"1E2.5", 100},
      {"--5", 0},
      {"1\0"
       "2"s,
       1},
      // no digits
      {"", 0},
      {"-", 0},
      {".", 0},
      {"abc", 0},
      {"E5", 0},
      // sign, decimal point, exponent
      {"+7", 7},
      {"-7.25", -7.25},
      {".5", 0.5},
      {"-.5", -0.5},
      {"255.3", 255.3},
      {"1.5E3", 1500},
      {"1D2", 100},
      {"1d-2", 0.01},
      {"2e+3", 2000},
      {"1e", 1},
      {"1e+", 1},
      // blanks inside the number
      {"32 000", 32000},
      {"1\t2\n3\r4", 1234},
      {"- 1 2 . 5 e 1", -125},
      // hexadecimal and octal: 16 bits if they fit, else 32
      {"&HFFFF", -1},
      {"&hff", 255},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H123456789", 0x12345678},
      {"&H00000000000FF", 255},
      {"& H 1 F", 31},
      {"&O17", 15},
      {"&o177777", -1},
      {"&17", 15},
      {"&18", 1},
      {"&", 0},
      {"&H", 0},
      {"&X1", 0},
      {"-&H10", 0},
      // type marks end the number; the number stands as read
      {"12%", 12},
      {"&HFF%", 255},
      {"1.5%", 1.5},
      {"70000%", 70000},
      {"12&", 12},
      {"1.5&", 1.5},
      {"2.5!", 2.5},
      {"2.5#", 2.5},
      {"1E2#", 100},
      {"1.2345@", 1.2345},
      {"1.23456@", 1.23456},
      {"1E2@", 100},
      // beyond the range of a double
      {"1e400", kMax},
      {"-1e400", -kMax},
      {"1e99999999999999999999", kMax},
      {"0.000001e-400", 0},
      {"0e99999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::TextToNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, LooksAtNoMoreThan128CharactersAfterTheLeadingBlanks) {
  // Exactly 128 characters, worth 1e127. A 5 put after them is the 129th and changes nothing; were
  // it read, the value would be near 1e128.
  const std::string digits = "1" + std::string(127, '0');
  EXPECT_EQ(rt::TextToNumber(digits + "5"), 1e127);
  EXPECT_EQ(rt::TextToNumber(std::string(300, ' ') + digits), 1e127);
  // Blanks inside the number use up the limit, unlike leading ones: here the 3 is character 129
  // and is lost, in the next line it is character 128 and gives 73.
  EXPECT_EQ(rt::TextToNumber("7" + std::string(127, ' ') + "3"), 7);
  EXPECT_EQ(rt::TextToNumber("7" + std::string(126, ' ') + "3"), 73);
}

TEST(NumberToText, LeadsWithASpaceUnlessNegative) {
  const std::pair<int, std::string> cases[] = {
      {0, " 0"}, {-5, "-5"}, {255, " 255"}, {-32768, "-32768"}, {32767, " 32767"}, {-1, "-1"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(rt::NumberToText(value), text) << value;
}

// 0.49999999999999994 guards against rounding by adding 0.5 and taking the floor, as that sum is
// already 1.0 in a double. NaN gives 0.
TEST(RoundToInt16, TakesTheNearestAndHalvesToEven) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-2.5, -2},
      {-1.5, -2},
      {31999.5, 32000},
      {254.5, 254},
      {253.5, 254},
      {2.4999999, 2},
      {2.5000001, 3},
      {-2.6, -3},
      {0.49999999999999994, 0},
      // beyond the range: the nearest bound
      {32767.4, 32767},
      {32767.5, 32767},
      {40000, 32767},
      {-32768.5, -32768},
      {-40000, -32768},
      {1e300, 32767},
      {kInfinity, 32767},
      {-kInfinity, -32768},
      {std::nan(""), 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(rt::RoundToInt16(value), rounded) << value;
}

// 2147483647.5 would go to the even 2147483648, one past the range, so it ends at the upper bound.
TEST(RoundToInt32, TakesTheNearestAndHalvesToEven) {
  const std::pair<double, std::int32_t> cases[] = {
      {2.5, 2},
      {-3.5, -4},
      {100000.5, 100000},
      {100001.5, 100002},
      {2147483646.5, 2147483646},
      {2147483647.5, 2147483647},
      {-2147483648.5, -2147483648},
      {1e300, 2147483647},
      {-1e300, -2147483648},
      {std::nan(""), 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(rt::RoundToInt32(value), rounded) << value;
}

TEST(Texts, CountAndCompareEveryByte) {
  // The s suffix keeps the NUL and what follows it; a plain literal would be cut to "a" on
  // conversion.
  EXPECT_EQ(rt::TextLength("a\0b"s), 3u);
  EXPECT_EQ(rt::LeftText("abc", 2), "ab");
  EXPECT_EQ(rt::LeftText("abc", 5), "abc");
  EXPECT_EQ(rt::LeftText("abc", 0), "");
  EXPECT_EQ(rt::LeftText("\0\0x"s, 2), "\0\0"s);
  EXPECT_TRUE(rt::TextEqual("V1.0", "V1.0"));
  EXPECT_FALSE(rt::TextEqual("v1.0", "V1.0"));
  EXPECT_FALSE(rt::TextEqual("V1.0\0"s, "V1.0"));
}

TEST(FixedText, HoldsExactlyItsWidth) {
  // One field takes all the stores in turn, so the order of the rows matters: "AB" comes after
  // "ABCDE" to show that CDE is overwritten with spaces.
  rt::FixedText<5> field;
  EXPECT_EQ(rt::ReadFixedText(field), "     ");

  const std::pair<std::string, std::string> stores[] = {
      {"ABCDEFG", "ABCDE"},  // cut
      {"AB", "AB   "},       // padded, the earlier tail gone
      {"", "     "},        {"\0\0\0"s, "\0\0\0  "s}, {"A\0B\xFF\n"s, "A\0B\xFF\n"s},
  };
  for (const auto& [text, held] : stores) {
    rt::StoreFixedText(field, text);
    EXPECT_EQ(rt::ReadFixedText(field), held);
  }
}

}  // namespace
