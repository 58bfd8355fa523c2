// The file table and the copy, as every platform has them: the same words for the same causes.
// It runs in the Linux build and in the Windows one (under Wine); what only one system has is
// tried in files_posix_test.cpp and tests/windows/files_win32_test.cpp.

#include "runtime/base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/base/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

using tests::ErrorOf;

// Each test gets its own scratch folder and an empty table, drives the table or the copy
// functions, then looks at the folder itself to see what reached the disk. The folder must stay
// declared first: path is built from it, and members are destroyed in reverse, so the table goes
// before the folder does. Failures are compared as text through ErrorOf, which gives "no error"
// when nothing was thrown. Positions in a file count from 1, not 0.
class FileTableTest : public ::testing::Test {
 protected:
  tests::ScratchFolder folder;
  rt::FileTable files;
  std::string path = folder.PathOf("FLIGHT.OVL");
};

// The file comes into being at the open, with no write needed. Reading three bytes of it gives
// three zero bytes but must not make it grow, so it is still empty after closing.
TEST_F(FileTableTest, OpenBinaryCreatesAMissingFileEmpty) {
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.ReadAt(1, 1, 3), "\0\0\0"s);
  files.CloseAllFiles();
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL"));
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "");
}

TEST_F(FileTableTest, ReadsZeroBytesBeyondTheEnd) {
  folder.Write("FLIGHT.OVL", "ABC");
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.ReadAt(1, 1, 3), "ABC");
  // Bytes 2 and 3 are there and the other three lie past the end: the result has the length asked
  // for, filled up with zero bytes, and a short read raises no error.
  EXPECT_EQ(files.ReadAt(1, 2, 5), "BC\0\0\0"s);
  EXPECT_EQ(files.ReadAt(1, 1000, 2), "\0\0"s);
  EXPECT_EQ(files.ReadAt(1, 3, 0), "");
}

TEST_F(FileTableTest, WritesInPlaceAndGrowsTheFileWithZeroBytes) {
  folder.Write("FLIGHT.OVL", "ABCDEF");
  files.OpenBinary(path, 1);
  files.WriteAt(1, 2, "xy");
  // The file ends at byte 6, so a write at 9 leaves 7 and 8 to be filled with zeros and the size
  // becomes 9. That D, E and F survive shows that the open does not empty a file that stands.
  files.WriteAt(1, 9, "Z");
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "AxyDEF\0\0Z"s);
}

// The size as the file has it now, whoever changed it since it was opened.
TEST_F(FileTableTest, SizeIsWhatTheFileHoldsNow) {
  folder.Write("FLIGHT.OVL", "ABCDEF");
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.Size(1), 6);
  files.WriteAt(1, 10, "x");
  EXPECT_EQ(files.Size(1), 10);
  // The file is cut behind the table's back while number 1 is open, so a size remembered from the
  // write (10) would be wrong here.
  std::filesystem::resize_file(path, 2);
  EXPECT_EQ(files.Size(1), 2);
  EXPECT_EQ(ErrorOf([&] { files.Size(2); }), "Bad file name or number");
}

