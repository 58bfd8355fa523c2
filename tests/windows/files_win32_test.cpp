// The file table on Win32, where it differs from other systems: a name Windows refuses, the
// read-only attribute, names in UTF-8. What every system shares is tried in files_test.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

using tests::ErrorOf;

class FileTableWin32 : public ::testing::Test {
 protected:
  void SetReadOnly(bool read_only) {
    const std::wstring wide = std::filesystem::path(path).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(),
                                   read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
  }

  tests::ScratchFolder folder;
  rt::FileTable files;
  std::string path = folder.PathOf("FLIGHT.OVL");
};

// Where Windows tells more than other systems: a name it refuses, and a missing folder that
// the open for saving finds (POSIX tells only the missing file). The causes every system shares
// are tried in files_test.cpp.
TEST_F(FileTableWin32, NamesWhyAnOpenFailedWhereWindowsTellsMore) {
  struct Case {
    void (rt::FileTable::*open)(std::string_view, int);
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {&rt::FileTable::OpenForSave, "no/such/folder/FLIGHT.OVL", "Path not found"},
      {&rt::FileTable::OpenBinary, "bad<name>", "Bad file name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { (files.*c.open)(folder.PathOf(c.name), 1); }), c.error) << c.name;
    EXPECT_FALSE(files.IsOpen(1));
  }
}

TEST_F(FileTableWin32, ReadsAndWritesByPositionAndGrowsWithZeroBytes) {
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.Size(1), 0);
  files.WriteAt(1, 1, "ABCD");
  files.WriteAt(1, 8, "XY");
  files.WriteAt(1, 2, "b");
  EXPECT_EQ(files.Size(1), 9);
  EXPECT_EQ(files.ReadAt(1, 1, 12), "AbCD\0\0\0XY\0\0\0"s);
  EXPECT_EQ(files.ReadAt(1, 100, 2), "\0\0"s);
  files.CloseAllFiles();
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "AbCD\0\0\0XY"s);
}

TEST_F(FileTableWin32, AReadOnlyFileIsOpenedForReadingAndAWriteIsRefused) {
  folder.Write("FLIGHT.OVL", "ABCD");
  SetReadOnly(true);
  const std::string save = ErrorOf([&] { files.OpenForSave(path, 1); });
  if (save == "no error") {
    files.CloseAllFiles();
    SetReadOnly(false);
    GTEST_SKIP() << "the read-only attribute does not bind here (Wine run by root)";
  }
  EXPECT_EQ(save, "Permission denied");
  files.OpenBinary(path, 1);
  EXPECT_EQ(files.ReadAt(1, 1, 4), "ABCD");
  EXPECT_EQ(ErrorOf([&] { files.WriteAt(1, 2, "x"); }), "Path/File access error");
  files.CloseAllFiles();
  SetReadOnly(false);
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), "ABCD");
}

TEST_F(FileTableWin32, NamesAreUtf8) {
  const std::string name = folder.PathOf("Fl\xc3\xbcge.OVL");
  files.OpenBinary(name, 1);
  files.WriteAt(1, 1, "ok");
  files.CloseAllFiles();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.path()) / u8"Fl\u00fcge.OVL"));
}

}  // namespace
