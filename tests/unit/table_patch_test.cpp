#include "ship/mods/table_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/mods/table_csv.h"
#include "tools/sample_overlay.h"

namespace {

using namespace std::string_literals;
using ship::Release;

const ship::ShipTable kPresent = tools::SampleTable(tools::kDefaultSeed);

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
      // Every value a field can hold, those the editor's range rule replaces included.
      {"Ship,Hull,Speed,RearShield,Slot0.ProjCount,Slot1.ProjCount\n3,0,32767,-32768,-1,256\n",
       "3 Hull 0;3 Speed 32767;3 RearShield -32768;3 Slot0.ProjCount -1;3 Slot1.ProjCount 256;"},
      // Whole numbers as data tools write them, in the Ship column too.
      {"Ship,Hull,Speed,FwdShield,RearShield,EnginePower\n3.0,+1200, 1200 ,1200.0,1.2e3,12E+2\n",
       "3 Hull 1200;3 Speed 1200;3 FwdShield 1200;3 RearShield 1200;3 EnginePower 1200;"},
      {"Ship,Hull,Speed\n 3 ,-0,120000e-2\n", "3 Hull 0;3 Speed 1200;"},
      // The separator the header uses; a lone CR as the line end of old Macs.
      {"Ship;Hull;LongName\n3;200;\"A;B\"\n4;;A,B\n",
       "3 Hull 200;3 LongName \"A;B" + std::string(21, ' ') + "\";4 LongName \"A,B" +
           std::string(21, ' ') + "\";"},
      {"Ship\tHull\r\n3\t200\r\n", "3 Hull 200;"},
      {"Ship,Hull\r3,200\r4,300\r", "3 Hull 200;4 Hull 300;"},
      // UTF-16 of either order, with its mark or, ASCII first, without.
      {"\xFF\xFES\0h\0i\0p\0,\0H\0u\0l\0l\0\n\0003\0,\0002\0000\0000\0"s, "3 Hull 200;"},
      {"\xFE\xFF\0S\0h\0i\0p\0,\0H\0u\0l\0l\0\n\0003\0,\0002\0000\0000"s, "3 Hull 200;"},
      {"S\0h\0i\0p\0,\0H\0u\0l\0l\0\n\0003\0,\0002\0000\0000\0"s, "3 Hull 200;"},
      // Names typed in a spreadsheet: the code page 437 bytes of their characters.
      {"Ship,ShortName,LongName,CPFileName\n3,\xC3\xA4\xC3\xB6\xC3\xBC,\xC3\x9F \xC2\xA3 \xC3\xB1 "
       "\xE2\x98\xBA,\\xab\n",
       "3 ShortName \"\\x84\\x94\\x81\";3 LongName \"\\xE1 \\x9C \\xA4 \\x01" +
           std::string(17, ' ') + "\";3 CPFileName \"\\xAB    \";"},
      // Columns without a name of pandas' row numbers, or of a spreadsheet's empty cells.
      {",Ship,Hull,\n0,3,200,\n1,4,,\n", "3 Hull 200;"},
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
      {"Ship,Hul,SpeeD,Slot0.XAxes\n",
       "1:2 unknown column \"Hul\"; did you mean \"Hull\"?;"
       "1:3 unknown column \"SpeeD\"; did you mean \"Speed\"?;"
       "1:4 unknown column \"Slot0.XAxes\"; did you mean \"Slot0.XAxis\"?;"},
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
      // Values no field can hold.
      {"Ship,Hull,Speed,EnginePower,FwdShield\n3,32768,-32769,1.5,1e5\n",
       "2:2 Hull: \"32768\" is outside -32768..32767;2:3 Speed: \"-32769\" is outside "
       "-32768..32767;"
       "2:4 EnginePower: \"1.5\" is not a whole number;2:5 FwdShield: \"1e5\" is outside "
       "-32768..32767;"},
      {"Ship,Slot0.XAxis,Slot1.ProjCount,Slot2.ProjCount\n3,1e999999999,77.5,1.25e1\n",
       "2:2 Slot0.XAxis: \"1e999999999\" is outside -32768..32767;"
       "2:3 Slot1.ProjCount: \"77.5\" is not a whole number;"
       "2:4 Slot2.ProjCount: \"1.25e1\" is not a whole number;"},
      {"Ship,Hull,FwdShield,RearShield,Speed\n3,+-5,&H10,1e,.\n",
       "2:2 Hull: \"+-5\" is not a whole number;2:3 FwdShield: \"&H10\" is not a whole number;"
       "2:4 RearShield: \"1e\" is not a whole number;2:5 Speed: \".\" is not a whole number;"},
      // Thousands separators of every locale, with or without decimals after them.
      {"Ship;Hull;Speed;FwdShield;RearShield;EnginePower\n3;1,200;1.200;1 "
       "200;1\xC2\xA0"
       "200;12,345.0\n",
       "2:2 Hull: \"1,200\": remove the thousands separator;"
       "2:3 Speed: \"1.200\": remove the thousands separator;"
       "2:4 FwdShield: \"1 200\": remove the thousands separator;"
       "2:5 RearShield: \"1\xC2\xA0"
       "200\": remove the thousands separator;"
       "2:6 EnginePower: \"12,345.0\": remove the thousands separator;"},
      {"Ship,ShortName,LongName,CPFileName\n3,ABCD,\\q,\xE2\x82\xAC\n",
       "2:2 ShortName: \"ABCD\" is 4 characters long; the field holds 3;"
       "2:3 LongName: \"\\q\" holds a backslash that starts neither \\\\ nor \\xHH;"
       "2:4 CPFileName: \"\xE2\x82\xAC\" holds \"\xE2\x82\xAC\" (U+20AC), a character that code "
       "page 437 has not; write its byte as \\xHH;"},
      {"\xFF\xFES\0h\0i\0p\0,\0S\0h\0o\0r\0t\0N\0a\0m\0e\0\n\0003\0,\0\xE4\0\x3D\xD8\x00\xDE"s,
       "2:2 ShortName: \"\xC3\xA4\xF0\x9F\x98\x80\" holds \"\xF0\x9F\x98\x80\" (U+1F600), a "
       "character that code page 437 has not; write its byte as \\xHH;"},
      {"Ship,ShortName\n3,A\tB\n",
       "2:2 ShortName: \"A\\x09B\" holds a control character; write its byte as \\xHH;"},
      {"Ship,ShortName\n3,\\x4\n",
       "2:2 ShortName: \"\\x4\" holds a backslash that starts neither \\\\ nor \\xHH;"},
      {"Release,Ship,ListText\nV2.0,3,Tug\n",
       "2:1 Release: \"V2.0\" is not a known release;"
       "2:3 ListText: \"Tug\" is not the list text of ship 3, \"ZOR Fighter\", which cannot be "
       "changed;"},
      // Control characters of a cell are shown escaped, never sent to the terminal as they are.
      {"Ship,Hull,ShortName\n3,2\x1b]0;x\x07\x7f\xc2\x9b"
       "6m,A\xc2\x85\n"s,
       "2:2 Hull: \"2\\x1B]0;x\\x07\\x7F\\xC2\\x9B6m\" is not a whole number;"
       "2:3 ShortName: \"A\\xC2\\x85\" holds a control character; write its byte as \\xHH;"},
      {"Ship,Hull\n3,2\0\n"s, "2:2 Hull: \"2\\x00\" is not a whole number;"},
      // Good cells beside bad ones are not taken either.
      {"Ship,Hull\n3,200\n4,40000\n", "3:2 Hull: \"40000\" is outside -32768..32767;"},
      // Text that is not UTF-8: one problem, where the first byte is, and the way out.
      {"Ship,LongName\n3,Caf\xE9\n4,Na\xEFve\n",
       "2:0 byte 6 of the line, \\xE9, is not UTF-8 (a Windows code page?); save the file as "
       "\"CSV UTF-8\";"},
      {"Ship,LongName\r\n3,ok\r\n\"a\r\nb\xC3\",4\r\n",
       "4:0 byte 2 of the line, \\xC3, is not UTF-8 (a Windows code page?); save the file as "
       "\"CSV UTF-8\";"},
      {"\xFF\xFES\0h\0i\0p\0\n"s,
       "1:0 an odd number of bytes in UTF-16 text; save the file as \"CSV UTF-8\";"},
      {"\xFF\xFES\0h\0i\0p\0\n\0\x00\xDC"s,
       "2:0 a lone low surrogate U+DC00 in UTF-16 text; save the file as \"CSV UTF-8\";"},
      // A header that cannot be read is the one problem: the next line is not taken for it.
      {"Ship,\"Hull\" x\n3,1\n4,2\n", "1:2 text after the closing quote;"},
      {"\n\nShip,\"Hull\n", "3:2 a quote that is never closed;"},
      // Two separators: in the header, or the rows' other than the header's, told once.
      {"Ship;Hull,Speed\n3;1,2\n",
       "1:0 the header separates its names by both \";\" and \",\"; save with one separator;"},
      {"Ship;Hull\n3,200\n4,300\n5;\n",
       "2:0 the cells are separated by \",\", the header's by \";\"; save the file with one "
       "separator;"},
      {"Ship\tHull\n3;200\n",
       "2:0 the cells are separated by \";\", the header's by a tab; save the file with one "
       "separator;"},
      // A column formatted with thousands separators: one problem for it.
      {"Ship,Hull,Speed\n3,\"1,200\",\"1,300\"\n4,\"2,000\",5\n",
       "2:2 Hull: \"1,200\": remove the thousands separator (and so in 1 more cell of this "
       "column);2:3 Speed: \"1,300\": remove the thousands separator;"},
      // A column without a name that holds anything else than row numbers.
      {",Ship,Hull\n0,3,200\nx,4,300\n2,5,\ny,6,\n",
       "3:1 \"x\" in a column without a name; name the column, or remove it;"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, kPresent);
    EXPECT_EQ(Problems(patch), c.problems) << c.csv;
    EXPECT_EQ(Changes(patch), "") << c.csv;
  }
}

