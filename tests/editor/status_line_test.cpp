// The key-hint line of the editor: its keys, and "Modified" at its right end while there are
// edits not yet saved.
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

class StatusLineTest : public EditorTest {
 protected:
  std::string HintLine() const { return term.RowText(rt::kScreenRows - 1); }
  std::string StatusEnd() const { return HintLine().substr(70); }
  // Clicks the middle of the hint that starts with `keys`.
  void ClickHint(std::string_view keys) {
    const std::size_t at = HintLine().find(keys);
    ASSERT_NE(at, std::string::npos) << keys << " in " << HintLine();
    term.Click(static_cast<int>(at + keys.size() / 2), rt::kScreenRows - 1);
  }
};

// Every hint on the line works on the form in front: the Weapons form has no menu bar, so there
// the line offers its buttons instead, and a click on one presses it.
TEST_F(StatusLineTest, OffersTheKeysOfTheFormInFront) {
  WriteSample();
  Script({
      [&] { term.Key(rt::Key::Enter); },
      [&] {
        EXPECT_EQ(
            HintLine().rfind(" F1 Help  F10 Menu  Alt+F File  Alt+W Weapons  F6 Next form", 0), 0u);
        ClickHint("Alt+W");
      },
      [&] {
        EXPECT_TRUE(Shows("Weapons Info"));
        EXPECT_EQ(HintLine().rfind(" F1 Help  Alt+P Prev  Alt+N Next  Alt+D Done  F6 Next form", 0),
                  0u);
        ClickHint("Alt+N");
      },
      [&] {
        EXPECT_EQ(Caption(kWeaponsForm, "lblWeaponNum"), " 1");
        ClickHint("F6");
      },
      [&] {
        EXPECT_EQ(HintLine().rfind(" F1 Help  F10 Menu", 0), 0u) << "the Ship form in front again";
        ClickHint("F6");
      },
      [&] { ClickHint("Alt+D"); },
      [&] {
        EXPECT_FALSE(Shows("Weapons Info"));
        EXPECT_EQ(HintLine().rfind(" F1 Help  F10 Menu", 0), 0u);
      },
  });
  Run();
}

TEST_F(StatusLineTest, SaysModifiedFromTheFirstEditUntilTheSave) {
  WriteSample();
  Script({
      [&] { term.Key(rt::Key::Enter); },
      [&] {
        EXPECT_EQ(term.RowText(rt::kScreenRows - 1).rfind(" F1 Help  F10 Menu  Alt+F File", 0), 0u);
        EXPECT_EQ(StatusEnd(), std::string(10, ' '));
        term.Key(rt::Key::Tab);
        term.Type("Q");
      },
      [&] {
        EXPECT_EQ(StatusEnd(), " Modified ");
        Menu('f', 's');
        term.Char('y');
      },
      [&] {
        EXPECT_EQ(StatusEnd(), std::string(10, ' ')) << "saved";
        term.Key(rt::Key::Tab);
        term.Type("R");
      },
      [&] { EXPECT_EQ(StatusEnd(), " Modified ") << "edited again"; },
  });
  Run();
}

}  // namespace
}  // namespace editor::testing
