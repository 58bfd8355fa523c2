/*
 * Checks the CSV text of a ship table, from single bytes up to whole rows. CsvText is tried alone
 * on bytes that need an escape and on some that do not. TableToCsv then gets a table with known
 * values at the ends of their ranges, and its output is cut into lines and compared cell by cell.
 */
#include "ship/mods/table_csv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// getline drops each line feed and gives no empty line after the last one, so the count is that of
// the rows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(CsvText, WritesEveryByteInPrintableAscii) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC", "ABC"},
      {"A\0B"s, R"(A\x00B)"},
      {"\\", R"(\\)"},
      {"\\x00", R"(\\x00)"},
      {"\x7F\xFF\x80", R"(\x7F\xFF\x80)"},
      {"a\tb\r\n", R"(a\x09b\x0D\x0A)"},
      {" ~", " ~"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ship::CsvText(bytes), text) << text;
}

TEST(TableToCsv, WritesAHeaderAndOneRowPerShip) {
  ship::ShipTable table;
  ship::ShipRecord& first = table.records[0];
  rt::StoreFixedText(first.ShortName, "ABC");
  rt::StoreFixedText(first.LongName, R"(Say "hi", ok)");
  first.EnginePower = -1;
  first.FwdShield = 0;
  first.RearShield = 32767;
  first.Hull = -32768;
  first.Speed = 5;
  // The s suffix keeps the zero byte; a plain literal would end at it.
  rt::StoreFixedText(first.CPFileName, "CP\0"s);
  table.slots[0][0] = {1, -2, 3, 4};
  table.slots[0][7] = {-5, 6, -7, 8};
  rt::StoreFixedText(table.records[16].ShortName, "VRA");

  const std::vector<std::string> lines = Lines(ship::TableToCsv(ship::Release::V1_1a, table));
  // One header and 17 ships.
  ASSERT_EQ(lines.size(), 18u);

  std::string header =
      "Release,Ship,ListText,ShortName,LongName,EnginePower,FwdShield,"
      "RearShield,Hull,Speed,CPFileName";
  for (int slot = 0; slot < 8; ++slot) {
    const std::string s = "Slot" + std::to_string(slot) + ".";
    header += "," + s + "XAxis," + s + "YAxis," + s + "ZAxis," + s + "ProjCount";
  }
  EXPECT_EQ(lines[0], header);

  const std::string no_slot = ",0,0,0,0";
  std::string empty_slots;
  // Slots 1 to 6 were left at zero; 0 and 7 are spelled out.
  for (int slot = 1; slot < 7; ++slot) empty_slots += no_slot;
  EXPECT_EQ(lines[1], R"(V1.1a,0,Tolvek,ABC,"Say ""hi"", ok            ",-1,0,32767,-32768,5,)"
                      R"("CP\x00  ",1,-2,3,4)" +
                          empty_slots + ",-5,6,-7,8");
  EXPECT_EQ(lines[4].substr(0, 23), R"(V1.1a,3,ZOR Fighter,"  )");
  EXPECT_EQ(lines[17].substr(0, 27), "V1.1a,16,Advanced ZOR,VRA,\"");
}

}  // namespace
