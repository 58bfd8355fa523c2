/*
 * Checks how the ship table is detected in, loaded from and saved to FLIGHT.OVL, judging the byte
 * accesses as well as the results. A test writes an overlay into a scratch folder and opens it as
 * file 1 under a hook that records reads, writes, reserves and flushes. It then runs detection,
 * loading or saving, and compares the recorded accesses, the table or the closed file's bytes with
 * what it expects. Sample overlays and sample tables made from one seed hold the same data, so a
 * load can be checked against a table that was never in a file.
 */
#include "ship/format/overlay_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/base/runtime_error.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unjournaled_save.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using namespace std::string_literals;
using ship::Release;

constexpr Release kReleases[] = {Release::V1_0, Release::V1_1, Release::V1_1a};
constexpr std::uint64_t kSeed = 7;

// One access as the hook saw it. The position counts from 1, so the byte at index 0 of the file's
// string has position 1; code that goes from one to the other adds or takes away 1.
struct Touch {
  std::int64_t position;
  std::size_t count;
  friend bool operator==(const Touch&, const Touch&) = default;
};

class OverlayIoTest : public ::testing::Test {
 protected:
  // Writes the bytes as FLIGHT.OVL and opens it as file 1, recording every access from now on.
  void Open(const std::string& bytes) {
    folder.Write("FLIGHT.OVL", bytes);
    // The hook is set before the file opens and takes the place of an earlier one, so a test that
    // installed its own gets the recording back by calling Open again. The lists are not emptied
    // here: a test that opens more than once clears those it checks.
    files.SetAccessHook([this](const rt::FileAccess& access) { Record(access); });
    files.OpenBinary(folder.PathOf("FLIGHT.OVL"), 1);
  }
  // Reads and writes by place; every access by its kind, in order: r, w, R(eserve), F(lush).
  // The looks at the open file (its size) are not accesses of its bytes.
  void Record(const rt::FileAccess& access) {
    using Kind = rt::FileAccess::Kind;
    // Kinds after Flush have no letter in the string below, and would index past its four letters.
    if (access.kind > Kind::Flush) return;
    if (access.kind == Kind::Read) reads.push_back({access.position, access.count});
    if (access.kind == Kind::Write) writes.push_back({access.position, access.count});
    order += "rwRF"[static_cast<int>(access.kind)];
    if (access.kind == Kind::Reserve) reserved = {access.position, access.count};
  }
  std::string Contents() {
    // The file is closed first, so that the bytes read are those a finished save leaves. File 1 is
    // then free, and a test has to call Open before it uses that number again.
    files.CloseAllFiles();
    return folder.Read("FLIGHT.OVL");
  }

  // Declared before the file table and so destroyed after it: the table goes while the folder
  // still exists.
  tests::ScratchFolder folder;
  rt::FileTable files;
  std::vector<Touch> reads;
  std::vector<Touch> writes;
  std::string order;
  Touch reserved{};
};

// Every byte of every field of the ship table changed, and the rooms beyond it as well.
ship::ShipTable Inverted(ship::ShipTable table) {
  // Flipping all bits makes each byte differ from what it was: 1200 is 0x04B0 and becomes 0xFB4F,
  // so both bytes change. Adding 1 would leave the high byte alone, and a byte that a save failed
  // to write could go unnoticed.
  for (auto& record : table.records) {
    for (const auto& place : fo::kShipFields) {
      ship::VisitField(record, place.field, [](auto& member) {
        // VisitField hands over either a 16-bit number or a fixed text, whose bytes are flipped
        // one by one. The cast is needed because ~ gives an int.
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>) {
          member = static_cast<std::int16_t>(~member);
        } else {
          for (char& byte : member.bytes) byte = static_cast<char>(~byte);
        }
      });
    }
  }
  for (auto& slots : table.slots) {
    for (auto& slot : slots) {
      for (const auto& place : fo::kSlotFields) {
        auto& value = ship::SlotValue(slot, place.field);
        value = static_cast<std::int16_t>(~value);
      }
    }
  }
  return table;
}