// Values at the ends of what a field holds, for relative changes.
ship::ShipTable EdgeTable() {
  ship::ShipTable table = kPresent;
  ship::ShipRecord& record = table.records[0];
  record.Hull = 0;
  record.Speed = -7;
  record.FwdShield = 32000;
  record.RearShield = 32767;
  record.EnginePower = -32768;
  table.slots[0][0] = {15, 25, -15, 1};
  return table;
}

TEST(ReadPatch, ARelativeCellChangesTheValueItFindsRoundedAsTheBoxesRound) {
  const ship::ShipTable present = EdgeTable();
  struct Case {
    std::string csv;
    std::string changes;
  };
  const Case cases[] = {
      // 0 stays 0; a negative doubles; 32000 less a tenth.
      {"Ship,Hull,Speed,FwdShield\n0,*1.1,*2,-10%\n", "0 Speed -14;0 FwdShield 28800;"},
      // Halves to even: 16.5, 27.5, -16.5, 3.5.
      {"Ship,Slot0.XAxis,Slot0.YAxis,Slot0.ZAxis,Slot0.ProjCount\n0,*1.1,*1.1,*1.1,+=2.5\n",
       "0 Slot0.XAxis 16;0 Slot0.YAxis 28;0 Slot0.ZAxis -16;0 Slot0.ProjCount 4;"},
      {"Ship,Speed,Hull\n0,+=25,-=25\n", "0 Speed 18;0 Hull -25;"},
      // The int16 ends, kept where the change keeps them.
      {"Ship,RearShield,EnginePower\n0,+=0,-=0\n", ""},
      {"Ship,RearShield,EnginePower\n0,-=1,*0.5\n", "0 RearShield 32766;0 EnginePower -16384;"},
      // The Unicode minus, spaces around, and "+1200", which is the whole number.
      {"Ship,Speed,Hull,FwdShield\n0,\xE2\x88\x92=3, +50% ,+1200\n",
       "0 Speed -10;0 FwdShield 1200;"},
      {"Ship,Speed\n0,\xE2\x88\x92"
       "100%\n",
       "0 Speed 0;"},
      // A decimal comma where the separator is ";".
      {"Ship;Speed;FwdShield\n0;*1,5;-12,5%\n", "0 Speed -10;0 FwdShield 28000;"},
      // In a name it is a name.
      {"Ship,LongName\n0,*1.1\n", "0 LongName \"*1.1" + std::string(20, ' ') + "\";"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, present);
    EXPECT_EQ(Problems(patch), "") << c.csv;
    EXPECT_EQ(Changes(patch), c.changes) << c.csv;
  }
  const ship::Patch relative = ship::ReadPatch("Ship,Speed,Hull\n0,*1.1,5\n", present);
  ASSERT_EQ(relative.changes.size(), 2u);
  EXPECT_EQ(relative.changes[0].relative, "*1.1");
  EXPECT_EQ(relative.changes[1].relative, "") << "a whole number is no relative change";
}