// Reads come from a buffer of a stretch of the file: against a model of the file, reads of
// every size and place (across a stretch's end, the file's end and past it) see what was
// written through either of two numbers, and what another program wrote once the file was
// looked at again.
TEST_F(FileTableTest, BufferedReadsSeeTheFileAsWrittenAndAsLookedAt) {
  // The model is the plain string that the file should equal after each step. Its letters repeat
  // every 23 bytes, which divides neither 4096 nor 65536, so bytes taken from a place that far off
  // show as wrong letters: 65536 leaves 9 over, for instance.
  std::string model(150000, '\0');
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>('a' + i % 23);
  folder.Write("FLIGHT.OVL", model);
  files.OpenBinary(path, 1);
  files.OpenBinary(path, 2);
  // The seed is fixed, so a failing step comes again on the next run with the same library.
  std::mt19937 random(24);
  // Both ends are included: pick(9) has ten outcomes, and an index needs the size less one.
  const auto pick = [&](std::size_t most) {
    return std::uniform_int_distribution<std::size_t>(0, most)(random);
  };
  // Places near a stretch's end and the file's, where a buffer goes wrong, and reads of every
  // size there: within a stretch, across its end, and longer than one.
  const auto place = [&] {
    const std::size_t near[] = {4096, 65536, model.size()};
    // The result lies up to 24 bytes to either side of the chosen place. The smallest is 4096 - 24
    // = 4072, so the unsigned subtraction cannot wrap. The end is taken from the model at each
    // call and so follows the file as it grows.
    return near[pick(std::size(near) - 1)] + pick(24) - pick(24);
  };
  for (int step = 0; step < 6000; ++step) {
    const std::size_t at = place();
    // One time in nine the count may go up to 70000, which is more than 65536; otherwise it is at
    // most 24, and may be zero.
    const std::size_t count = pick(8) == 0 ? pick(70000) : pick(24);
    const int number = 1 + static_cast<int>(pick(1));
    // The model counts from 0 and the table from 1, so offset 4072 is position 4073.
    const auto position = static_cast<std::int64_t>(at) + 1;
    // Of ten outcomes one writes through the table, one writes from outside, and the other eight
    // read.
    switch (pick(9)) {
      case 0: {
        const std::string bytes(1 + pick(11), static_cast<char>('A' + step % 26));
        files.WriteAt(number, position, bytes);
        // The model must grow before the replace, which throws for a start past the end. With
        // 150000 bytes, a write of 5 at offset 150010 makes it 150015, and the ten bytes between
        // are zeros, as in the file.
        if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), '\0');
        model.replace(at, bytes.size(), bytes);
        break;
      }
      case 1: {
        // Another program writes in place; a look at the file shows it.
        std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string bytes = "other" + std::to_string(step);
        // The start is held to the file's end, so an outside write overwrites or appends but
        // leaves no gap; the model below uses the same start.
        other.seekp(static_cast<std::streamoff>(std::min(at, model.size())));
        other.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing pushes the stream's own buffer out to the file; without it the table could look
        // before the bytes are there.
        other.close();
        const std::size_t from = std::min(at, model.size());
        if (model.size() < from + bytes.size()) model.resize(from + bytes.size(), '\0');
        model.replace(from, bytes.size(), bytes);
        // Both numbers take a look, since the next read may go through either. Even steps look by
        // asking the size, odd ones by locking. The locks are shared because the two numbers hold
        // theirs together, and with no patience each must be granted at once.
        for (int looked = 1; looked <= 2; ++looked) {
          if (step % 2 == 0) {
            EXPECT_EQ(files.Size(looked), static_cast<std::int64_t>(model.size()));
          } else {
            EXPECT_TRUE(files.Lock(looked, rt::LockKind::Shared, std::chrono::milliseconds(0)));
          }
        }
        break;
      }
      default: {
        // substr throws for a start past the end, hence the test first. The resize then adds the
        // zeros a read owes: at offset 149998 of 150000, a count of 5 expects two letters and
        // three zeros.
        std::string expected = at < model.size() ? model.substr(at, count) : "";
        expected.resize(count, '\0');
        ASSERT_EQ(files.ReadAt(number, position, count), expected)
            << "step " << step << ": " << count << " bytes at " << position;
      }
    }
  }
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), model);
}

TEST_F(FileTableTest, RefusesPositionsBeforeTheFirstByteOrBeyond64Bits) {
  folder.Write("FLIGHT.OVL", "ABC");
  files.OpenBinary(path, 1);
  // The lowest value is among them because taking 1 from it, to get an offset, would overflow.
  const std::int64_t positions[] = {0, -1, std::numeric_limits<std::int64_t>::min()};
  for (const std::int64_t position : positions) {
    EXPECT_EQ(ErrorOf([&] { files.ReadAt(1, position, 1); }), "Bad record number") << position;
    EXPECT_EQ(ErrorOf([&] { files.WriteAt(1, position, "x"); }), "Bad record number") << position;
  }
  const std::int64_t last = std::numeric_limits<std::int64_t>::max();
  // Two bytes from the last position would end one past what 64 bits can hold, so the end of the
  // range is checked and not just its start.
  EXPECT_EQ(ErrorOf([&] { files.ReadAt(1, last, 2); }), "Bad record number");
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "ABC");
}

TEST_F(FileTableTest, NextFileNumberIsTheLowestFreeOne) {
  EXPECT_EQ(files.NextFileNumber(), 1);
  folder.Write("a", "");
  files.OpenBinary(folder.PathOf("a"), 1);
  // One file may be open under several numbers at once. Leaving out 3 makes a gap, which must be
  // found before 5; once 1 is closed, it wins over 3.
  files.OpenBinary(folder.PathOf("a"), 2);
  files.OpenBinary(folder.PathOf("a"), 4);
  EXPECT_EQ(files.NextFileNumber(), 3);
  files.Close(1);
  EXPECT_EQ(files.NextFileNumber(), 1);
  files.CloseAllFiles();
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(files.NextFileNumber(), 1);
}

