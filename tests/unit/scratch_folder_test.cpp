#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Tests find texts in messages that name a scratch folder's path; a path of another length would
// wrap them elsewhere.
TEST(ScratchFolder, EveryFolderIsNewAndItsPathOfOneLength) {
  std::vector<tests::ScratchFolder> folders(64);
  std::set<std::string> paths;
  std::set<std::size_t> lengths;
  for (const tests::ScratchFolder& folder : folders) {
    paths.insert(folder.path());
    lengths.insert(folder.path().size());
  }
  EXPECT_EQ(paths.size(), folders.size());
  EXPECT_EQ(lengths.size(), 1u);
}

}  // namespace
