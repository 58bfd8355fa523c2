#include "ship/table_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/table_csv.h"
#include "tools/sample_overlay.h"

namespace {

using namespace std::string_literals;
using ship::Release;

const ship::ShipTable kPresent = tools::SampleTable(tools::kDefaultSeed);

std::string Header() {
  const std::string dump = ship::TableToCsv(Release::V1_0, kPresent);
  return dump.substr(0, dump.find('\n') + 1);
}

std::string Changes(const ship::Patch& patch) {
  std::string text;
  for (const auto& change : patch.changes) {
    text += std::to_string(change.ship) + " " + ship::TableColumns()[change.column].name + " " +
            ship::ValueText(change.after) + ";";
  }
  return text;
}

std::string Problems(const ship::Patch& patch) {
  std::string text;
  for (const auto& problem : patch.problems) {
    text += std::to_string(problem.line) + ":" + std::to_string(problem.column) + " " +
            problem.message + ";";
  }
  return text;
}

TEST(ReadPatch, AWholeDumpOfTheSameTableChangesNothing) {
  for (const Release release : {Release::V1_0, Release::V1_1, Release::V1_1a}) {
    const ship::Patch patch = ship::ReadPatch(ship::TableToCsv(release, kPresent), kPresent);
    EXPECT_EQ(Problems(patch), "");
    EXPECT_EQ(Changes(patch), "");
  }
}

TEST(ReadPatch, TakesTheCellsThatDifferInAnyOrderOfRowsAndColumns) {
  struct Case {
    std::string csv;
    std::string changes;
  };
  const std::string hull_3 = std::to_string(kPresent.records[3].Hull);
  const Case cases[] = {
      {"Ship,Hull\n3,200\n", "3 Hull 200;"},
      {"Hull,Ship\n200,3\n", "3 Hull 200;"},
      {"Ship,Hull\n3," + hull_3 + "\n", ""},  // the present value changes nothing
      {"Ship,Hull,Speed\n5,,7\n1,9,\n", "5 Speed 7;1 Hull 9;"},
      {"Ship,Slot7.ProjCount,Slot0.XAxis\n16,255,-32768\n",
       "16 Slot7.ProjCount 255;16 Slot0.XAxis -32768;"},
      // Spreadsheets: a byte order mark, CR LF, quotes around any cell, empty rows.
      {"\xEF\xBB\xBFShip,Hull\r\n\"3\",\"200\"\r\n,\r\n", "3 Hull 200;"},
      // Names: shorter ones padded with spaces, quotes doubled, the escapes of the dump.
      {"Ship,ShortName\n0,ZX\n", "0 ShortName \"ZX \";"},
      {"Ship,LongName\n0,\"A \"\"B\"\", C\"\n",
       "0 LongName \"A \"B\", C" + std::string(16, ' ') + "\";"},
      {"Ship,CPFileName\n0,\\x00\\xffA\\\\\n", "0 CPFileName \"\\x00\\xFFA\\\\ \";"},
      {"Ship,ShortName\n10,\"BX\\x00\"\n", ""},  // the sample's own zero byte
      // Columns that only describe the row, holding what the dump writes.
      {"Release,Ship,ListText,Hull\nV1.1a,3,ZOR Fighter,200\n", "3 Hull 200;"},
      {"Ship,Hull\n3,200", "3 Hull 200;"},  // no line end at the end
      {"Ship,Hull\r\n3,200\r", "3 Hull 200;"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, kPresent);
    EXPECT_EQ(Problems(patch), "") << c.csv;
    EXPECT_EQ(Changes(patch), c.changes) << c.csv;
  }
}

TEST(ReadPatch, ListsEveryProblemWithItsLineAndColumnAndChangesNothing) {
  struct Case {
    std::string csv;
    std::string problems;
  };
  const Case cases[] = {
      {"", "1:0 no header line;"},
      {"Ship,Armour\n3,1\n", "1:2 unknown column \"Armour\";"},
      {"Ship,Hull,Hull\n3,1,2\n", "1:3 column \"Hull\" again (first in column 2);"},
      {"Hull\n200\n", "1:0 no Ship column, which names the ship of each row;"},
      {"Ship,Hull\n17,1\n-1,1\nx,1\n,1\n",
       "2:1 Ship: \"17\" is not a ship index from 0 to 16;"
       "3:1 Ship: \"-1\" is not a ship index from 0 to 16;"
       "4:1 Ship: \"x\" is not a ship index from 0 to 16;"
       "5:1 Ship: \"\" is not a ship index from 0 to 16;"},
      {"Ship,Hull\n3,1\n3,2\n", "3:1 ship 3 has a row already, on line 2;"},
      {"Ship,Hull\n3,1,\n", "2:0 3 cells where the header has 2;"},
      {"Ship,Hull\n3\n", "2:0 1 cells where the header has 2;"},
      {"Ship,ShortName\n3,\"AB\n", "2:2 a quote that is never closed;"},
      {"Ship,ShortName\n3,A\"B\n", "2:2 a quote inside a cell that does not begin with one;"},
      {"Ship,ShortName\n3,\"AB\"C\n", "2:2 text after the closing quote;"},
      // Values the editor's forms would not keep as they are.
      {"Ship,Hull,Speed,EnginePower\n3,0,32000,1.5\n",
       "2:2 Hull: 0 is outside 1..31999;2:3 Speed: 32000 is outside 1..31999;"
       "2:4 EnginePower: \"1.5\" is not a whole number;"},
      {"Ship,Slot0.XAxis,Slot1.ProjCount,Slot2.ProjCount\n3,32768,256,-1\n",
       "2:2 Slot0.XAxis: 32768 is outside -32768..32767;"
       "2:3 Slot1.ProjCount: 256 is outside 0..255;2:4 Slot2.ProjCount: -1 is outside 0..255;"},
      {"Ship,Hull,FwdShield,RearShield\n3, 5,+5,&H10\n",
       "2:2 Hull: \" 5\" is not a whole number;2:3 FwdShield: \"+5\" is not a whole number;"
       "2:4 RearShield: \"&H10\" is not a whole number;"},
      {"Ship,ShortName,LongName,CPFileName\n3,ABCD,\\q,\xC3\xA9\n",
       "2:2 ShortName: \"ABCD\" is 4 characters long; the field holds 3;"
       "2:3 LongName: \"\\q\" holds a backslash that starts neither \\\\ nor \\xHH;"
       "2:4 CPFileName: \"\xC3\xA9\" holds a character outside printable ASCII; write its byte as "
       "\\xHH;"},
      {"Ship,ShortName\n3,\\x4\n",
       "2:2 ShortName: \"\\x4\" holds a backslash that starts neither \\\\ nor \\xHH;"},
      {"Release,Ship,ListText\nV2.0,3,Tug\n",
       "2:1 Release: \"V2.0\" is not a known release;"
       "2:3 ListText: \"Tug\" is not the list text of ship 3, \"ZOR Fighter\", which cannot be "
       "changed;"},
      // Control characters of a cell are shown escaped, never sent to the terminal as they are.
      {"Ship,Hull,ShortName\n3,2\x1b]0;x\x07\x7f\xc2\x9b"
       "6m,A\xc2\xa0\n"s,
       "2:2 Hull: \"2\\x1B]0;x\\x07\\x7F\\xC2\\x9B6m\" is not a whole number;"
       "2:3 ShortName: \"A\xc2\xa0\" holds a character outside printable ASCII; write its byte "
       "as \\xHH;"},
      {"Ship,Hull\n3,2\0\n"s, "2:2 Hull: \"2\\x00\" is not a whole number;"},
      // Good cells beside bad ones are not taken either.
      {"Ship,Hull\n3,200\n4,0\n", "3:2 Hull: 0 is outside 1..31999;"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, kPresent);
    EXPECT_EQ(Problems(patch), c.problems) << c.csv;
    EXPECT_EQ(Changes(patch), "") << c.csv;
  }
}

TEST(ReadPatch, AValueOutsideTheRulesIsKeptWhereItIsThePresentOne) {
  ship::ShipTable present = kPresent;
  present.records[2].Hull = 0;
  present.records[2].Speed = 32000;
  present.slots[2][0].ProjCount = -5;
  const ship::Patch patch =
      ship::ReadPatch("Ship,Hull,Speed,Slot0.ProjCount\n2,0,32000,-5\n", present);
  EXPECT_EQ(Problems(patch), "");
  EXPECT_EQ(Changes(patch), "");
}

TEST(DiffToCsv, AppliedToBeforeGivesAfter) {
  const ship::ShipTable before = tools::SampleTable(1);
  const ship::ShipTable after = tools::SampleTable(2);
  const ship::TableDiff diff = ship::DiffToCsv(before, after);
  const ship::Patch patch = ship::ReadPatch(diff.csv, before);
  ASSERT_EQ(Problems(patch), "");
  EXPECT_TRUE(ship::Applied(before, patch.changes) == after);
  const ship::TableDiff none = ship::DiffToCsv(after, after);
  EXPECT_EQ(none.ships, 0);
  EXPECT_EQ(none.csv, Header());
}

TEST(DiffToCsv, FillsOnlyTheShipIndexAndTheChangedCells) {
  ship::ShipTable after = kPresent;
  after.records[3].Hull = 1234;
  rt::StoreFixedText(after.records[3].ShortName, "A,B");
  after.slots[16][7].ProjCount = 9;
  const ship::TableDiff diff = ship::DiffToCsv(kPresent, after);
  EXPECT_EQ(diff.ships, 2);
  // Speed, CPFileName and the 32 slot cells follow Hull; 41 cells follow Ship.
  EXPECT_EQ(diff.csv, Header() + ",3,,\"A,B\",,,,,1234" + std::string(34, ',') + "\n" + ",16" +
                          std::string(41, ',') + "9\n");
}

}  // namespace
