/*
 * Checks which folders are searched for a terminfo entry, and whether the entry found there may be
 * opened. The folder order comes from plain values passed in, so the real environment plays no
 * part. The entry cases build small trees on disk from callables and pass both roots in search
 * order, since the first entry found decides the result.
 */
#include "runtime/terminal/tty/terminfo_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace rt {
namespace {

TEST(TerminfoFolders, InTheOrderTerminfoSearchesThem) {
  EXPECT_EQ(TerminfoFolders({}),
            (std::vector<std::string>{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
  // The empty element in "/a::/b" stands for /usr/share/terminfo, which then comes again with the
  // defaults: repeats are kept.
  EXPECT_EQ(TerminfoFolders({.terminfo = "/t", .home = "/h", .terminfo_dirs = "/a::/b"}),
            (std::vector<std::string>{"/t", "/h/.terminfo", "/a", "/usr/share/terminfo", "/b",
                                      "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
  // Empty values count as unset, leaving just the three defaults.
  EXPECT_EQ(TerminfoFolders({.terminfo = "", .home = "", .terminfo_dirs = ""}).size(), 3u);
}

// Only a plain file may be read: terminfo's open() of a FIFO waits for a writer that never
// comes, before the terminal is even taken.
TEST(TerminfoEntry, NothingButAPlainFileIsReadAndTheFirstOneStandingCounts) {
  using Make = std::function<void(const tests::ScratchFolder&)>;
  const auto folder = [](const tests::ScratchFolder& scratch, const std::string& name) {
    ASSERT_EQ(mkdir(scratch.PathOf(name).c_str(), 0755), 0) << name;
  };
  // The leaf is the name's first letter, "x", or that letter's ASCII code in hexadecimal, "78".
  const auto file = [&](const std::string& leaf) {
    // Captured by copy, because the callable runs after the argument bound to leaf is gone.
    return [=](const tests::ScratchFolder& s) {
      folder(s, leaf);
      s.Write(leaf + "/xterm-test", "entry");
    };
  };
  const auto fifo = [&](const std::string& leaf) {
    return [=](const tests::ScratchFolder& s) {
      folder(s, leaf);
      ASSERT_EQ(mkfifo(s.PathOf(leaf + "/xterm-test").c_str(), 0644), 0);
    };
  };
  // A relative target is resolved from the link's own folder, so "../x-entry" in x leads to
  // x-entry in the scratch root.
  const auto link_to = [&](const std::string& leaf, const std::string& target) {
    return [=](const tests::ScratchFolder& s) {
      folder(s, leaf);
      ASSERT_EQ(symlink(target.c_str(), s.PathOf(leaf + "/xterm-test").c_str()), 0);
    };
  };
  const Make nothing = [](const tests::ScratchFolder&) {};
  const struct {
    const char* name;
    Make first;   // the first folder searched
    Make second;  // the next
    bool safe;
  } cases[] = {
      {"a plain file", file("x"), nothing, true},
      {"in the hexadecimal layout", file("78"), nothing, true},
      {"a link to a plain file", link_to("x", "../x-entry"), nothing, true},
      {"a FIFO", fifo("x"), nothing, false},
      {"a link to a FIFO", link_to("x", "../x-fifo"), nothing, false},
      {"a device", link_to("x", "/dev/null"), nothing, false},
      {"a folder",
       [&](const tests::ScratchFolder& s) {
         folder(s, "x");
         folder(s, "x/xterm-test");
       },
       nothing, false},
      {"nothing here: terminfo may know other folders", nothing, nothing, true},
      {"nothing first, then a plain file", nothing, file("x"), true},
      {"a FIFO first, then a plain file", fifo("x"), file("x"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders for each case, so that no entry is left over from the one before.
    const tests::ScratchFolder first;
    const tests::ScratchFolder second;
    // What the links point to.
    first.Write("x-entry", "entry");
    ASSERT_EQ(mkfifo(first.PathOf("x-fifo").c_str(), 0644), 0);
    c.first(first);
    c.second(second);
    EXPECT_EQ(EntryIsSafeToRead("xterm-test", {first.path(), second.path()}), c.safe);
  }
}

TEST(TerminfoEntry, ANameThatCannotBeAnEntrysIsNotLookedFor) {
  const tests::ScratchFolder scratch;
  scratch.Write("entry", "entry");
  // A missing entry alone would give true, as in the cases above, so false here means the name
  // itself is refused.
  for (const char* term : {"", ".", "..", "../entry", "x/../../entry"}) {
    EXPECT_FALSE(EntryIsSafeToRead(term, {scratch.path()})) << "TERM=" << term;
  }
}

}  // namespace
}  // namespace rt
