// --apply of patches as spreadsheets and data tools save them by default or by a common option:
// each is taken, changing exactly its fields, or refused with one problem that says what to do.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "ship/format/table_fields.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

// Gives the fixture's bytes as they are; binary mode keeps line ends and UTF-16 text from being
// translated. A file that cannot be opened gives an empty string and no error, so the caller has
// to check for that.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(FIXTURES_DIR) + "/real-tools/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The edits of the fixtures, on the sample they were made from.
enum Edits { kNone, kHullAndName, kHullNameAndSpeed };

// Builds the whole file that a patch should lead to, starting from the same sample each time. Both
// replacements and the one for Speed put in exactly as many bytes as they take out, so the offsets
// of later fields hold and the file keeps its size.
std::string Edited(Edits edits) {
  std::string bytes = tools::SampleOverlay(Release::V1_1, tools::kDefaultSeed);
  const std::int32_t base = fo::MarkerOf(Release::V1_1).table_base;
  // This relies on the order of the enumerators: kHullNameAndSpeed comes after kHullAndName and so
  // includes its edits, with Speed added below. An enumerator put between or after them would get
  // the Hull and LongName edits too.
  if (edits >= kHullAndName) {
    bytes.replace(fo::FieldOffset(base, 3, fo::ShipField::Hull), 2, ship::EncodeInt16(1200));
    // LongName is 24 bytes wide. The name has 22 characters, and the two spaces at its end fill
    // the field; a shorter text would pull the rest of the file forward.
    bytes.replace(fo::FieldOffset(base, 1, fo::ShipField::LongName), 24,
                  "Marlin Assault Fighter  ");
  }
  if (edits == kHullNameAndSpeed) {
    bytes.replace(fo::FieldOffset(base, 3, fo::ShipField::Speed), 2, ship::EncodeInt16(700));
  }
  return bytes;
}

// One fixture and what the program must do with it. A refused patch has exit code 1 and kNone,
// since the file must stay as it was; kNone with exit code 0 is a patch that is taken but changes
// nothing.
struct Case {
  const char* file;
  int exit_code;
  Edits edits;
  // The text is compared whole, so an empty one means that the program must print nothing there. A
  // patch that is taken may still have a message, as for an unnamed column that is passed over.
  std::string err;  // what standard error says, after the program's name
};

