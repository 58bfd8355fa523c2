#include "runtime/base/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/base/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

using tests::ErrorOf;

class FileTableTest : public ::testing::Test {
 protected:
  tests::ScratchFolder folder;
  rt::FileTable files;
  std::string path = folder.PathOf("FLIGHT.OVL");
};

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
  EXPECT_EQ(files.ReadAt(1, 2, 5), "BC\0\0\0"s);
  EXPECT_EQ(files.ReadAt(1, 1000, 2), "\0\0"s);
  EXPECT_EQ(files.ReadAt(1, 3, 0), "");
}

TEST_F(FileTableTest, WritesInPlaceAndGrowsTheFileWithZeroBytes) {
  folder.Write("FLIGHT.OVL", "ABCDEF");
  files.OpenBinary(path, 1);
  files.WriteAt(1, 2, "xy");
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
  ASSERT_EQ(::truncate(path.c_str(), 2), 0);
  EXPECT_EQ(files.Size(1), 2);
  EXPECT_EQ(ErrorOf([&] { files.Size(2); }), "Bad file name or number");
}

TEST_F(FileTableTest, RefusesPositionsBeforeTheFirstByteOrBeyond64Bits) {
  folder.Write("FLIGHT.OVL", "ABC");
  files.OpenBinary(path, 1);
  const std::int64_t positions[] = {0, -1, std::numeric_limits<std::int64_t>::min()};
  for (const std::int64_t position : positions) {
    EXPECT_EQ(ErrorOf([&] { files.ReadAt(1, position, 1); }), "Bad record number") << position;
    EXPECT_EQ(ErrorOf([&] { files.WriteAt(1, position, "x"); }), "Bad record number") << position;
  }
  const std::int64_t last = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(ErrorOf([&] { files.ReadAt(1, last, 2); }), "Bad record number");
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "ABC");
}

TEST_F(FileTableTest, NextFileNumberIsTheLowestFreeOne) {
  EXPECT_EQ(files.NextFileNumber(), 1);
  folder.Write("a", "");
  files.OpenBinary(folder.PathOf("a"), 1);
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
  for (int number = 1; number <= rt::FileTable::kMaxFileNumber; ++number) {
    files.OpenReadOnly(folder.PathOf("a"), number);
  }
  EXPECT_EQ(ErrorOf([&] { files.NextFileNumber(); }), "Too many files");
}

TEST_F(FileTableTest, NamesWhatIsWrongWithAFileNumber) {
  folder.Write("a", "");
  files.OpenBinary(folder.PathOf("a"), 1);
  const std::string a = folder.PathOf("a");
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
  ASSERT_EQ(::mkdir(folder.PathOf("folder").c_str(), 0755), 0);
  struct Case {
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
      {&rt::FileTable::OpenBinary, std::string(5000, 'n'), "Bad file name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { (files.*c.open)(folder.PathOf(c.name), 1); }), c.error)
        << c.name.substr(0, 30);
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

// What a user without the right to override permissions gets from files with these modes.
TEST_F(FileTableTest, FallsBackToTheAccessThatIsGranted) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  folder.Write("FLIGHT.OVL", "ABCD");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string binds = tests::InChildProcess(
      [&] {
        if (::access(path.c_str(), R_OK) != 0) return std::string("the file is out of reach");
        return std::string(::access(path.c_str(), W_OK) == 0 ? "it stays writable" : "binds");
      },
      tests::Identity::Unprivileged);
  if (binds != "binds") GTEST_SKIP() << "file permissions do not bind here: " << binds;

  struct Case {
    mode_t mode;
    std::function<std::string(rt::FileTable&)> action;
    std::string outcome;
  };
  const Case cases[] = {
      // read-only: opened for reading; a write is refused and changes nothing
      {0444,
       [&](rt::FileTable& f) {
         f.OpenBinary(path, 1);
         return f.ReadAt(1, 1, 4) + ", " + ErrorOf([&] { f.WriteAt(1, 2, "x"); });
       },
       "ABCD, Path/File access error"},
      {0444, [&](rt::FileTable& f) { return ErrorOf([&] { f.OpenForSave(path, 1); }); },
       "Permission denied"},
      // write-only: opened for writing; a read is refused
      {0222,
       [&](rt::FileTable& f) {
         f.OpenBinary(path, 1);
         f.WriteAt(1, 4, "D");
         return ErrorOf([&] { f.ReadAt(1, 1, 1); });
       },
       "Path/File access error"},
      {0000, [&](rt::FileTable& f) { return ErrorOf([&] { f.OpenBinary(path, 1); }); },
       "Permission denied"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::string outcome = tests::InChildProcess(
        [&] {
          rt::FileTable unprivileged;
          return c.action(unprivileged);
        },
        tests::Identity::Unprivileged);
    EXPECT_EQ(outcome, c.outcome) << "mode " << std::oct << c.mode;
  }
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "ABCD");
}

TEST_F(FileTableTest, CannotCreateAFileInAFolderWithoutWriteRights) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const std::string outcome = tests::InChildProcess(
      [&] {
        rt::FileTable unprivileged;
        return ErrorOf([&] { unprivileged.OpenBinary(path, 1); });
      },
      tests::Identity::Unprivileged);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  if (outcome == "no error") GTEST_SKIP() << "folder permissions do not bind here";
  EXPECT_EQ(outcome, "Permission denied");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL"));
}

// A file size limit makes a write come up short, as a full disk does.
TEST_F(FileTableTest, AShortWriteIsDiskFull) {
  folder.Write("FLIGHT.OVL", std::string(90, 'a'));
  const std::string outcome = tests::InChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    rt::FileTable limited;
    limited.OpenBinary(path, 1);
    return ErrorOf([&] { limited.WriteAt(1, 96, "0123456789"); }) + ", " +
           ErrorOf([&] { limited.WriteAt(1, 200, "x"); });
  });
  EXPECT_EQ(outcome, "Disk full, Disk full");
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), std::string(90, 'a') + "\0\0\0\0\0"s + "01234");
}

