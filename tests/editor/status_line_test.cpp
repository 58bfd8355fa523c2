// The key-hint line of the editor: its keys, and "Modified" at its right end while there are
// edits not yet saved.
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

class StatusLineTest : public EditorTest {
 protected:
  std::string StatusEnd() const { return term.RowText(rt::kScreenRows - 1).substr(70); }
};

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
