// The file table and the copy where only POSIX systems have the means to try them: modes,
// resource limits, symbolic links, holes, and users without root's rights.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

using tests::ErrorOf;

class FileTablePosixTest : public ::testing::Test {
 protected:
  // What body gives in a child process whose files may not grow past limit bytes; SIGXFSZ is
  // ignored there, so that a write past it fails as a full disk does.
  static std::string UnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
    return tests::InChildProcess([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limits{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &limits) != 0) return std::string("setrlimit failed");
      return body();
    });
  }

  tests::ScratchFolder folder;
  rt::FileTable files;
  std::string path = folder.PathOf("FLIGHT.OVL");
};

// What a user without the right to override permissions gets from files with these modes.
TEST_F(FileTablePosixTest, FallsBackToTheAccessThatIsGranted) {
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

TEST_F(FileTablePosixTest, CannotCreateAFileInAFolderWithoutWriteRights) {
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
// A write past the file-size limit is told as that, not as a full disk; the part of it that was
// written is what a read then sees, though the read before it had buffered the place.
TEST_F(FileTablePosixTest, AWritePastTheFileSizeLimitSaysSo) {
  folder.Write("FLIGHT.OVL", std::string(90, 'a'));
  const std::string outcome = UnderFileSizeLimit(100, [&] {
    rt::FileTable limited;
    limited.OpenBinary(path, 1);
    const std::string before = limited.ReadAt(1, 89, 12);
    std::string told = ErrorOf([&] { limited.WriteAt(1, 96, "0123456789"); }) + ", ";
    told += ErrorOf([&] { limited.WriteAt(1, 200, "x"); }) + ", ";
    if (before != "aa" + std::string(10, '\0')) told += "a wrong first read ";
    return told + limited.ReadAt(1, 95, 8);
  });
  EXPECT_EQ(outcome, "File size limit exceeded, File size limit exceeded, \0"s + "01234\0\0"s);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), std::string(90, 'a') + "\0\0\0\0\0"s + "01234");
}

// The read calls this thread has made of the system, as Linux counts them; the reads of this
// count are counted too.
std::int64_t ReadCallsMade() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return -1;
}

// A run of small reads near one another, as the load makes 680 of them over the table, costs
// the system a read and the one that finds the end of the file; a read past that end costs none
// more.
TEST_F(FileTablePosixTest, SmallReadsNearOneAnotherAreOneReadOfTheSystem) {
  if (ReadCallsMade() < 0) GTEST_SKIP() << "this system does not count a thread's reads";
  const std::string bytes(200000, 'x');
  folder.Write("FLIGHT.OVL", bytes);
  files.OpenReadOnly(path, 1);
  const std::int64_t first_count = ReadCallsMade();
  const std::int64_t counting = ReadCallsMade() - first_count;
  const std::int64_t before = ReadCallsMade();
  std::string read;
  for (int i = 0; i < 680; ++i) read += files.ReadAt(1, 177634 + 5 * i, 2);
  read += files.ReadAt(1, 200000, 8);
  const std::int64_t made = ReadCallsMade() - before - counting;
  EXPECT_EQ(read, std::string(1361, 'x') + std::string(7, '\0'));
  EXPECT_LE(made, 2) << "read calls of the system";
}

// A link to a missing file is an error, and nothing is created at its far end; a link to a
// file that stands is followed.
TEST_F(FileTablePosixTest, AMissingFileIsNeverCreatedThroughALink) {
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
TEST_F(FileTablePosixTest, ReservingRoomPastTheFileSizeLimitSaysSo) {
  folder.Write("FLIGHT.OVL", std::string(90, 'a'));
  const std::string outcome = UnderFileSizeLimit(100, [&] {
    rt::FileTable limited;
    limited.OpenBinary(path, 1);
    return ErrorOf([&] { limited.Reserve(1, 81, 20); }) + ", " +
           ErrorOf([&] { limited.Reserve(1, 82, 20); });
  });
  EXPECT_EQ(outcome, "no error, File size limit exceeded");
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), std::string(90, 'a'));
}