TEST(ReadPatch, ARelativeCellThatCannotBeReadOrLeavesTheRangeIsAProblem) {
  const ship::ShipTable present = EdgeTable();
  struct Case {
    std::string csv;
    std::string problems;
  };
  const Case cases[] = {
      {"Ship,RearShield,EnginePower,FwdShield\n0,+=1,-=1,*2\n",
       "2:2 RearShield: \"+=1\" makes 32768 of 32767, outside -32768..32767;"
       "2:3 EnginePower: \"-=1\" makes -32769 of -32768, outside -32768..32767;"
       "2:4 FwdShield: \"*2\" makes 64000 of 32000, outside -32768..32767;"},
      {"Ship,Hull,Speed,FwdShield,RearShield\n0,*,+=x,*-1,+%\n",
       "2:2 Hull: \"*\" is not a change that can be read; write *1.1, +10%, -10%, +=25 or -=25;"
       "2:3 Speed: \"+=x\" is not a change that can be read; write *1.1, +10%, -10%, +=25 or "
       "-=25;"
       "2:4 FwdShield: \"*-1\" is not a change that can be read; write *1.1, +10%, -10%, +=25 or "
       "-=25;"
       "2:5 RearShield: \"+%\" is not a change that can be read; write *1.1, +10%, -10%, +=25 or "
       "-=25;"},
      {"Ship,Hull\n0,10%\n",
       "2:2 Hull: \"10%\" is a percentage without a sign (a spreadsheet's 0.1 shown as a "
       "percentage?); write +10% or -10%, in a column formatted as text;"},
      {"Ship,Hull\n0,*1.0000000000001\n",
       "2:2 Hull: \"*1.0000000000001\" is not a change that can be read; write *1.1, +10%, -10%, "
       "+=25 or -=25;"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, present);
    EXPECT_EQ(Problems(patch), c.problems) << c.csv;
    EXPECT_EQ(Changes(patch), "") << c.csv;
  }
}

