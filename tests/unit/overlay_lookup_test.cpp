/*
 * Checks how a path given by the user becomes the one overlay file to open. A folder is searched
 * for FLIGHT.OVL in any case, another existing path is taken as the file itself, and a path that
 * leads to no file or to two raises an error whose text is checked here. Each test works in its
 * own scratch folder.
 */
#include "app/overlay_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

TEST(FindOverlay, FindsTheGamesFileInAFolderWhateverItsCase) {
  for (const std::string name : {"FLIGHT.OVL", "flight.ovl", "Flight.Ovl"}) {
    tests::ScratchFolder game;
    game.Write(name, "x");
    // A longer name that starts the same must not count as a second match.
    game.Write("FLIGHT.OVL.orig", "y");
    const app::OverlayPlace place = app::FindOverlay(game.path());
    EXPECT_EQ(place.path, game.PathOf(name));
    EXPECT_TRUE(place.exists);
    // A folder named with a slash at its end, as shells complete it.
    EXPECT_EQ(app::FindOverlay(game.path() + "/").path, game.PathOf(name));
  }
}

// The name is not checked when the path is a file, so a backup can be opened directly.
TEST(FindOverlay, TakesAnyOtherPathAsTheFileItself) {
  tests::ScratchFolder game;
  game.Write("FLIGHT.OVL.orig", "y");
  const app::OverlayPlace place = app::FindOverlay(game.PathOf("FLIGHT.OVL.orig"));
  EXPECT_EQ(place.path, game.PathOf("FLIGHT.OVL.orig"));
  EXPECT_TRUE(place.exists);
}

TEST(FindOverlay, RefusesWhatNamesNoSingleFile) {
  tests::ScratchFolder game;
  const auto error_of = [](const std::string& path) {
    try {
      app::FindOverlay(path);
    } catch (const app::LookupError& error) {
      return std::string(error.what());
    }
    return std::string("found");
  };
  EXPECT_EQ(error_of(game.PathOf("nothing")), game.PathOf("nothing") + ": no such file or folder");
  EXPECT_EQ(error_of(game.path()), game.path() + ": no FLIGHT.OVL in this folder");
  // Needs a file system that tells case apart; otherwise the second write would replace the first
  // file.
  game.Write("flight.ovl", "a");
  game.Write("FLIGHT.OVL", "b");
  const std::string both = error_of(game.path());
  EXPECT_NE(both.find(" holds "), std::string::npos) << both;
  EXPECT_NE(both.find("flight.ovl"), std::string::npos) << both;
  EXPECT_NE(both.find("FLIGHT.OVL"), std::string::npos) << both;
  EXPECT_NE(both.find("differ only by case"), std::string::npos) << both;
}

TEST(FindOverlay, AFolderNamedLikeTheFileIsFoundAsTheFile) {
  // Opening it then fails, and says why, as for any other path that is no plain file.
  tests::ScratchFolder game;
  // Only the name decides here, not the kind of entry.
  ASSERT_EQ(::mkdir(game.PathOf("flight.ovl").c_str(), 0755), 0);
  EXPECT_EQ(app::FindOverlay(game.path()).path, game.PathOf("flight.ovl"));
}

}  // namespace