TEST_F(FileTableTest, RunsOutOfFileNumbers) {
  folder.Write("a", "");
  // With each number up to the highest in use, asking for a free one raises an error instead of
  // giving a number out of range.
  for (int number = 1; number <= rt::FileTable::kMaxFileNumber; ++number) {
    files.OpenReadOnly(folder.PathOf("a"), number);
  }
  EXPECT_EQ(ErrorOf([&] { files.NextFileNumber(); }), "Too many files");
}

TEST_F(FileTableTest, NamesWhatIsWrongWithAFileNumber) {
  folder.Write("a", "");
  files.OpenBinary(folder.PathOf("a"), 1);
  const std::string a = folder.PathOf("a");
  // Number 1 stays open throughout and 2 is never opened, so the rows cover a number outside the
  // range on either side, one already taken, and one with no file behind it.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { files.OpenBinary(a, 0); }, "Bad file name or number"},
      {[&] { files.OpenBinary(a, rt::FileTable::kMaxFileNumber + 1); }, "Bad file name or number"},
      {[&] { files.OpenBinary(a, 1); }, "File already open"},
      {[&] { files.ReadAt(2, 1, 1); }, "Bad file name or number"},
      {[&] { files.WriteAt(2, 1, "x"); }, "Bad file name or number"},
      {[&] { files.Close(2); }, "Bad file name or number"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ErrorOf(cases[i].first), cases[i].second) << "case " << i;
  }
}

TEST_F(FileTableTest, NamesWhyAnOpenFailed) {
  folder.Write("plain", "");
  std::filesystem::create_directory(folder.PathOf("folder"));
  struct Case {
    // A pointer to the member function lets one table of cases drive all three ways to open.
    // OpenBinary has no row for "missing", since it would create that file.
    void (rt::FileTable::*open)(std::string_view, int);
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {&rt::FileTable::OpenForSave, "missing", "File not found"},
      {&rt::FileTable::OpenReadOnly, "missing", "File not found"},
      {&rt::FileTable::OpenBinary, "no/such/folder/FLIGHT.OVL", "Path not found"},
      {&rt::FileTable::OpenForSave, "plain/FLIGHT.OVL", "Path not found"},
      {&rt::FileTable::OpenBinary, "folder", "Path/File access error"},
      {&rt::FileTable::OpenForSave, "folder", "Path/File access error"},
      {&rt::FileTable::OpenReadOnly, "folder", "Path/File access error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { (files.*c.open)(folder.PathOf(c.name), 1); }), c.error) << c.name;
    // A failed open must leave its number free; otherwise the next case, which uses 1 again, would
    // be told "File already open".
    EXPECT_FALSE(files.IsOpen(1));
  }
  EXPECT_EQ(ErrorOf([&] { files.OpenBinary("", 1); }), "Bad file name");
  EXPECT_FALSE(folder.Holds("missing"));
}

TEST_F(FileTableTest, AnOpenForReadingOnlyCannotWrite) {
  folder.Write("FLIGHT.OVL", "ABCD");
  files.OpenReadOnly(path, 1);
  EXPECT_EQ(files.ReadAt(1, 1, 4), "ABCD");
  EXPECT_EQ(ErrorOf([&] { files.WriteAt(1, 1, "x"); }), "Path/File access error");
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "ABCD");
}

TEST_F(FileTableTest, TheAccessHookSeesEachAccessAndCanStopIt) {
  folder.Write("FLIGHT.OVL", "ABCD");
  std::vector<std::string> seen;
  files.SetAccessHook([&](const rt::FileAccess& access) {
    // The words are indexed by the value of the kind, so they must stand in the order of the
    // enumerators; a new kind needs its word at the same place.
    static constexpr const char* kKinds[] = {"read ",   "write ",       "reserve ", "flush ",
                                             "copy ",   "open ",        "stat ",    "lock ",
                                             "remove ", "folder flush "};
    // The access is noted before the throw below, so a write that is stopped still appears in the
    // list.
    seen.push_back(kKinds[static_cast<int>(access.kind)] + std::to_string(access.number) + " at " +
                   std::to_string(access.position) + " of " + std::to_string(access.count));
    if (access.kind == rt::FileAccess::Kind::Write && access.position == 3)
      throw rt::RuntimeError("Device I/O error");
  });
  files.OpenBinary(path, 2);
  files.ReadAt(2, 1, 2);
  files.Reserve(2, 1, 4);
  files.WriteAt(2, 1, "x");
  EXPECT_EQ(ErrorOf([&] { files.WriteAt(2, 3, "yz"); }), "Device I/O error");
  // A bad position is refused before the hook is called: the list below has no entry for this
  // read.
  EXPECT_EQ(ErrorOf([&] { files.ReadAt(2, 0, 1); }), "Bad record number");
  files.Flush(2);
  files.Size(2);
  files.Lock(2, rt::LockKind::Exclusive, std::chrono::milliseconds(0));
  files.CloseAllFiles();
  folder.Write("old", "");
  files.RemoveFile(folder.PathOf("old"));
  // Accesses that move no bytes are told as position 1 and count 0. Removing a file belongs to no
  // file number, so it comes as number 0, followed by a flush of the folder. Closing adds no
  // entry.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"open 2 at 1 of 0", "read 2 at 1 of 2", "reserve 2 at 1 of 4",
                                      "write 2 at 1 of 1", "write 2 at 3 of 2", "flush 2 at 1 of 0",
                                      "stat 2 at 1 of 0", "lock 2 at 1 of 0", "remove 0 at 1 of 0",
                                      "folder flush 0 at 1 of 0"}));
  // The first write arrived; the one the hook stopped changed nothing.
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "xBCD");
}

