// The key-hint line of the editor: its keys, and "Modified" at its right end while there are
// edits not yet saved.
#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
        EXPECT_EQ(HintLine().rfind(
                      " F1 Help  F10 Menu  Alt+F File  Alt+W Weapons  F5 Reload  F2 Ships", 0),
                  0u);
        ClickHint("Alt+W");
      },
      [&] {
        EXPECT_TRUE(Shows("Weapons Info"));
        EXPECT_EQ(HintLine().rfind(" F1 Help  Alt+P Prev  Alt+N Next  Alt+D Done  F6 Next form", 0),
                  0u);
        const std::string line = HintLine();
        const std::string_view name = ship::kShipListTexts[0];
        EXPECT_EQ(line.substr(line.size() - name.size() - 1), std::string(name) + " ")
            << "the ship whose slots it shows, at the right end";
        ClickHint("Alt+N");
      },
      [&] {
        EXPECT_EQ(Caption(kWeaponsForm, "lblWeaponNum"), " 1");
        ClickHint("F6");
      },
      [&] {
        EXPECT_EQ(HintLine().rfind(" F1 Help  F10 Menu", 0), 0u) << "the Ship form in front again";
        EXPECT_EQ(HintLine().find("F6"), std::string::npos) << "no room left for it at 80 columns";
        term.Key(rt::Key::F6);
      },
      [&] { ClickHint("Alt+D"); },
      [&] {
        EXPECT_FALSE(Shows("Weapons Info"));
        EXPECT_EQ(HintLine().rfind(" F1 Help  F10 Menu", 0), 0u);
      },
  });
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The key a hint's name stands for, read from the name as a user would.
rt::KeyEvent KeyNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    rt::Key key;
  };
  constexpr Named kNamed[] = {{"Enter", rt::Key::Enter},
                              {"Esc", rt::Key::Esc},
                              {"Left", rt::Key::Left},
                              {"Right", rt::Key::Right}};
  for (const Named& named : kNamed)
    if (named.name == name) return {.key = named.key};
  if (name.size() > 1 && name[0] == 'F') {
    const int number = std::stoi(std::string(name.substr(1)));
    return {.key = static_cast<rt::Key>(static_cast<int>(rt::Key::F1) + number - 1)};
  }
  const bool alt = name.starts_with("Alt+");
  if (alt) name.remove_prefix(4);
  EXPECT_EQ(name.size(), 1u) << "no key is named " << name;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return {.key = rt::Key::Char, .ch = static_cast<char32_t>(letter), .alt = alt};
}

// Everything the screen shows: glyphs, colours and where the cursor stands.
std::string Look(const rt::MemoryTerminal& terminal) {
  std::string look;
  for (int row = 0; row < terminal.screen().rows(); ++row) {
    for (int column = 0; column < terminal.screen().columns(); ++column) {
      const rt::Cell& cell = terminal.At(column, row);
      look +=
          {static_cast<char>(cell.glyph), static_cast<char>(cell.fg), static_cast<char>(cell.bg)};
    }
  }
  if (terminal.cursor())
    look +=
        std::to_string(terminal.cursor()->column) + ',' + std::to_string(terminal.cursor()->row);
  return look;
}

