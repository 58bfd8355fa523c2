// The menu bar and the window menu of the active form: opening, moving, choosing, closing.
#include "runtime/forms/controls/window_menu.h"
#include "runtime/forms/engine/runtime_state.h"

namespace rt {

// Does nothing when the form has no titles, so Bar mode starts with title 0 valid. A line of -1
// means no drop-down line is highlighted.
void Runtime::State::OpenBar(const std::shared_ptr<Form>& form) {
  if (!form->HasMenuBar() || form->Menu().count() == 0) return;
  menu = {MenuMode::Bar, form, 0, -1};
}

// A title without items is chosen at once; it has no drop-down.
void Runtime::State::OpenTitle(const std::shared_ptr<Form>& form, int title) {
  const MenuBar bar = form->Menu();
  if (!bar.HasItems(title)) {
    CloseMenu();
    Raise(form->design(), bar.title(title).place, Event::Click);
    return;
  }
  menu = {MenuMode::DropDown, form, title, bar.DropDownOf(title).First()};
}

void Runtime::State::OpenWindowMenu(const std::shared_ptr<Form>& form) {
  // The window menu belongs to no title of the bar, hence the title of -1.
  menu = {MenuMode::WindowMenu, form, -1, WindowMenu(form->outer()).First()};
}

// The drop-down is rebuilt from the form on each call rather than kept in the menu state. Bar mode
// has none.
std::optional<DropDown> Runtime::State::OpenDropDown() const {
  if (menu.mode == MenuMode::DropDown) return menu.form->Menu().DropDownOf(menu.title);
  if (menu.mode == MenuMode::WindowMenu) return WindowMenu(menu.form->outer());
  return std::nullopt;
}

// The menu closes before the chosen line runs, so what it runs sees the form as it was.
void Runtime::State::Choose(int line) {
  // Callers pass a highlighted line or an access-key result unchecked: Choosable decides here, and
  // a refused line leaves the menu open.
  const std::optional<DropDown> drop_down = OpenDropDown();
  if (!drop_down || !drop_down->Choosable(line)) return;
  // Form, mode and place are taken out first, because they are needed after CloseMenu.
  const std::shared_ptr<Form> form = menu.form;
  const MenuMode mode = menu.mode;
  // For the window menu this number is a WindowCommand; for a drop-down it is the place whose
  // Click is raised.
  const int chosen = drop_down->line(line).place;
  CloseMenu();
  if (mode == MenuMode::WindowMenu) {
    if (static_cast<WindowCommand>(chosen) == WindowCommand::Close) CloseForm(form);
  } else {
    Raise(form->design(), chosen, Event::Click);
  }
}

void Runtime::State::MenuKey(const KeyEvent& key) {
  // This copy keeps the form alive while the menu is closed or reassigned below.
  const std::shared_ptr<Form> form = menu.form;
  // 0 stands for no access letter: a key that is not a character, or one held with Ctrl. Alt is
  // let through.
  const char letter = key.key == Key::Char && !key.ctrl ? AccessLetter(key.ch) : 0;
  if (menu.mode == MenuMode::Bar) {
    const MenuBar bar = form->Menu();
    const int count = bar.count();
    if (count == 0) {
      CloseMenu();
      return;
    }
    switch (key.key) {
      case Key::Left:
        // Adding count - 1 steps back without a negative remainder: with 4 titles, from title 0,
        // (0 + 3) % 4 = 3.
        menu.title = (menu.title + count - 1) % count;
        break;
      case Key::Right:
        menu.title = (menu.title + 1) % count;
        break;
      case Key::Down:
      case Key::Up:
      case Key::Enter:
        OpenTitle(form, menu.title);
        break;
      case Key::Esc:
      case Key::F10:
        CloseMenu();
        break;
      default:
        if (const int title = letter ? bar.WithAccessKey(letter) : -1; title >= 0)
          OpenTitle(form, title);
        break;
    }
    return;
  }
  // Bar mode has returned above, so while a menu is open this holds a drop-down.
  const DropDown drop_down = *OpenDropDown();
  switch (key.key) {
    case Key::Up:
      menu.line = drop_down.Step(menu.line, -1);
      break;
    case Key::Down:
      menu.line = drop_down.Step(menu.line, 1);
      break;
    case Key::Enter:
      Choose(menu.line);
      break;
    case Key::Esc:
      // Esc backs out one level, from a drop-down to its title on the bar; the window menu has no
      // bar to return to.
      if (menu.mode == MenuMode::DropDown) {
        menu = {MenuMode::Bar, form, menu.title, -1};
      } else {
        CloseMenu();
      }
      break;
    case Key::F10:
      CloseMenu();
      break;
    case Key::Left:
    case Key::Right:
      if (menu.mode == MenuMode::DropDown) {
        const MenuBar bar = form->Menu();
        const int title = (menu.title + (key.key == Key::Left ? bar.count() - 1 : 1)) % bar.count();
        // A neighbour without items is only highlighted. Going through OpenTitle would raise its
        // Click just for passing over it.
        menu = bar.HasItems(title)
                   ? decltype(menu){MenuMode::DropDown, form, title, bar.DropDownOf(title).First()}
                   : decltype(menu){MenuMode::Bar, form, title, -1};
      }
      break;
    default:
      if (letter == 0) break;
      // With Alt the titles are tried first, and a letter that no title has still goes to the
      // lines below.
      if (key.alt && menu.mode == MenuMode::DropDown) {
        if (const int title = form->Menu().WithAccessKey(letter); title >= 0) {
          OpenTitle(form, title);
          break;
        }
      }
      Choose(drop_down.WithAccessKey(letter));
      break;
  }
}

// A press outside the menu closes it and does nothing else.
void Runtime::State::MenuMouse(const MouseEvent& mouse) {
  const std::shared_ptr<Form> form = menu.form;
  const std::optional<DropDown> drop_down = OpenDropDown();
  const int line = drop_down ? drop_down->LineAt(mouse.column, mouse.row) : -1;
  const bool on_line = line >= 0 && drop_down->Choosable(line);
  const int title = form->HasMenuBar() ? form->Menu().TitleAt(mouse.column, mouse.row) : -1;
  switch (mouse.action) {
    case MouseAction::Press: {
      if (on_line) {
        // A press only highlights; the choice falls on release, so the pointer can still be
        // dragged to another line.
        menu.line = line;
        return;
      }
      const Rect box = drop_down ? drop_down->box() : Rect{};
      const bool in_box = mouse.column >= box.left && mouse.column < box.left + box.width &&
                          mouse.row >= box.top && mouse.row < box.top + box.height;
      // A press in the box but on no choosable line keeps the menu open.
      if (in_box) return;
      // Pressing the title whose drop-down is already open fails this test and closes the menu, as
      // does pressing a disabled title.
      if (title >= 0 && !(menu.mode == MenuMode::DropDown && menu.title == title) &&
          form->Menu().title(title).enabled) {
        OpenTitle(form, title);
        return;
      }
      CloseMenu();
      return;
    }
    case MouseAction::Release:
      // A release elsewhere changes nothing, so a drop-down opened by a press on its title stays
      // open.
      if (on_line) Choose(line);
      return;
    case MouseAction::Drag:
      if (on_line) {
        menu.line = line;
      } else if (title >= 0 && menu.mode == MenuMode::DropDown && title != menu.title &&
                 form->Menu().HasItems(title)) {
        OpenTitle(form, title);
      }
      return;
    default:
      return;
  }
}

}  // namespace rt