// The offsets of the bytes that loading and saving may touch.
std::set<std::int64_t> KnownOffsets(std::int32_t base) {
  // These offsets count from 0, so they compare directly with indexes into the file's string.
  std::set<std::int64_t> offsets;
  const auto add = [&](std::int64_t from, std::int64_t length) {
    for (std::int64_t i = 0; i < length; ++i) offsets.insert(from + i);
  };
  for (int s = 0; s < fo::kShips; ++s) {
    for (const auto& place : fo::kShipFields) {
      add(fo::FieldOffset(base, s, place.field), place.span.length);
    }
    for (int slot = 0; slot < fo::kSlots; ++slot) {
      for (const auto& place : fo::kSlotFields) {
        add(fo::FieldOffset(base, s, slot, place.field), place.span.length);
      }
    }
  }
  return offsets;
}

TEST_F(OverlayIoTest, DetectsTheFirstMatchingMarkerReadingNoFurther) {
  // The text goes index bytes into the stretch that is read for that release's marker. The default
  // is the index where a marker counts; the cases with 0 and 6 show that the same text elsewhere
  // in the stretch does not.
  struct Placed {
    Release place;
    std::string text;
    std::size_t index = fo::kMarkerIndex;
  };
  struct Case {
    const char* what;
    std::vector<Placed> placed;
    std::optional<Release> found;
    std::size_t reads;
    std::size_t size = 180000;
  };
  // The reads tell how far the search went: V1.0 is found with one, V1.1 with two, V1.1a or
  // nothing with three. V1.1a at the V1.1 place counts as V1.1, because its first four characters
  // match there. V1.1 at the V1.1a place is followed by the filler x, so it matches nothing. An
  // empty file still costs three reads and raises no error.
  const Case cases[] = {
      {"V1.0", {{Release::V1_0, "V1.0"}}, Release::V1_0, 1},
      {"V1.1", {{Release::V1_1, "V1.1"}}, Release::V1_1, 2},
      {"V1.1a", {{Release::V1_1a, "V1.1a"}}, Release::V1_1a, 3},
      {"V1.0 and V1.1", {{Release::V1_0, "V1.0"}, {Release::V1_1, "V1.1"}}, Release::V1_0, 1},
      {"V1.1 and V1.1a", {{Release::V1_1, "V1.1"}, {Release::V1_1a, "V1.1a"}}, Release::V1_1, 2},
      {"V1.1a at the V1.1 place", {{Release::V1_1, "V1.1a"}}, Release::V1_1, 2},
      {"V1.1 at the V1.1a place", {{Release::V1_1a, "V1.1"}}, std::nullopt, 3},
      {"marker at index 0", {{Release::V1_0, "V1.0", 0}}, std::nullopt, 3},
      {"marker at index 6", {{Release::V1_0, "V1.0", 6}}, std::nullopt, 3},
      {"lower case", {{Release::V1_0, "v1.0"}}, std::nullopt, 3},
      {"no marker", {}, std::nullopt, 3},
      {"empty file", {}, std::nullopt, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(c.size, 'x');
    for (const auto& placed : c.placed) {
      // The read position counts from 1 and the string from 0, hence the 1 taken away. The text
      // replaces as many filler bytes as it is long, so the file keeps its size.
      bytes.replace(fo::MarkerOf(placed.place).read_position - 1 + placed.index, placed.text.size(),
                    placed.text);
    }
    reads.clear();
    Open(bytes);
    EXPECT_EQ(ship::DetectRelease(files, 1), c.found);
    ASSERT_EQ(reads.size(), c.reads);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i], (Touch{fo::kMarkers[i].read_position, fo::kMarkerReadLength}));
    }
    files.CloseAllFiles();
  }
}

TEST_F(OverlayIoTest, SavingWithoutChangesLeavesEveryByte) {
  for (const Release release : kReleases) {
    SCOPED_TRACE(fo::MarkerOf(release).text);
    const std::string original = tools::SampleOverlay(release, kSeed);
    Open(original);
    ASSERT_EQ(ship::DetectRelease(files, 1), release);
    ship::ShipTable table;
    ship::LoadTable(files, 1, release, table);
    // Without this, a load and a save that were wrong in the same way could still give back the
    // original file.
    EXPECT_EQ(table, tools::SampleTable(kSeed));
    tests::SaveTable(files, 1, release, table);
    EXPECT_EQ(Contents(), original);
  }
}