// The hints of the last row, as "keys action", from the left.
std::vector<std::string> HintsOf(const std::string& line) {
  std::vector<std::string> hints;
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    const std::size_t end = line.find("  ", at);
    hints.push_back(line.substr(at, end == std::string::npos ? end : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
  }
  return hints;
}

struct State {
  const char* what;
  std::function<void(rt::MemoryTerminal&)> reach;  // from the version box
  // The hints, as the last row shows them; a form's own are pinned by the tests above.
  std::optional<std::string_view> line;
};

// Every state a user meets, each hint its line offers, pressed by its key and by a click: each
// one changes what the screen shows, or ends the program.
TEST_F(StatusLineTest, EveryHintShownWorksByKeyAndByClick) {
  using T = rt::MemoryTerminal;
  const auto enter = [](T& t) { t.Key(rt::Key::Enter); };
  const State states[] = {
      {"the version box", [](T&) {}, "F1 Help  Enter OK  Esc OK"},
      {"the Ship form", enter, std::nullopt},
      {"the Weapons form", [&](T& t) { enter(t), t.Char('w', rt::kAlt); }, std::nullopt},
      {"the Ship form with the Weapons form behind",
       [&](T& t) { enter(t), t.Char('w', rt::kAlt), t.Key(rt::Key::F6); }, std::nullopt},
      {"the menu bar", [&](T& t) { enter(t), t.Key(rt::Key::F10); },
       "F1 Help  Enter Open  Right Next menu  Left Prev menu  Esc Close"},
      {"the File menu", [&](T& t) { enter(t), t.Char('f', rt::kAlt); },
       "F1 Help  Enter Choose  Right Next menu  Left Prev menu  Esc Close"},
      {"the window menu", [&](T& t) { enter(t), t.Char(' ', rt::kAlt); },
       "F1 Help  Enter Choose  Esc Close"},
      {"the About box", [&](T& t) { enter(t), t.Char('a', rt::kAlt); },
       "F1 Help  Enter OK  Esc OK"},
      {"the help box", [&](T& t) { enter(t), t.Key(rt::Key::F1); }, "F1 Help  Enter OK  Esc OK"},
      {"the save box", [&](T& t) { enter(t), t.Char('f', rt::kAlt), t.Char('s'); },
       "F1 Help  Enter No  Y Yes  N No"},
      {"the exit box", [&](T& t) { enter(t), t.Char('f', rt::kAlt), t.Char('x'); },
       "F1 Help  Enter No  Y Yes  N No"},
      {"the ship overview", [&](T& t) { enter(t), t.Key(rt::Key::F2); },
       "F1 Help  Enter Choose  F3 Sort  Esc Close"},
  };
  WriteSample();
  const std::string path = folder().PathOf("FLIGHT.OVL");
  for (const State& state : states) {
    SCOPED_TRACE(state.what);
    std::vector<std::string> hints;
    {
      EditorOnMemory shown(path);
      state.reach(shown.terminal);
      shown.terminal.AtIdle([&] {
        const std::string line = shown.terminal.RowText(rt::kScreenRows - 1);
        if (state.line) {
          EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), " " + std::string(*state.line));
        }
        hints = HintsOf(line);
      });
      EXPECT_EQ(shown.editor.Run(), rt::kRunInputEnded);
    }
    for (const std::string& hint : hints) {
      // F6 stays on the line over every form, though with one form shown it has none to bring.
      if (hint.starts_with("F6 ") && std::string_view(state.what) == "the Ship form") continue;
      // The ship's name at the right end, over the Weapons form, tells and does nothing.
      const std::string told = hint.substr(0, hint.find_last_not_of(' ') + 1);
      if (std::ranges::find(ship::kShipListTexts, told) != ship::kShipListTexts.end()) continue;
      for (const bool click : {false, true}) {
        SCOPED_TRACE(hint + (click ? ", clicked" : ", by its key"));
        EditorOnMemory run(path);
        T& t = run.terminal;
        state.reach(t);
        std::string before;
        bool pressed = false;
        t.AtIdle([&] {
          before = Look(t);
          if (click) {
            const int column = static_cast<int>(t.RowText(rt::kScreenRows - 1).find(hint));
            t.Click(column + 1, rt::kScreenRows - 1);
          } else {
            t.Push(KeyNamed(hint.substr(0, hint.find(' '))));
          }
          pressed = true;
        });
        // The screen as the press left it, whether the script ran out or the program ended.
        const int exit_code = run.editor.Run();
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(Look(t) != before || exit_code == 0) << "nothing happened";
      }
    }
  }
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
        EXPECT_EQ(StatusEnd(), std::string(10, ' ')) << "saved, behind the note on the backup";
        term.Key(rt::Key::Enter);
        term.Key(rt::Key::Tab);
        term.Type("R");
      },
      [&] { EXPECT_EQ(StatusEnd(), " Modified ") << "edited again"; },
  });
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