// Equal problems in one column share a line that names the first cell and counts the rest, and the
// closing total counts those lines, not the cells. In r-write-csv-na.csv, Release has two such
// cells and Hull and Speed one each: four cells, but 3 problems.
const Case kCases[] = {
    {"libreoffice-comma-quoted.csv", 0, kHullAndName, ""},
    {"libreoffice-semicolon.csv", 0, kHullAndName, ""},
    {"libreoffice-unicode-text-utf16.txt", 0, kHullAndName, ""},
    {"gnumeric-default.csv", 0, kHullAndName, ""},
    {"gnumeric-semicolon.txt", 0, kHullAndName, ""},
    {"gnumeric-utf16le.txt", 0, kHullAndName, ""},
    {"pandas-default-index.csv", 0, kHullAndName,
     "mod: column 1 has no name and holds only row numbers or nothing: passed over\n"},
    {"pandas-diff-default-index.csv", 0, kHullNameAndSpeed,
     "mod: column 1 has no name and holds only row numbers or nothing: passed over\n"},
    {"pandas-diff-floats.csv", 0, kHullNameAndSpeed, ""},
    {"csvsql-query.csv", 0, kNone, ""},
    {"csvformat-tsv.tsv", 0, kNone, ""},
    {"miller-tsv.tsv", 0, kNone, ""},
    {"miller-semicolon-quoted.csv", 0, kNone, ""},
    {"gnumeric-format-preserve.txt", 0, kHullAndName, ""},
    {"gnumeric-utf16.txt", 0, kHullAndName,
     "mod: 3 byte order marks inside the text (as Gnumeric writes one in each piece of UTF-16): "
     "left out\n"},
    {"xls2csv.csv", 0, kHullAndName, ""},
    {"visidata.csv", 0, kHullAndName, ""},
    {"awk-padded-header.csv", 0, kHullAndName, ""},
    {"r-write-csv-na-empty.csv", 0, kHullNameAndSpeed, ""},
    {"pandas-decimal-comma.csv", 0, kHullNameAndSpeed, ""},
    {"r-write-csv-na.csv", 1, kNone,
     "mod line 2, column 1: Release: \"NA\" without quotes is a missing value as R and pandas "
     "write one; save with na = \"\" (R) or na_rep='' (pandas) (and so in 1 more cell of this "
     "column)\n"
     "mod line 2, column 5: Hull: \"NA\" is a missing value as R and pandas write one; save with "
     "na = \"\" (R) or na_rep='' (pandas)\n"
     "mod line 2, column 6: Speed: \"NA\" is a missing value as R and pandas write one; save with "
     "na = \"\" (R) or na_rep='' (pandas)\n"
     "3 problems in mod; FLIGHT.OVL was not changed\n"},
    {"pandas-na-rep-nan.csv", 1, kNone,
     "mod line 2, column 1: Release: \"NaN\" without quotes is a missing value as R and pandas "
     "write one; save with na = \"\" (R) or na_rep='' (pandas) (and so in 1 more cell of this "
     "column)\n"
     "mod line 2, column 5: Hull: \"NaN\" is a missing value as R and pandas write one; save with "
     "na = \"\" (R) or na_rep='' (pandas)\n"
     "mod line 2, column 6: Speed: \"NaN\" is a missing value as R and pandas write one; save with "
     "na = \"\" (R) or na_rep='' (pandas)\n"
     "mod line 3, column 4: LongName: \"NaN\" without quotes is a missing value as R and pandas "
     "write one; save with na = \"\" (R) or na_rep='' (pandas)\n"
     "4 problems in mod; FLIGHT.OVL was not changed\n"},
    {"libreoffice-exponent-format.csv", 1, kNone,
     "mod line 3, column 9: Hull: \"5.95E+03\" looks rounded by the spreadsheet's number format; "
     "format the column as a plain number (and so in 9 more cells of this column)\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
    {"sqlite3-list.txt", 1, kNone,
     "mod line 1: the header's names are separated by \"|\", which CSV does not use; save the "
     "file with commas, semicolons or tabs between the cells (sqlite3: .mode csv)\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
    {"sqlite3-quote.txt", 1, kNone,
     "mod line 1: the header's names are quoted with \"'\", which CSV does not use; save the "
     "cells in double quotes (\"), or without quotes (sqlite3: .mode csv)\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
    {"r-write-table.txt", 1, kNone,
     "mod line 1: the header's names are separated by spaces, which CSV does not use; save the "
     "file with commas, semicolons or tabs between the cells (R: write.csv)\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
    {"libreoffice-thousands-format.csv", 1, kNone,
     "mod line 3, column 9: Hull: \"5,947\": remove the thousands separator (and so in 13 more "
     "cells of this column)\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
    {"libreoffice-windows-1252.csv", 1, kNone,
     "mod line 3: byte 27 of the line, \\xF6, is not UTF-8 (a Windows code page?); save the file "
     "as \"CSV UTF-8\"\n"
     "1 problem in mod; FLIGHT.OVL was not changed\n"},
};

// Puts the program's name before each line, so the table above can leave it out. Empty text has no
// lines and stays empty; a last line without a line end would gain one.
std::string Prefixed(const std::string& lines) {
  std::string out;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) out += "tolvek-ship-editor: " + line + "\n";
  return out;
}

TEST(RealTools, EachSavedPatchIsTakenExactlyOrRefusedOnceWithTheFix) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // A new folder for each case, so that neither a changed FLIGHT.OVL nor a backup from one patch
    // can affect the next.
    tests::ScratchFolder folder;
    const std::string stock = Edited(kNone);
    folder.Write("FLIGHT.OVL", stock);
    const std::string patch = Fixture(c.file);
    // An empty patch here means a missing or unreadable fixture, and the test stops rather than
    // report how the program treats an empty file.
    ASSERT_FALSE(patch.empty());
    // Each fixture is saved under the name mod, which is why the expected messages say mod
    // whatever the fixture is called. The name has no extension either, so the format has to be
    // told from the content.
    folder.Write("mod", patch);
    const tests::ProgramRun run =
        tests::RunProgram(EDITOR_PROGRAM, {"--apply", "mod"}, folder.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(run.err, Prefixed(c.err));
    // The whole file is compared, not just the edited fields, so a stray change anywhere fails the
    // case. For a refused patch the expected bytes are those of the stock file.
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), Edited(c.edits)), "");
  }
}

}  // namespace
