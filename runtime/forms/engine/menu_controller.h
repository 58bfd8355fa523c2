#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/forms/controls/drop_down.h"
#include "runtime/forms/engine/form.h"
#include "runtime/forms/key_hint.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/screen.h"
#include "runtime/terminal/input_event.h"

namespace rt {

enum class MenuMode : std::uint8_t {
  Closed,
  Bar,         // a title of the menu bar is highlighted, nothing dropped down
  DropDown,    // a title's items are dropped down
  WindowMenu,  // the window menu hangs from the control box
};

// What the runtime is to do once a menu has handled an event. The menu has closed already when
// it asks for anything, so that what runs sees the form as it was.
struct MenuCommand {
  enum class Kind : std::uint8_t {
    None,
    Click,      // raise the click event of the menu entry at `place`
    CloseForm,  // the window menu's Close
    LetGo,      // the menu took nothing of the key: it goes on to the form
  };
  Kind kind = Kind::None;
  std::shared_ptr<Form> form;
  int place = 0;
};

// The menu bar and the window menu of a form: which is open, the highlighted title and line,
// and what keys and the mouse do to them. The openers take the form by value: closing the menu
// forgets its form, which may be the one passed.
class MenuController {
 public:
  bool open() const { return mode_ != MenuMode::Closed; }

  void OpenBar(std::shared_ptr<Form> form);  // at its first title, if it has any
  // A title without items has no drop-down: it is chosen at once.
  MenuCommand OpenTitle(std::shared_ptr<Form> form, int title);
  void OpenWindowMenu(std::shared_ptr<Form> form);
  void Close() { *this = {}; }
  void CloseIfOn(const std::shared_ptr<Form>& form);

  MenuCommand OnKey(const KeyEvent& key);
  // A press outside the menu closes it and does nothing else.
  MenuCommand OnMouse(const MouseEvent& mouse);

  // The keys of the open menu: choose, close, and the other titles where there are others.
  std::vector<KeyHint> KeyHints() const;

  // How the menu shows on the form beneath it.
  FormLook LookOf(const std::shared_ptr<Form>& form, bool active) const;
  // The open drop-down or window menu, drawn over every form.
  void Draw(Screen& screen, const ColourScheme& scheme) const;
  // The first letter of the highlighted title or line; nothing while the menu is closed.
  std::optional<CellPosition> CaretCell() const;

 private:
  std::optional<DropDown> OpenDropDown() const;
  MenuCommand Choose(int line);
  MenuCommand BarKey(const KeyEvent& key, char letter);
  MenuCommand DropDownKey(const KeyEvent& key, char letter);
  MenuCommand Press(const MouseEvent& mouse, int title, std::optional<int> line);

  MenuMode mode_ = MenuMode::Closed;
  std::shared_ptr<Form> form_;
  int title_ = -1;  // index on the menu bar
  int line_ = -1;   // highlighted line of the drop-down
};

}  // namespace rt