// Room reserved in a hole of a sparse file is taken on the disk, and the file keeps its size.
TEST_F(FileTablePosixTest, ReservingRoomAllocatesAHoleOnTheDisk) {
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

// The copy has the file's permissions, which its temporary had not while it was made.
TEST_F(FileTablePosixTest, TheCopyHasTheFilesPermissions) {
  folder.Write("FLIGHT.OVL", "ABCD");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_TRUE(rt::CopyToNewFile(path, path + ".orig"));
  struct stat status {};
  ASSERT_EQ(::stat((path + ".orig").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A name beyond the system's longest; Windows tells a missing path instead.
TEST_F(FileTablePosixTest, AnOverlongNameIsABadFileName) {
  EXPECT_EQ(ErrorOf([&] { files.OpenBinary(folder.PathOf(std::string(5000, 'n')), 1); }),
            "Bad file name");
  EXPECT_FALSE(files.IsOpen(1));
}

// A link to nothing under the name is no place for a copy either, and nothing is made at its far
// end; a symbolic link to the file itself is no copy.
TEST_F(FileTablePosixTest, ALinkUnderTheNameIsLeftAsItIs) {
  folder.Write("FLIGHT.OVL", "new");
  const std::string copy = path + ".orig";
  tests::ScratchFolder elsewhere;
  ASSERT_EQ(::symlink(elsewhere.PathOf("x").c_str(), copy.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, copy); }), "Path/File access error");
  EXPECT_FALSE(elsewhere.Holds("x"));
  ASSERT_EQ(::unlink(copy.c_str()), 0);
  ASSERT_EQ(::symlink(path.c_str(), copy.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(path, copy); }),
            "it is another name of the file itself");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
}

TEST_F(FileTablePosixTest, TheCopyOfASparseFileStaysSparse) {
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

// A copy that cannot be made whole, for a file-size limit, leaves nothing behind, not even its
// temporary file.
TEST_F(FileTablePosixTest, ACopyThatFailsLeavesNoFile) {
  folder.Write("FLIGHT.OVL", std::string(5000, 'a'));
  const std::string outcome = UnderFileSizeLimit(
      4096, [&] { return ErrorOf([&] { rt::CopyToNewFile(path, path + ".orig"); }); });
  EXPECT_EQ(outcome, "File size limit exceeded");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"FLIGHT.OVL"}));
}

// A game file whose name is 250 bytes long has a backup of 255, the most a name may have: the
// copy's temporary has a name that fits as well.
TEST_F(FileTablePosixTest, CopiesToANameOfTheLongestLength) {
  const std::string name(250, 'n');
  folder.Write(name, "ABCD");
  const std::string longest = folder.PathOf(name) + ".orig";
  EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(rt::CopyToNewFile(folder.PathOf(name), longest)); }),
            "no error");
  EXPECT_EQ(folder.Read(name + ".orig"), "ABCD");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{name, name + ".orig"}));
  EXPECT_EQ(ErrorOf([&] { rt::CopyToNewFile(folder.PathOf(name), longest + "x"); }),
            "Bad file name");
}

// A leftover under the temporary's name that is a link stays, and so does its far end.
TEST_F(FileTablePosixTest, ALinkUnderALeftoversNameStays) {
  tests::ScratchFolder elsewhere;
  elsewhere.Write("x", "kept");
  ASSERT_EQ(
      ::symlink(elsewhere.PathOf("x").c_str(), folder.PathOf("tolvek-copy-Ab12Cz.tmp").c_str()), 0);
  ASSERT_EQ(::symlink("nothing", folder.PathOf("tolvek-copy-Ab12Cy.tmp").c_str()), 0);
  EXPECT_EQ(rt::RemoveLeftoverCopies(path + ".orig"), std::vector<std::string>{});
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"tolvek-copy-Ab12Cy.tmp", "tolvek-copy-Ab12Cz.tmp"}));
  EXPECT_EQ(elsewhere.Read("x"), "kept");
}

// A copy killed half-way leaves its temporary; the next look removes it, though another process
// had held it: a kill gives up what the process held.
TEST_F(FileTablePosixTest, ACopyKilledHalfWayLeavesATemporaryThatTheNextLookRemoves) {
  folder.Write("FLIGHT.OVL", std::string(200000, 'k'));
  const std::string outcome = tests::InChildProcess([&] {
    const rt::AccessHook kill = [](const rt::FileAccess& access) {
      if (access.position > 1) ::raise(SIGKILL);
    };
    rt::CopyToNewFile(path, path + ".orig", kill);
    return std::string("not killed");
  });
  const std::vector<std::string> names = folder.Names();
  ASSERT_EQ(names.size(), 2u) << outcome;
  EXPECT_TRUE(rt::IsCopyTemporaryName(names[1])) << names[1];
  EXPECT_EQ(rt::RemoveLeftoverCopies(path + ".orig"), std::vector<std::string>{names[1]});
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"FLIGHT.OVL"});
}

}  // namespace