// The shapes that tools' settings give a whole file or column, read right or told once.
TEST(ReadPatch, TakesWhatToolsWriteBesideTheirCells) {
  struct Case {
    std::string csv;
    std::string changes;
    std::string notes;
  };
  const Case cases[] = {
      // The Unicode minus sign; a decimal comma where the separator is ";".
      {"Ship,Speed\n3,\xE2\x88\x92"
       "8\n",
       "3 Speed -8;", ""},
      {"Ship;Hull;Speed\n3;1200,0;\xE2\x88\x92"
       "7,00\n",
       "3 Hull 1200;3 Speed -7;", ""},
      // Spaces around header names; a form feed that ends a sheet.
      {"Ship , Slot7.ProjCount   \n3,9\n", "3 Slot7.ProjCount 9;", ""},
      {"Ship,Hull\n3,200\n\f", "3 Hull 200;", ""},
      {"Ship,Hull\r\n3,200\f\r\n", "3 Hull 200;", ""},
      // A quoted missing-value marker is a name like another.
      {"Ship,LongName\n3,\"NA\"\n", "3 LongName \"NA" + std::string(22, ' ') + "\";", ""},
      // An exponent form far from the present value, or the present value itself.
      {"Ship,Hull,Speed\n3,1.2E+03,6.31E+02\n", "3 Hull 1200;", ""},
      // Byte order marks inside the text, even inside a cell: left out, and told once.
      {"\xFF\xFES\0h\0i\0p\0,\0H\0u\0l\0l\0\n\0003\0,\0002\0\xFF\xFE\x30\0\x30\0\n\0\xFF\xFE"s,
       "3 Hull 200;",
       "2 byte order marks inside the text (as Gnumeric writes one in each piece of UTF-16): left "
       "out;"},
      {"Ship,Hull\n3,2\xEF\xBB\xBF"
       "00\n",
       "3 Hull 200;",
       "1 byte order mark inside the text (as Gnumeric writes one in each piece of UTF-16): left "
       "out;"},
      // The thousands rule leaves a zero's decimals alone.
      {"Ship,Hull\n3,0.000\n", "3 Hull 0;", ""},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, kPresent);
    EXPECT_EQ(Problems(patch), "") << c.csv;
    EXPECT_EQ(Changes(patch), c.changes) << c.csv;
    std::string notes;
    for (const std::string& note : patch.notes) notes += note + ";";
    EXPECT_EQ(notes, c.notes) << c.csv;
  }
}

