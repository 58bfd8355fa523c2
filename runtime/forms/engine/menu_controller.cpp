/*
 * Steps one form's menu through its states: closed, bar with a highlighted title, drop-down, or
 * window menu. The state is just mode_, form_, title_ and line_; bars and drop-downs are built
 * from the form whenever they are needed, so the two indices may point at something that has
 * changed since. OnKey and OnMouse need an open menu, as both use form_. They move the state and
 * return a MenuCommand for the caller to carry out, so no procedure runs in here.
 */
#include "runtime/forms/engine/menu_controller.h"

#include <span>
#include <utility>

#include "runtime/forms/controls/window_menu.h"

namespace rt {
namespace {

// The hints of each open menu; the moves to the other titles only where the bar has others.
struct MenuHint {
  KeyHint hint;
  bool to_other_titles;
};

// clang-format off
constexpr MenuHint kBarHints[] = {
    {{"Enter", "Open",      {.key = Key::Enter}}, false},
    {{"Right", "Next menu", {.key = Key::Right}}, true},
    {{"Left",  "Prev menu", {.key = Key::Left}},  true},
    {{"Esc",   "Close",     {.key = Key::Esc}},   false},
};
constexpr MenuHint kDropDownHints[] = {
    {{"Enter", "Choose",    {.key = Key::Enter}}, false},
    {{"Right", "Next menu", {.key = Key::Right}}, true},
    {{"Left",  "Prev menu", {.key = Key::Left}},  true},
    {{"Esc",   "Close",     {.key = Key::Esc}},   false},
};
constexpr MenuHint kWindowMenuHints[] = {
    {{"Enter", "Choose",    {.key = Key::Enter}}, false},
    {{"Esc",   "Close",     {.key = Key::Esc}},   false},
};
// clang-format on

}  // namespace

void MenuController::OpenBar(std::shared_ptr<Form> form) {
  // Tested before anything is reset, so a form without titles leaves the state as it was.
  if (!form->HasMenuBar() || form->BuildMenuBar().count() == 0) return;
  *this = {};
  mode_ = MenuMode::Bar;
  form_ = std::move(form);
  title_ = 0;
}

// A title without items acts as a command itself: the menu closes and its click is returned.
// Otherwise its drop-down opens on the first line and the command returned asks for nothing.
MenuCommand MenuController::OpenTitle(std::shared_ptr<Form> form, int title) {
  const MenuBar bar = form->BuildMenuBar();
  if (!bar.HasItems(title)) {
    Close();
    return {MenuCommand::Kind::Click, std::move(form), bar.title(title).place};
  }
  mode_ = MenuMode::DropDown;
  form_ = std::move(form);
  title_ = title;
  line_ = bar.DropDownOf(title).First();
  return {};
}

void MenuController::OpenWindowMenu(std::shared_ptr<Form> form) {
  mode_ = MenuMode::WindowMenu;
  // Has to read the form before the next line moves the pointer away.
  line_ = WindowMenu(form->outer()).First();
  form_ = std::move(form);
  title_ = -1;
}

void MenuController::CloseIfOn(const std::shared_ptr<Form>& form) {
  if (form_ == form) Close();
}

// Gives the window menu and a title's drop-down as one type, so keys, mouse, caret and drawing
// treat them alike; empty while closed or on the bar.
std::optional<DropDown> MenuController::OpenDropDown() const {
  if (mode_ == MenuMode::DropDown) return form_->BuildMenuBar().DropDownOf(title_);
  if (mode_ == MenuMode::WindowMenu) return WindowMenu(form_->outer());
  return std::nullopt;
}

MenuCommand MenuController::Choose(int line) {
  const std::optional<DropDown> drop_down = OpenDropDown();
  // A line that cannot be chosen leaves the menu open and asks for nothing.
  if (!drop_down || !drop_down->Choosable(line)) return {};
  // What the command needs is copied out before Close ends the menu.
  const std::shared_ptr<Form> form = form_;
  const MenuMode mode = mode_;
  const int chosen = drop_down->line(line).place;
  Close();
  if (mode != MenuMode::WindowMenu) return {MenuCommand::Kind::Click, form, chosen};
  // In the window menu a line's place holds a WindowCommand; any other than Close just ends the
  // menu.
  if (static_cast<WindowCommand>(chosen) == WindowCommand::Close)
    return {MenuCommand::Kind::CloseForm, form, 0};
  return {};
}

MenuCommand MenuController::OnKey(const KeyEvent& key) {
  // Stays 0 for other keys and with Ctrl held, so Ctrl and a letter picks nothing.
  const char letter = key.key == Key::Char && !key.ctrl ? AccessLetter(key.ch) : 0;
  return mode_ == MenuMode::Bar ? BarKey(key, letter) : DropDownKey(key, letter);
}

MenuCommand MenuController::BarKey(const KeyEvent& key, char letter) {
  const std::shared_ptr<Form> form = form_;
  const MenuBar bar = form->BuildMenuBar();
  const int count = bar.count();
  // The titles may have gone since the bar opened, and the remainders below must not divide by
  // zero.
  if (count == 0) {
    Close();
    return {};
  }
  switch (key.key) {
    case Key::Left:
      // Adding count first keeps the sum from going negative: with 4 titles, Left from 0 gives 3 %
      // 4 = 3, and Right from 3 gives 4 % 4 = 0.
      title_ = (title_ + count - 1) % count;
      return {};
    case Key::Right:
      title_ = (title_ + 1) % count;
      return {};
    case Key::Down:
    case Key::Up:
    case Key::Enter:
      return OpenTitle(form, title_);
    case Key::Esc:
    case Key::F10:
      Close();
      return {};
    default:
      if (const int title = letter ? bar.WithAccessKey(letter) : -1; title >= 0)
        return OpenTitle(form, title);
      // Alt and a letter that no title has is the form's access key, as with the bar closed.
      if (letter != 0 && key.alt) {
        Close();
        return {MenuCommand::Kind::LetGo, form};
      }
      return {};
  }
}

MenuCommand MenuController::DropDownKey(const KeyEvent& key, char letter) {
  const std::shared_ptr<Form> form = form_;
  const DropDown drop_down = *OpenDropDown();
  switch (key.key) {
    case Key::Up:
      line_ = drop_down.Step(line_, -1);
      return {};
    case Key::Down:
      line_ = drop_down.Step(line_, 1);
      return {};
    case Key::Enter:
      return Choose(line_);
    case Key::Esc:
      // Esc goes back one level, from a drop-down to its title on the bar; the window menu has no
      // bar behind it and closes.
      if (mode_ == MenuMode::DropDown) {
        mode_ = MenuMode::Bar;
        line_ = -1;
      } else {
        Close();
      }
      return {};
    case Key::F10:
      Close();
      return {};
    case Key::Left:
    case Key::Right:
      if (mode_ == MenuMode::DropDown) {
        const MenuBar bar = form->BuildMenuBar();
        const int title = (title_ + (key.key == Key::Left ? bar.count() - 1 : 1)) % bar.count();
        title_ = title;
        // A title without items is only highlighted here. OpenTitle would return its click, and
        // passing over it with the arrows must not run it.
        if (bar.HasItems(title)) {
          line_ = bar.DropDownOf(title).First();
        } else {
          mode_ = MenuMode::Bar;
          line_ = -1;
        }
      }
      return {};
    default:
      if (letter == 0) return {};
      // With Alt the titles are searched first and the lines of the drop-down after them; a plain
      // letter goes straight to the lines.
      if (key.alt && mode_ == MenuMode::DropDown) {
        if (const int title = form->BuildMenuBar().WithAccessKey(letter); title >= 0)
          return OpenTitle(form, title);
      }
      return Choose(drop_down.WithAccessKey(letter));
  }
}

// A press only highlights a line and the release chooses it, so one can press a title, drag to a
// line and let go.
MenuCommand MenuController::OnMouse(const MouseEvent& mouse) {
  const std::optional<DropDown> drop_down = OpenDropDown();
  const int line = drop_down ? drop_down->LineAt(mouse.column, mouse.row) : -1;
  const bool on_line = line >= 0 && drop_down->Choosable(line);
  const int title =
      form_->HasMenuBar() ? form_->BuildMenuBar().TitleAt(mouse.column, mouse.row) : -1;
  switch (mouse.action) {
    case MouseAction::Press:
      if (on_line) {
        line_ = line;
        return {};
      }
      // Keeps the menu open on a press on the frame or on a line that cannot be chosen.
      if (drop_down && drop_down->box().Contains(mouse.column, mouse.row)) return {};
      // A press on the title whose drop-down is open fails this test and closes the menu, as does
      // one on a disabled title.
      if (title >= 0 && !(mode_ == MenuMode::DropDown && title_ == title) &&
          form_->BuildMenuBar().title(title).enabled)
        return OpenTitle(form_, title);
      Close();
      return {};
    case MouseAction::Release:
      // Letting go off the lines changes nothing, so a plain click on a title leaves its drop-down
      // open.
      return on_line ? Choose(line) : MenuCommand{};
    case MouseAction::Drag:
      if (on_line) {
        line_ = line;
      } else if (title >= 0 && mode_ == MenuMode::DropDown && title != title_ &&
                 form_->BuildMenuBar().HasItems(title)) {
        // Reached only for titles with items, since OpenTitle would return a click for the others
        // and a drag must not run them.
        return OpenTitle(form_, title);
      }
      return {};
    default:
      return {};
  }
}

std::vector<KeyHint> MenuController::KeyHints() const {
  std::span<const MenuHint> table;
  switch (mode_) {
    case MenuMode::Closed:
      return {};
    case MenuMode::Bar:
      table = kBarHints;
      break;
    case MenuMode::DropDown:
      table = kDropDownHints;
      break;
    case MenuMode::WindowMenu:
      table = kWindowMenuHints;
      break;
  }
  // With a single title, only the Enter and Esc hints remain.
  const bool other_titles = form_->HasMenuBar() && form_->BuildMenuBar().count() > 1;
  std::vector<KeyHint> hints;
  for (const MenuHint& row : table)
    if (other_titles || !row.to_other_titles) hints.push_back(row.hint);
  return hints;
}

FormLook MenuController::LookOf(const std::shared_ptr<Form>& form, bool active) const {
  FormLook look;
  look.active = active;
  // Forms other than the menu's own get just the active flag.
  if (form_ == form) {
    if (mode_ == MenuMode::Bar || mode_ == MenuMode::DropDown) look.highlighted_title = title_;
    look.window_menu_open = mode_ == MenuMode::WindowMenu;
  }
  return look;
}

std::optional<CellPosition> MenuController::CaretCell() const {
  if (const std::optional<DropDown> drop_down = OpenDropDown()) {
    if (line_ < 0) return std::nullopt;
    // After the frame and the column of the check mark.
    return CellPosition{drop_down->box().left + 2, drop_down->box().top + 1 + line_};
  }
  if (mode_ != MenuMode::Bar || title_ < 0) return std::nullopt;
  const MenuBar bar = form_->BuildMenuBar();
  // The form may have fewer titles now than when the bar was opened.
  if (title_ >= bar.count()) return std::nullopt;
  // After the blank before the caption.
  return CellPosition{bar.title(title_).column + 1, bar.row()};
}

// Draws just the open drop-down or window menu; the highlighted title is reported through LookOf
// instead.
void MenuController::Draw(Screen& screen, const ColourScheme& scheme) const {
  if (const std::optional<DropDown> drop_down = OpenDropDown())
    drop_down->Draw(screen, scheme, line_);
}

}  // namespace rt