TEST_F(OverlayIoTest, SavingChangesOnlyTheKnownBytesOfEachEntry) {
  for (const Release release : kReleases) {
    SCOPED_TRACE(fo::MarkerOf(release).text);
    const std::string original = tools::SampleOverlay(release, kSeed);
    const ship::ShipTable changed = Inverted(tools::SampleTable(kSeed));
    Open(original);
    tests::SaveTable(files, 1, release, changed);
    const std::string saved = Contents();

    ASSERT_EQ(saved.size(), original.size());
    std::set<std::int64_t> differing;
    for (std::size_t i = 0; i < saved.size(); ++i) {
      if (saved[i] != original[i]) differing.insert(static_cast<std::int64_t>(i));
    }
    // A set holds an offset once, so two fields sharing a byte would still pass the comparison
    // below; the count is what would show it.
    EXPECT_EQ(differing.size(), static_cast<std::size_t>(fo::kShips * fo::KnownBytesPerEntry()));
    EXPECT_EQ(differing, KnownOffsets(fo::MarkerOf(release).table_base));

    Open(saved);
    ship::ShipTable reloaded;
    ship::LoadTable(files, 1, release, reloaded);
    for (int s = 0; s < fo::kShips; ++s) {
      EXPECT_EQ(reloaded.records[s], changed.records[s]) << "ship " << s;
      for (int slot = 0; slot < fo::kSlots; ++slot) {
        EXPECT_EQ(reloaded.slots[s][slot], changed.slots[s][slot]) << s << "/" << slot;
      }
    }
    files.CloseAllFiles();
  }
}

TEST_F(OverlayIoTest, LoadAndSaveTouchTheSameFieldsInFileOrder) {
  const Release release = Release::V1_1;
  Open(tools::SampleOverlay(release, kSeed));
  ship::ShipTable table;
  ship::LoadTable(files, 1, release, table);
  // Only the letters start afresh here. The reads of the load stay in their list, to be compared
  // with those of the save.
  order.clear();
  tests::SaveTable(files, 1, release, table);

  // Saving first reads the marker place once, to check the file is still the one loaded, and
  // every field, to have what to put back; it makes room for the table, writes, and flushes
  // once after the last write.
  EXPECT_EQ(order, std::string(1 + 680, 'r') + "R" + std::string(680, 'w') + "F");
  // The load's 680 reads come first, at 0 to 679, then the marker read at 680, then the save's own
  // 680 from 681 on. The assertion stops the test if the list is shorter, since the iterators
  // below would run past its end.
  ASSERT_EQ(reads.size(), 680u + 1u + 680u);
  EXPECT_EQ(reads[680], (Touch{fo::MarkerOf(release).read_position, fo::kMarkerReadLength}));
  const std::vector<Touch> loaded(reads.begin(), reads.begin() + 680);
  EXPECT_EQ(std::vector<Touch>(reads.begin() + 681, reads.end()), loaded);
  EXPECT_EQ(writes, loaded);

  const std::int32_t base = fo::MarkerOf(release).table_base;
  // Room is asked for once and for the whole table, 17 entries of 224 bytes or 3808 in all,
  // including the bytes between the fields that are not written.
  EXPECT_EQ(reserved, (Touch{fo::PositionOf(base), 17u * 224u}));
  std::vector<int> per_ship(fo::kShips);
  std::int64_t free_from = fo::PositionOf(base);
  // Each field must start at or after the end of the one before, which shows both rising order and
  // no overlap: after 2 bytes at position 101 the next may start at 103 but not at 102. Dividing
  // the offset from the table's start by the stride gives the ship; with a stride of 224, offset
  // 450 belongs to ship 2.
  for (const Touch& touch : loaded) {
    EXPECT_GE(touch.position, free_from);
    free_from = touch.position + static_cast<std::int64_t>(touch.count);
    ++per_ship[(touch.position - 1 - base) / fo::kEntryStride];
  }
  EXPECT_LE(free_from, fo::PositionOf(fo::TableEnd(base)));
  EXPECT_EQ(per_ship, std::vector<int>(fo::kShips, 40));
}

