// The file table's lock and identity, on every platform: what a save's taking turns and its
// last look before writing stand on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "tests/support/scratch_folder.h"

namespace {

using rt::LockKind;
using std::chrono::milliseconds;

class FileLockTest : public ::testing::Test {
 protected:
  FileLockTest() { folder.Write("FLIGHT.OVL", "bytes"); }

  tests::ScratchFolder folder;
  const std::string path = folder.PathOf("FLIGHT.OVL");
  rt::FileTable one;
  rt::FileTable other;
};

// Two opens of one file, as two of our writers make them: a lock of one holds off the other's
// until it is closed; two shared locks go together.
TEST_F(FileLockTest, LocksOfTwoOpensConflictAsTheirKindsSay) {
  struct Case {
    LockKind first;
    LockKind second;
    bool together;
  };
  const Case cases[] = {
      {LockKind::Exclusive, LockKind::Exclusive, false},
      {LockKind::Exclusive, LockKind::Shared, false},
      {LockKind::Shared, LockKind::Exclusive, false},
      {LockKind::Shared, LockKind::Shared, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.first)) + " then " +
                 std::to_string(static_cast<int>(c.second)));
    one.OpenForSave(path, 1);
    other.OpenForSave(path, 1);
    ASSERT_TRUE(one.Lock(1, c.first, milliseconds(0)));
    EXPECT_EQ(other.Lock(1, c.second, milliseconds(20)), c.together);
    one.Close(1);
    EXPECT_TRUE(other.Lock(1, c.second, milliseconds(0))) << "closing lets go";
    other.Close(1);
  }
}

// A holder that lets go within the patience is waited for, not given up on at once.
TEST_F(FileLockTest, AHolderThatLetsGoWithinThePatienceIsWaitedFor) {
  one.OpenForSave(path, 1);
  other.OpenForSave(path, 1);
  ASSERT_TRUE(one.Lock(1, LockKind::Exclusive, milliseconds(0)));
  std::thread letting_go;
  other.SetAccessHook([&](const rt::FileAccess& access) {
    // Once the waiting has begun, the holder closes the file after a while.
    if (access.kind != rt::FileAccess::Kind::Lock) return;
    letting_go = std::thread([&] {
      std::this_thread::sleep_for(milliseconds(30));
      one.Close(1);
    });
  });
  EXPECT_TRUE(other.Lock(1, LockKind::Exclusive, std::chrono::seconds(30)));
  letting_go.join();
}

// The naps between tries: short at first, capped, and never past what is left of the patience,
// which they add up to exactly.
TEST(LockNapTest, NapsDoubleToACapAndEndWithThePatience) {
  using std::chrono::steady_clock;
  const steady_clock::duration patience = milliseconds(5000);
  steady_clock::duration left = patience;
  steady_clock::duration previous{};
  int tries = 0;
  for (; left > steady_clock::duration::zero(); ++tries) {
    const steady_clock::duration nap = rt::LockNap(tries, left);
    ASSERT_GT(nap, steady_clock::duration::zero());
    EXPECT_LE(nap, milliseconds(50));
    if (tries == 0) {
      EXPECT_EQ(nap, milliseconds(1));
    } else if (nap < left) {
      EXPECT_GE(nap, std::min<steady_clock::duration>(previous * 2, milliseconds(50)));
    }
    previous = nap;
    left -= nap;
  }
  EXPECT_EQ(left, steady_clock::duration::zero());
  EXPECT_LT(tries, 120) << "the naps grow";
  EXPECT_EQ(rt::LockNap(3, milliseconds(2)), milliseconds(2));
  EXPECT_EQ(rt::LockNap(100, milliseconds(500)), milliseconds(50));
}

TEST_F(FileLockTest, ANameLeadsToTheOpenFileUntilAnotherTakesIt) {
  one.OpenForSave(path, 1);
  EXPECT_TRUE(one.IsNamed(1, path));
  EXPECT_FALSE(one.IsNamed(1, folder.PathOf("none")));
  other.OpenReadOnly(path, 1);
  EXPECT_EQ(one.Identity(1), other.Identity(1)) << "one file, opened twice";

  // Windows refuses to move a file over one that is open; where it is done, the name leads to
  // the new file.
  folder.Write("copy", "bytes");
  std::error_code refused;
  std::filesystem::rename(folder.PathOf("copy"), path, refused);
  EXPECT_EQ(one.IsNamed(1, path), static_cast<bool>(refused));
  if (refused) return;
  rt::FileTable third;
  third.OpenReadOnly(path, 1);
  EXPECT_NE(third.Identity(1), one.Identity(1));
}

TEST_F(FileLockTest, ANewFileIsMadeOnlyWhereNothingStands) {
  EXPECT_THROW(
      {
        try {
          one.OpenNew(path, 1);
        } catch (const rt::RuntimeError& error) {
          EXPECT_STREQ(error.what(), "File already exists");
          throw;
        }
      },
      rt::RuntimeError);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "bytes");
  one.OpenNew(folder.PathOf("new"), 1);
  one.WriteAt(1, 1, "made");
  one.Close(1);
  EXPECT_EQ(folder.Read("new"), "made");
  one.RemoveFile(folder.PathOf("new"));
  EXPECT_FALSE(folder.Holds("new"));
}

}  // namespace