TEST_F(FileTableTest, AFailingFlushIsRaised) {
  folder.Write("FLIGHT.OVL", "ABCD");
  files.SetAccessHook([](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Flush) throw rt::RuntimeError("Device I/O error");
  });
  files.OpenBinary(path, 1);
  files.WriteAt(1, 1, "x");
  EXPECT_EQ(ErrorOf([&] { files.Flush(1); }), "Device I/O error");
  EXPECT_EQ(ErrorOf([&] { files.Flush(2); }), "Bad file name or number");
}

// What the copy does with each thing that may stand under its name, or be its source: it makes
// a copy only in place of nothing, changes nothing that stands, and leaves no temporary.
TEST_F(FileTableTest, CopiesToANewFileOnlyWhereNothingStands) {
  // A zero byte, a byte above 127 and a line end would show a copy that treats the file as text.
  // The 100006 bytes also take more than one block of 65536.
  const std::string bytes = "AB\0\xFF"s + std::string(100000, 'z') + "\r\n";
  const std::string copy = path + ".orig";
  const std::string missing = folder.PathOf("missing");
  struct Case {
    const char* what;
    std::function<void()> lay;  // what stands beside FLIGHT.OVL
    std::string from;
    std::string outcome;  // "made", "stood", or the error
    std::vector<std::string> names;
  };
  const std::vector<std::string> both = {"FLIGHT.OVL", "FLIGHT.OVL.orig"};
  const Case cases[] = {
      {"nothing stands", [] {}, path, "made", both},
      {"a copy made before", [&] { folder.Write("FLIGHT.OVL.orig", "old"); }, path, "stood", both},
      {"a folder", [&] { std::filesystem::create_directory(copy); }, path, "Path/File access error",
       both},
      {"the file itself, by a hard link", [&] { std::filesystem::create_hard_link(path, copy); },
       path, "it is another name of the file itself", both},
      {"a missing file to copy", [] {}, missing, "File not found", {"FLIGHT.OVL"}},
      {"a folder to copy",
       [&] { std::filesystem::create_directory(missing); },
       missing,
       "Path/File access error",
       {"FLIGHT.OVL", "missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a file, a folder or a hard link here, and remove_all takes
    // away whichever it is. It must come before FLIGHT.OVL is written again, which would otherwise
    // write through the link as well.
    std::filesystem::remove_all(copy);
    std::filesystem::remove_all(missing);
    folder.Write("FLIGHT.OVL", bytes);
    c.lay();
    const std::string before =
        std::filesystem::is_regular_file(copy) ? folder.Read("FLIGHT.OVL.orig") : "";
    std::string outcome;
    // The copy has three ways to end: true for made, false for something that stood there already,
    // and an exception. After an exception outcome is still empty, so the error text is compared
    // instead.
    const std::string error =
        ErrorOf([&] { outcome = rt::CopyToNewFile(c.from, copy) ? "made" : "stood"; });
    EXPECT_EQ(error == "no error" ? outcome : error, c.outcome);
    // The whole list of names is compared, so a temporary left behind fails the case too.
    EXPECT_EQ(folder.Names(), c.names);
    if (c.outcome == "made") {
      // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
      EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == bytes);
    } else if (c.outcome == "stood") {
      EXPECT_EQ(folder.Read("FLIGHT.OVL.orig"), before);
    }
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == bytes);
  }
}