TEST_F(OverlayIoTest, NamesComeBackWholeWhateverTheirBytes) {
  const Release release = Release::V1_0;
  const std::int32_t base = fo::MarkerOf(release).table_base;
  std::string bytes = tools::SampleOverlay(release, kSeed);
  // The s suffix keeps the zero byte, where a plain literal would end at it. The length is 3 + 20
  // + 1 = 24, exactly the field, so the replacement below shifts nothing after it.
  const std::string long_name = "A\0B"s + std::string(20, '\x7F') + "\xFF";
  bytes.replace(fo::FieldOffset(base, 4, fo::ShipField::ShortName), 3, "\0\0\0"s);
  bytes.replace(fo::FieldOffset(base, 4, fo::ShipField::LongName), 24, long_name);
  bytes.replace(fo::FieldOffset(base, 4, fo::ShipField::CPFileName), 5, "\r\n\t \0"s);
  Open(bytes);
  ship::ShipTable table;
  ship::LoadTable(files, 1, release, table);
  EXPECT_EQ(rt::ReadFixedText(table.records[4].ShortName), "\0\0\0"s);
  EXPECT_EQ(rt::ReadFixedText(table.records[4].LongName), long_name);
  EXPECT_EQ(rt::ReadFixedText(table.records[4].CPFileName), "\r\n\t \0"s);
}

TEST_F(OverlayIoTest, AFileThatEndsEarlyLoadsAsZeroBytes) {
  const Release release = Release::V1_1a;
  const fo::Marker& marker = fo::MarkerOf(release);
  // The file ends with its marker read; the whole table lies beyond it.
  Open(tools::SampleOverlay(release, kSeed).substr(0, marker.read_position - 1 + 13));
  ASSERT_EQ(ship::DetectRelease(files, 1), release);
  // The table starts full of sample values, so the zeros below can only come from the load, not
  // from a table that was left untouched.
  ship::ShipTable table = tools::SampleTable(kSeed);
  ship::LoadTable(files, 1, release, table);
  for (int s = 0; s < fo::kShips; ++s) {
    EXPECT_EQ(rt::ReadFixedText(table.records[s].ShortName), "\0\0\0"s);
    EXPECT_EQ(rt::ReadFixedText(table.records[s].LongName), std::string(24, '\0'));
    EXPECT_EQ(table.records[s].Hull, 0);
    EXPECT_EQ(table.slots[s][7], ship::WeaponSlot{});
  }
}

TEST_F(OverlayIoTest, RefusesToSaveIntoAFileWhoseMarkerIsGone) {
  const std::string replacement = tools::SampleOverlay(Release::V1_0, kSeed);
  Open(replacement);  // the V1.1 file loaded at start has since been replaced by a V1.0 one
  try {
    tests::SaveTable(files, 1, Release::V1_1, tools::SampleTable(kSeed + 1));
    ADD_FAILURE() << "saved";
  } catch (const rt::RuntimeError& error) {
    EXPECT_STREQ(error.what(), ship::kMarkerMissing);
  }
  // Equal bytes alone would also pass for a save that wrote and then put everything back; no write
  // may have been tried at all.
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(Contents(), replacement);
}

// A file cut short since it was loaded would get zero bytes where it lost its own.
TEST_F(OverlayIoTest, RefusesToSaveIntoAFileThatEndsBeforeItsTable) {
  const Release release = Release::V1_1;
  const fo::Marker& marker = fo::MarkerOf(release);
  const std::int64_t table_end = fo::TableEnd(marker.table_base);
  struct Case {
    const char* what;
    std::int64_t size;
    bool saved;
  };
  // Sizes count bytes, so a file of table_end bytes has its last one at table_end - 1. One byte
  // less is refused even though only bytes that a save leaves alone are lost: the table's whole
  // span has to be there. Hull's offset plus 1 keeps the first of its two bytes.
  const Case cases[] = {
      {"empty", 0, false},
      {"cut inside the marker read", marker.read_position - 1 + 9, false},
      {"cut between the marker and the table", marker.table_base - 1, false},
      {"cut inside a field", fo::FieldOffset(marker.table_base, 8, fo::ShipField::Hull) + 1, false},
      {"cut in the last entry's untouched bytes", table_end - 1, false},
      {"ends with the table", table_end, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cut = tools::SampleOverlay(release, kSeed).substr(0, c.size);
    writes.clear();
    Open(cut);
    const std::string error = [&]() -> std::string {
      try {
        tests::SaveTable(files, 1, release, Inverted(tools::SampleTable(kSeed)));
      } catch (const rt::RuntimeError& e) {
        return e.what();
      }
      return "";
    }();
    const std::string contents = Contents();
    if (c.saved) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(contents.size(), cut.size());
      EXPECT_NE(contents, cut);
    } else {
      // The same message is expected where the marker is cut off too, so a file that is too short
      // is not reported as one whose marker is gone.
      EXPECT_EQ(error, ship::kTableCut);
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(contents, cut);
    }
  }
}