TEST_F(FileTableTest, TheAccessHookSeesEachAccessAndCanStopIt) {
  folder.Write("FLIGHT.OVL", "ABCD");
  std::vector<std::string> seen;
  files.SetAccessHook([&](const rt::FileAccess& access) {
    static constexpr const char* kKinds[] = {"read ", "write ", "reserve ", "flush "};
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
  EXPECT_EQ(ErrorOf([&] { files.ReadAt(2, 0, 1); }), "Bad record number");
  files.Flush(2);
  files.CloseAllFiles();
  EXPECT_EQ(seen, (std::vector<std::string>{"read 2 at 1 of 2", "reserve 2 at 1 of 4",
                                            "write 2 at 1 of 1", "write 2 at 3 of 2",
                                            "flush 2 at 1 of 0"}));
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

// A link to a missing file is an error, and nothing is created at its far end; a link to a
// file that stands is followed.
TEST_F(FileTableTest, AMissingFileIsNeverCreatedThroughALink) {
  tests::ScratchFolder elsewhere;
  const std::string far_end = elsewhere.PathOf("x");
  ASSERT_EQ(::symlink(far_end.c_str(), path.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { files.OpenBinary(path, 1); }),
            path + " is a link to a file that does not exist");
  EXPECT_FALSE(elsewhere.Holds("x"));
  EXPECT_FALSE(files.IsOpen(1));

  elsewhere.Write("x", "ABCD");
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.ReadAt(1, 1, 4), "ABCD");
  files.CloseAllFiles();
}

// A file size limit below the end of what is to be written is found before any write.
TEST_F(FileTableTest, ReservingRoomPastTheFileSizeLimitIsDiskFull) {
  folder.Write("FLIGHT.OVL", std::string(90, 'a'));
  const std::string outcome = tests::InChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    rt::FileTable limited;
    limited.OpenBinary(path, 1);
    return ErrorOf([&] { limited.Reserve(1, 81, 20); }) + ", " +
           ErrorOf([&] { limited.Reserve(1, 82, 20); });
  });
  EXPECT_EQ(outcome, "no error, Disk full");
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), std::string(90, 'a'));
}