TEST(ReadPatch, RefusesWhatToolsWriteWithTheirFix) {
  struct Case {
    std::string csv;
    std::string problems;
  };
  const std::string r_fix = "save with na = \"\" (R) or na_rep='' (pandas)";
  const Case cases[] = {
      // Missing-value markers: unquoted in a text column, in any form in a number column; once
      // for a column.
      {"Ship,ShortName,LongName,Hull\n3,NA,\"NA\",\"NaN\"\n4,NA,,NA\n5,,None,\n",
       "2:2 ShortName: \"NA\" without quotes is a missing value as R and pandas write one; " +
           r_fix +
           " (and so in 1 more cell of this column);"
           "2:4 Hull: \"NaN\" is a missing value as R and pandas write one; " +
           r_fix +
           " (and so in 1 more cell of this column);"
           "4:3 LongName: \"None\" without quotes is a missing value as R and pandas write one; " +
           r_fix + ";"},
      {"Release,Ship,ListText,Speed\nNA,3,#N/A,nan\n",
       "2:1 Release: \"NA\" without quotes is a missing value as R and pandas write one; " + r_fix +
           ";2:3 ListText: \"#N/A\" without quotes is a missing value as R and pandas write one; " +
           r_fix + ";2:4 Speed: \"nan\" is a missing value as R and pandas write one; " + r_fix +
           ";"},
      {"Ship,CPFileName,Speed\n3,NULL,N/A\n",
       "2:2 CPFileName: \"NULL\" without quotes is a missing value as R and pandas write one; " +
           r_fix + ";2:3 Speed: \"N/A\" is a missing value as R and pandas write one; " + r_fix +
           ";"},
      // A column rounded by its display format: once for the column.
      {"Ship,Hull,Speed\n1,5.95E+03,4.15E+02\n2,1.60E+03,3.4E+02\n3,1.2E+03,6.3E+02\n",
       "2:2 Hull: \"5.95E+03\" looks rounded by the spreadsheet's number format; format the "
       "column as a plain number (and so in 1 more cell of this column);"
       "3:3 Speed: \"3.4E+02\" looks rounded by the spreadsheet's number format; format the "
       "column as a plain number (and so in 1 more cell of this column);"},
      // Other separators and quotes: one problem that names them.
      {"Ship|Hull\n3|200\n4|300\n",
       "1:0 the header's names are separated by \"|\", which CSV does not use; save the file with "
       "commas, semicolons or tabs between the cells (sqlite3: .mode csv);"},
      {"'Ship','Hull'\n3,200\n'4','300'\n",
       "1:0 the header's names are quoted with \"'\", which CSV does not use; save the cells in "
       "double quotes (\"), or without quotes (sqlite3: .mode csv);"},
      {"\"Ship\" \"Hull\"\n\"1\" 3 200\n",
       "1:0 the header's names are separated by spaces, which CSV does not use; save the file "
       "with commas, semicolons or tabs between the cells (R: write.csv);"},
      // The thousands rule: a leading zero, or four digits before the comma, is none.
      {"Ship;Hull;Speed\n3;0.500;1234,567\n",
       "2:2 Hull: \"0.500\" is not a whole number;2:3 Speed: \"1234,567\" is not a whole number;"},
      {"Ship,Hull\n3,\"1234,567\"\n", "2:2 Hull: \"1234,567\" is not a whole number;"},
      // A separator inside a quoted name is the name's.
      {"Ship;\"Long,Name\"\n3;x\n",
       "1:2 unknown column \"Long,Name\"; did you mean \"LongName\"?;"},
      // A tab in a name of a TSV with Miller's escapes (\t, \\) is a control character.
      {"Ship\tLongName\tCPFileName\n3\tA\\tB\tC\\\\\\\\D\n",
       "2:2 LongName: \"A\\x09B\" holds a control character; write its byte as \\xHH;"},
  };
  for (const Case& c : cases) {
    const ship::Patch patch = ship::ReadPatch(c.csv, kPresent);
    EXPECT_EQ(Problems(patch), c.problems) << c.csv;
    EXPECT_EQ(Changes(patch), "") << c.csv;
  }
}

