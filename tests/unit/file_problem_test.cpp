/*
 * Checks the line that tells a user what is wrong with a file, which is worked out from what
 * stands at the path as well as from the error text. The first test lays out real folders, pipes
 * and links. The other two need an unprivileged user or a mount of their own, so they ask in a
 * child process, compare the string it hands back, and skip where the system does not allow this.
 */
#include "app/file_problem.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(FileProblem, NamesTheFileAndWhatIsWrongWithIt) {
  tests::ScratchFolder folder;
  ASSERT_EQ(::mkdir(folder.PathOf("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(folder.PathOf("pipe").c_str(), 0644), 0);
  // The target is never made, so the link dangles; the message repeats it as the link holds it,
  // without a folder.
  ASSERT_EQ(::symlink("gone", folder.PathOf("link").c_str()), 0);
  folder.Write("plain", "x");
  struct Case {
    std::string path;
    std::string error;
    std::string line;
  };
  // In the last row nothing is wrong with the file itself, so the line falls back to the error
  // text.
  const Case cases[] = {
      {folder.PathOf("folder"), "Path/File access error", folder.PathOf("folder") + " is a folder"},
      {folder.PathOf("pipe"), "Path/File access error",
       folder.PathOf("pipe") + " is a named pipe, not a file"},
      {"/dev/zero", "Path/File access error", "/dev/zero is a device, not a file"},
      {folder.PathOf("link"), "Path/File access error",
       folder.PathOf("link") + " is a link to gone, which does not exist"},
      {folder.PathOf("none/FLIGHT.OVL"), "Path not found",
       folder.PathOf("none/FLIGHT.OVL") + " was not found, and its folder " +
           folder.PathOf("none") + " does not exist"},
      {folder.PathOf("plain"), "Device I/O error", folder.PathOf("plain") + ": Device I/O error"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::FileProblem(c.path, c.error), c.line);
}

TEST(FileProblem, AMissingFileThatCannotBeMadeIsToldAsMissing) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  tests::ScratchFolder folder;
  // Mode 0555 takes away writing but leaves searching, so a look inside still finds the file
  // missing.
  ASSERT_EQ(::mkdir(folder.PathOf("locked").c_str(), 0555), 0);
  folder.Write("unreadable", "x");
  ASSERT_EQ(::chmod(folder.PathOf("unreadable").c_str(), 0200), 0);
  const std::string missing = folder.PathOf("locked/FLIGHT.OVL");
  const std::string unreadable = folder.PathOf("unreadable");
  const std::string lines = tests::InChildProcess(
      [&] {
        return app::FileProblem(missing, "Permission denied") + "\n" +
               app::FileProblem(unreadable, "Path/File access error");
      },
      tests::Identity::Unprivileged);
  EXPECT_EQ(lines, missing + " was not found, and its folder may not be written to\n" + unreadable +
                       " may not be read");
}

TEST(FileProblem, AMissingFileOnAReadOnlyFileSystemIsToldSo) {
  // A read-only file system of its own, in a mount namespace of the child's own.
  tests::ScratchFolder folder;
  const std::string line = tests::InChildProcess([&] {
    // The order matters: unshare first, so that the mounts stay out of the parent's namespace,
    // then make them private, so that the new one does not spread back. The empty tmpfs then
    // covers the scratch folder.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.path().c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) {
      // The child can hand back just a string, so a skip travels as a prefix that the parent looks
      // for.
      return std::string("skip: no read-only file system can be made here");
    }
    return app::FileProblem(folder.PathOf("FLIGHT.OVL"), "Permission denied");
  });
  if (line.starts_with("skip: ")) GTEST_SKIP() << line;
  EXPECT_EQ(line, folder.PathOf("FLIGHT.OVL") + " was not found, and the file system is read-only");
}

}  // namespace