// The hook sees each block before it is written, and stops the copy where it throws: the
// temporary goes with it.
TEST_F(FileTableTest, TheCopysHookSeesEachBlockAndCanStopIt) {
  folder.Write("FLIGHT.OVL", std::string(150000, 'x'));
  std::vector<std::string> seen;
  const rt::AccessHook hook = [&](const rt::FileAccess& access) {
    seen.push_back(std::to_string(access.number) + " at " + std::to_string(access.position) +
                   " of " + std::to_string(access.count));
    if (access.kind != rt::FileAccess::Kind::Copy) seen.back() += ", not a copy";
    if (access.position > 100000) throw rt::RuntimeError("Device I/O error");
  };
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, path + ".orig", hook); }), "Device I/O error");
  // 150000 bytes are two blocks of 65536 and a rest of 18928. Only the third starts past 100000,
  // so the copy is stopped with two blocks already written, and the temporary must still go.
  EXPECT_EQ(seen, (std::vector<std::string>{"0 at 1 of 65536", "0 at 65537 of 65536",
                                            "0 at 131073 of 18928"}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"FLIGHT.OVL"});
}

// Only a plain file under the temporary's own name is a leftover of ours; whatever else stands,
// even under a name a letter away, stays.
TEST_F(FileTableTest, RemovesOnlyWhatACopyCutShortLeft) {
  // The name is "tolvek-copy-", six letters or digits, and ".tmp". The others miss it by one thing
  // each, such as five or seven characters, or a dash among the six. The one in capitals has a
  // different six, since where case is ignored it would otherwise be the same file as the first of
  // ours.
  const std::string ours[] = {"tolvek-copy-Ab12Cz.tmp", "tolvek-copy-000000.tmp"};
  const std::string others[] = {"tolvek-copy-Ab12C.tmp",      "tolvek-copy-Ab12Cz1.tmp",
                                "tolvek-copy-Ab12Cz.tmp.bak", "tolvek-copy-Ab-2Cz.tmp",
                                "TOLVEK-COPY-XY12CZ.TMP",     "xtolvek-copy-Ab12Cz.tmp",
                                "tolvek-copy-Ab12Cz.tm",      "FLIGHT.OVL.orig.Ab12Cz",
                                "FLIGHT.OVL.orig.backup",     "FLIGHT.OVL"};
  for (const std::string& name : ours) folder.Write(name, "part of a copy");
  for (const std::string& name : others) folder.Write(name, "kept");
  // "Folder" has six letters, so this name fits the pattern; it stays because it is a folder.
  std::filesystem::create_directory(folder.PathOf("tolvek-copy-Folder.tmp"));
  for (const std::string& name : ours) EXPECT_TRUE(rt::IsCopyTemporaryName(name)) << name;
  for (const std::string& name : others) EXPECT_FALSE(rt::IsCopyTemporaryName(name)) << name;

  // The path given is the copy's, and the look covers the folder it is in. The names come back
  // sorted, without their folder.
  EXPECT_EQ(rt::RemoveLeftoverCopies(path + ".orig"),
            (std::vector<std::string>{"tolvek-copy-000000.tmp", "tolvek-copy-Ab12Cz.tmp"}));
  std::vector<std::string> kept(std::begin(others), std::end(others));
  kept.push_back("tolvek-copy-Folder.tmp");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder.Names(), kept);
  EXPECT_EQ(rt::RemoveLeftoverCopies(path + ".orig"), std::vector<std::string>{});
}

// A copy being made holds its temporary: another copy's look for leftovers meanwhile leaves it,
// and the copy ends whole.
TEST_F(FileTableTest, TheTemporaryOfACopyBeingMadeIsNoLeftover) {
  const std::string bytes(200000, 'q');
  folder.Write("FLIGHT.OVL", bytes);
  std::vector<std::string> removed_meanwhile;
  std::size_t names_meanwhile = 0;
  const rt::AccessHook hook = [&](const rt::FileAccess&) {
    names_meanwhile = folder.Names().size();
    // This runs in the middle of the copy, before each of its four blocks (three of 65536 and one
    // of 3392), while the temporary is held.
    for (const std::string& name : rt::RemoveLeftoverCopies(path + ".orig"))
      removed_meanwhile.push_back(name);
  };
  EXPECT_TRUE(rt::CopyToNewFile(path, path + ".orig", hook));
  // The count starts at 0, so a 2 also proves that the hook ran. The copy's final name is not
  // there yet even at the last block.
  EXPECT_EQ(names_meanwhile, 2u) << "the file and the copy's temporary";
  EXPECT_EQ(removed_meanwhile, std::vector<std::string>{});
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == bytes);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
}

}  // namespace