// A cell in exponent form is taken for a rounded one only where it is the present value at the
// cell's own digits: 999 shows as 9.99E+02 and 600 as 6E+02, but 9995 as 1.00E+04.
TEST(ReadPatch, AnExponentFormIsRoundedOnlyAtItsOwnDigits) {
  ship::ShipTable present = kPresent;
  present.records[3].Hull = 999;
  present.records[3].Speed = 600;
  present.records[3].FwdShield = 9995;
  present.records[3].RearShield = -9995;
  const ship::Patch taken = ship::ReadPatch("Ship,Hull,Speed\n3,1.00E+03,1e3\n", present);
  EXPECT_EQ(Problems(taken), "");
  EXPECT_EQ(Changes(taken), "3 Hull 1000;3 Speed 1000;");
  const ship::Patch rounded =
      ship::ReadPatch("Ship,FwdShield,RearShield\n3,1.00E+04,-1.00E+04\n", present);
  EXPECT_EQ(Problems(rounded),
            "2:2 FwdShield: \"1.00E+04\" looks rounded by the spreadsheet's number format; format "
            "the column as a plain number;"
            "2:3 RearShield: \"-1.00E+04\" looks rounded by the spreadsheet's number format; "
            "format the column as a plain number;");
}

// What a patch holds is bounded by the lines it reads: problems past 100 are counted, a header
// wider than a spreadsheet is refused, and the cells of a row past the header's only counted.
TEST(ReadPatch, ListsAHundredProblemsAndCountsTheRest) {
  std::string repeated = "Ship,Hull\n";
  for (int i = 0; i < 1000; ++i) repeated += "3,1\n";
  const ship::Patch patch = ship::ReadPatch(repeated, kPresent);
  ASSERT_EQ(patch.problems.size(), ship::kMostProblemsListed);
  EXPECT_EQ(patch.unlisted_problems, 899u);
  EXPECT_EQ(patch.problems.back().line, 102);

  const ship::Patch wide = ship::ReadPatch("Ship" + std::string(20000, ',') + "\n3\n", kPresent);
  EXPECT_EQ(Problems(wide),
            "1:0 the header has 20001 cells, more than the 16384 columns of a spreadsheet;");
  const ship::Patch long_row =
      ship::ReadPatch("Ship,Hull\n3,1" + std::string(100000, ',') + "\n", kPresent);
  EXPECT_EQ(Problems(long_row), "2:0 100002 cells where the header has 2;");
}

// A cell is quoted in a problem only up to 60 characters: a shared file's 50 MB cell is not
// echoed whole. What is cut is counted in characters, not bytes, and never splits one.
TEST(ReadPatch, AProblemQuotesALongCellOnlyInPart) {
  const std::string long_cell = "\xC3\xA9" + std::string(70, 'x') + "\xC3\xA9";
  const ship::Patch patch = ship::ReadPatch("Ship,Hull\n3," + long_cell + "\n", kPresent);
  EXPECT_EQ(Problems(patch), "2:2 Hull: \"\xC3\xA9" + std::string(59, 'x') +
                                 "\xE2\x80\xA6\" is not a whole number;");
}

TEST(ReadPatch, TellsWhatItPassesOverAndTheReleasesNamed) {
  const ship::Patch patch =
      ship::ReadPatch(",Release,Ship,Hull,,\n0,V1.1,3,200,,\n1,V1.0,4,,,\n2,V1.1,5,,,\n", kPresent);
  EXPECT_EQ(Problems(patch), "");
  EXPECT_EQ(patch.notes,
            std::vector<std::string>{
                "columns 1, 5, 6 have no name and hold only row numbers or nothing: passed over"});
  EXPECT_EQ(patch.releases, (std::vector<Release>{Release::V1_1, Release::V1_0}));
  const ship::Patch one = ship::ReadPatch("Ship,Hull,\n3,200,\n", kPresent);
  EXPECT_EQ(one.notes,
            std::vector<std::string>{
                "column 3 has no name and holds only row numbers or nothing: passed over"});
  EXPECT_TRUE(one.releases.empty());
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
  EXPECT_EQ(none.csv, "Release,Ship,ListText\n");
}

TEST(DiffToCsv, HoldsOnlyTheColumnsInWhichSomeRowDiffers) {
  ship::ShipTable after = kPresent;
  after.records[3].Hull = 1234;
  rt::StoreFixedText(after.records[3].ShortName, "A,B");
  after.slots[16][7].ProjCount = 9;
  const ship::TableDiff diff = ship::DiffToCsv(kPresent, after);
  EXPECT_EQ(diff.ships, 2);
  EXPECT_EQ(diff.csv,
            "Release,Ship,ListText,ShortName,Hull,Slot7.ProjCount\n"
            ",3,ZOR Fighter,\"A,B\",1234,\n"
            ",16,Advanced ZOR,,,9\n");
}

}  // namespace
