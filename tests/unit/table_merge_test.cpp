#include "ship/format/table_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/values.h"
#include "tools/sample_overlay.h"

namespace {

using ship::ShipTable;

const ShipTable kBase = tools::SampleTable(tools::kDefaultSeed);

std::string Labels(const std::vector<ship::MergedField>& fields) {
  std::string labels;
  for (const ship::MergedField& field : fields) {
    if (!labels.empty()) labels += "; ";
    labels += ship::FieldLabel(field.at) + ": " + ship::FieldValueText(field.at, field.base) +
              " / " + ship::FieldValueText(field.at, field.theirs) + " / " +
              ship::FieldValueText(field.at, field.yours);
  }
  return labels;
}

// Each case: what they changed and what you changed in the same base, and what the merge
// keeps. A field changed by one side only keeps that side's value; one changed by both to the
// same value is no conflict; one changed by both to different values takes the side asked.
TEST(TableMergeTest, EachFieldTakesTheSideThatChangedIt) {
  ShipTable theirs = kBase;
  ShipTable yours = kBase;
  theirs.records[5].Speed = 1390;                          // theirs only
  rt::StoreFixedText(theirs.records[0].ShortName, "AAA");  // both, differently
  rt::StoreFixedText(yours.records[0].ShortName, "ZZZ");
  theirs.slots[3][2].XAxis = 77;  // both, the same
  yours.slots[3][2].XAxis = 77;
  yours.records[1].Hull = 4321;  // yours only
  yours.slots[16][7].ProjCount = 9;
  theirs.slots[16][7].ProjCount = kBase.slots[16][7].ProjCount;  // theirs unchanged

  const ship::TableMerge merge = ship::MergeTables(kBase, theirs, yours);

  EXPECT_EQ(Labels(merge.their_changes),
            "ship 0 (Tolvek) ShortName: " + rt::ReadFixedText(kBase.records[0].ShortName) +
                " / AAA / ZZZ; ship 3 (ZOR Fighter) Slot2.XAxis: " +
                std::to_string(kBase.slots[3][2].XAxis) +
                " / 77 / 77; ship 5 (ZOR Bomber) Speed: " + std::to_string(kBase.records[5].Speed) +
                " / 1390 / " + std::to_string(kBase.records[5].Speed));
  ASSERT_EQ(merge.conflicts.size(), 1u);
  EXPECT_EQ(ship::FieldLabel(merge.conflicts[0].at), "ship 0 (Tolvek) ShortName");

  for (const bool theirs_first : {false, true}) {
    SCOPED_TRACE(theirs_first ? "theirs in conflicts" : "yours in conflicts");
    const ShipTable& merged = theirs_first ? merge.theirs_in_conflicts : merge.yours_in_conflicts;
    ShipTable expected = yours;
    expected.records[5].Speed = 1390;
    if (theirs_first) expected.records[0].ShortName = theirs.records[0].ShortName;
    EXPECT_EQ(ship::TableFieldBytes(merged), ship::TableFieldBytes(expected));
  }
}

// Nobody changed anything, or only you did: the merge is yours and tells nothing.
TEST(TableMergeTest, WithoutTheirChangesTheMergeIsYours) {
  ShipTable yours = kBase;
  yours.records[7].LongName = kBase.records[8].LongName;
  const ship::TableMerge merge = ship::MergeTables(kBase, kBase, yours);
  EXPECT_TRUE(merge.their_changes.empty());
  EXPECT_TRUE(merge.conflicts.empty());
  EXPECT_TRUE(merge.yours_in_conflicts == yours);
  EXPECT_TRUE(merge.theirs_in_conflicts == yours);
}

// Only the file's fields are merged: a change in a room beyond the file's ships and slots (the
// ninth slot) is nobody's change, and yours stays there.
TEST(TableMergeTest, RoomsBeyondTheFileKeepYours) {
  ShipTable theirs = kBase;
  ShipTable yours = kBase;
  theirs.slots[0][8].XAxis = 5;
  yours.slots[0][8].XAxis = 6;
  const ship::TableMerge merge = ship::MergeTables(kBase, theirs, yours);
  EXPECT_TRUE(merge.their_changes.empty());
  EXPECT_EQ(merge.yours_in_conflicts.slots[0][8].XAxis, 6);
  EXPECT_EQ(merge.theirs_in_conflicts.slots[0][8].XAxis, 6);
}

// Values as a user reads them: numbers signed, names without their padding, a slot's field with
// its slot.
TEST(TableMergeTest, FieldsAreToldAsAUserReadsThem) {
  ShipTable table = kBase;
  table.records[6].RearShield = -250;
  rt::StoreFixedText(table.records[6].LongName, "Gun boat");
  table.slots[6][0].ZAxis = -1;
  std::vector<std::string> told;
  ship::ForEachFieldOf(table, 6, [&](const ship::FieldAt& at, const auto& member) {
    if (at.slot > 0) return;
    told.push_back(ship::FieldLabel(at) + " " + ship::FieldValueText(at, ship::FieldBytes(member)));
  });
  ASSERT_EQ(told.size(), 12u);
  EXPECT_EQ(told[1], "ship 6 (Gunboat) LongName Gun boat");
  EXPECT_EQ(told[4], "ship 6 (Gunboat) RearShield -250");
  EXPECT_EQ(told[10], "ship 6 (Gunboat) Slot0.ZAxis -1");
}

}  // namespace