// A save that fails puts back what it wrote, so that the file ends as it was; only when that
// fails too is the file told to be partly written.
TEST_F(OverlayIoTest, AFailedSaveWritesBackWhatItWrote) {
  using Kind = rt::FileAccess::Kind;
  const Release release = Release::V1_0;
  const std::string original = tools::SampleOverlay(release, kSeed);
  struct Case {
    const char* what;
    // Whether the hook fails the access, given its kind and how many writes came before it.
    std::function<bool(Kind, std::size_t)> fails;
    bool unchanged;
    std::string order;                    // of the accesses after the save's reads
    std::size_t fields_changed_left = 0;  // the first fields that keep the new bytes
  };
  const auto writes_after = [](std::size_t n) { return std::string(n, 'w'); };
  // The count given to a hook excludes the current write, so w == 99 is the 100th. That write is
  // put back as well, in case part of it reached the file, which makes 100 writes and a flush.
  // When writes keep failing, the first one of the putting back ends it, and 99 fields keep new
  // bytes. When each flush fails, the old bytes are all written back, yet the file is not reported
  // as unchanged, because that was never flushed.
  const Case cases[] = {
      {"the 100th write fails", [](Kind k, std::size_t w) { return k == Kind::Write && w == 99; },
       true, "R" + writes_after(100) + writes_after(100) + "F"},
      {"the first write fails", [](Kind k, std::size_t w) { return k == Kind::Write && w == 0; },
       true, "R" + writes_after(1) + writes_after(1) + "F"},
      {"the flush fails once", [](Kind k, std::size_t w) { return k == Kind::Flush && w == 680; },
       true, "R" + writes_after(680) + "F" + writes_after(680) + "F"},
      {"no room", [](Kind k, std::size_t) { return k == Kind::Reserve; }, true, "R"},
      {"every write from the 100th fails",
       [](Kind k, std::size_t w) { return k == Kind::Write && w >= 99; }, false,
       "R" + writes_after(100) + writes_after(1), 99},
      {"every flush fails", [](Kind k, std::size_t) { return k == Kind::Flush; }, false,
       "R" + writes_after(680) + "F" + writes_after(680) + "F", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(original);
    ship::ShipTable table;
    ship::LoadTable(files, 1, release, table);
    std::size_t writes_made = 0;
    std::string after_reads;
    // Set after the load, so that only the save's accesses are counted or made to fail.
    files.SetAccessHook([&](const rt::FileAccess& access) {
      if (access.kind != Kind::Read && access.kind <= Kind::Flush) {
        after_reads += "rwRF"[static_cast<int>(access.kind)];
      }
      // The access is judged before it is counted, and a failing write is counted too, so the
      // writes that put the fields back carry on from there and a rule such as w == 99 strikes
      // once.
      const bool fail = c.fails(access.kind, writes_made);
      if (access.kind == Kind::Write) ++writes_made;
      if (fail) throw rt::RuntimeError("Device I/O error");
    });
    try {
      tests::SaveTable(files, 1, release, Inverted(table));
      ADD_FAILURE() << "saved";
    } catch (const ship::SaveFailure& failure) {
      EXPECT_EQ(failure.FileUnchanged(), c.unchanged);
      // The first 16 characters are the cause; the message may go on after it.
      EXPECT_EQ(std::string(failure.what()).substr(0, 16), "Device I/O error");
    }
    EXPECT_EQ(after_reads, c.order);
    const std::string saved = Contents();
    if (c.unchanged) {
      EXPECT_TRUE(saved == original) << "the file changed";
      continue;
    }
    // Which fields keep the save's bytes: the loaded fields in order tell.
    Open(original);
    // From here the list holds the load's reads alone, so index i is the i-th field in file order,
    // the order in which the save wrote them.
    reads.clear();
    ship::LoadTable(files, 1, release, table);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const auto at = static_cast<std::size_t>(reads[i].position - 1);
      const bool written = saved.compare(at, reads[i].count, original, at, reads[i].count) != 0;
      // Inverted changed each byte of each field, so a field that differs was written and not put
      // back. With 99 left, fields 0 to 98 must differ and 99 to 679 must not.
      EXPECT_EQ(written, i < c.fields_changed_left) << "field " << i;
    }
    files.CloseAllFiles();
  }
}

}  // namespace