// Room reserved in a hole of a sparse file is taken on the disk, and the file keeps its size.
TEST_F(FileTableTest, ReservingRoomAllocatesAHoleOnTheDisk) {
  constexpr off_t kSize = off_t{1} << 20;
  folder.Write("FLIGHT.OVL", "");
  ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
  {
    const int probe = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(probe, 0);
    const int allocated = ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 1);
    const int error = errno;
    ::close(probe);
    if (allocated != 0 && error == EOPNOTSUPP) GTEST_SKIP() << "the file system cannot allocate";
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  files.OpenBinary(path, 1);
  files.Reserve(1, 500001, 64 * 1024);
  files.CloseAllFiles();
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, kSize);
  EXPECT_GE(after.st_blocks - before.st_blocks, 128) << "blocks of 512 bytes";
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), std::string(kSize, '\0'));
}

std::vector<std::string> Names(const tests::ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileTableTest, CopiesToANewFileByteForByte) {
  const std::string bytes = "AB\0\xFF"s + std::string(100000, 'z') + "\r\n";
  folder.Write("FLIGHT.OVL", bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_TRUE(rt::CopyToNewFile(path, path + ".orig"));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == bytes);
  struct stat status {};
  ASSERT_EQ(::stat((path + ".orig").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
}

// What stands under the name is left as it is: a file is taken as the copy made before, and
// anything else, even a link to nothing, is no place for one.
TEST_F(FileTableTest, NeverReplacesWhatStandsUnderTheName) {
  folder.Write("FLIGHT.OVL", "new");
  const std::string copy = path + ".orig";
  folder.Write("FLIGHT.OVL.orig", "old");
  EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(rt::CopyToNewFile(path, copy)); }), "no error");
  EXPECT_EQ(folder.Read("FLIGHT.OVL.orig"), "old");

  ASSERT_EQ(::unlink(copy.c_str()), 0);
  tests::ScratchFolder elsewhere;
  ASSERT_EQ(::symlink(elsewhere.PathOf("x").c_str(), copy.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, copy); }), "Path/File access error");
  EXPECT_FALSE(elsewhere.Holds("x"));
  ASSERT_EQ(::unlink(copy.c_str()), 0);
  ASSERT_EQ(::mkdir(copy.c_str(), 0755), 0);
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, copy); }), "Path/File access error");
  EXPECT_TRUE(std::filesystem::is_directory(copy));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
}

// A name that already is the file itself, by a hard link or a symbolic one, would change with
// every write to the file: it is no copy, and is told as such.
TEST_F(FileTableTest, ANameOfTheFileItselfIsNoCopy) {
  folder.Write("FLIGHT.OVL", "new");
  const std::string copy = path + ".orig";
  for (const auto& name : {::link, ::symlink}) {
    ASSERT_EQ(name(path.c_str(), copy.c_str()), 0);
    EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, copy); }),
              "it is another name of the file itself");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
    ASSERT_EQ(::unlink(copy.c_str()), 0);
  }
}

TEST_F(FileTableTest, TheCopyOfASparseFileStaysSparse) {
  constexpr off_t kHuge = off_t{1} << 32;
  folder.Write("FLIGHT.OVL", "head");
  ASSERT_EQ(::truncate(path.c_str(), kHuge), 0);
  {
    rt::FileTable edit;
    edit.OpenBinary(path, 1);
    edit.WriteAt(1, kHuge - 3, "end");
    edit.CloseAllFiles();
  }
  ASSERT_TRUE(rt::CopyToNewFile(path, path + ".orig"));
  struct stat status {};
  ASSERT_EQ(::stat((path + ".orig").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, kHuge);
  EXPECT_LT(status.st_blocks, 1024) << "blocks of 512 bytes";
  rt::FileTable copy;
  copy.OpenReadOnly(path + ".orig", 1);
  EXPECT_EQ(copy.ReadAt(1, 1, 4), "head");
  EXPECT_EQ(copy.ReadAt(1, kHuge - 3, 3), "end");
  EXPECT_EQ(copy.ReadAt(1, kHuge / 2, 4), std::string(4, '\0'));
}

// A copy that cannot be made whole leaves nothing behind, not even its temporary file.
TEST_F(FileTableTest, ACopyThatFailsLeavesNoFile) {
  folder.Write("FLIGHT.OVL", std::string(5000, 'a'));
  const std::string outcome = tests::InChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    return ErrorOf([&] { rt::CopyToNewFile(path, path + ".orig"); });
  });
  EXPECT_EQ(outcome, "Disk full");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"FLIGHT.OVL"}));
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(folder.PathOf("missing"), path + ".orig"); }),
            "File not found");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"FLIGHT.OVL"}));
}

}  // namespace
