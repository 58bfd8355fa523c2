#include "runtime/forms/engine/runtime_state.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace rt {

std::shared_ptr<Form> Runtime::State::Loaded(const FormDesign& design) const {
  const auto it = forms.find(&design);
  return it == forms.end() ? nullptr : it->second;
}

std::shared_ptr<Form> Runtime::State::Touch(const FormDesign& design) {
  if (std::shared_ptr<Form> form = Loaded(design)) return form;
  auto form = std::make_shared<Form>(design);
  forms.emplace(&design, form);
  Raise(design, 0, Event::Load);
  return form;
}

Control& Runtime::State::ControlOf(const Form& form, int place) const {
  if (place < 1 || place >= form.place_count())
    throw std::out_of_range(std::string(form.design().form.name) + " has no control at place " +
                            std::to_string(place));
  return form.at(place);
}

std::shared_ptr<Form> Runtime::State::FormAt(int column, int row) const {
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if ((*it)->Contains(column, row)) return *it;
  return nullptr;
}

bool Runtime::State::StillActive(const std::shared_ptr<Form>& form) const {
  return Active() == form.get() && Loaded(form->design()) == form;
}

void Runtime::State::BringToFront(const std::shared_ptr<Form>& form) {
  z.erase(std::remove(z.begin(), z.end(), form), z.end());
  z.push_back(form);
}

void Runtime::State::Show(const std::shared_ptr<Form>& form) {
  form->set_visible(true);
  BringToFront(form);
  form->set_focus(form->FirstInTabOrder());
  CloseMenu();
  NoteFocus();
}

void Runtime::State::Hide(const std::shared_ptr<Form>& form) {
  form->set_visible(false);
  z.erase(std::remove(z.begin(), z.end(), form), z.end());
  if (menu.form == form) CloseMenu();
  NoteFocus();
}

void Runtime::State::Unload(const FormDesign& design) {
  const std::shared_ptr<Form> form = Loaded(design);
  if (!form) return;
  Hide(form);
  forms.erase(&design);
  std::erase_if(queued_got_focus, [&](const ControlRef& ref) { return ref.design == &design; });
  if (held.design == &design) held = {};
}

void Runtime::State::CycleForms(bool backwards) {
  if (z.size() < 2) return;
  if (backwards) {
    std::rotate(z.begin(), z.end() - 1, z.end());
  } else {
    std::rotate(z.begin(), z.begin() + 1, z.end());
  }
  CloseMenu();
  NoteFocus();
}

void Runtime::State::MoveFocus(Form& form, int place) {
  if (place == 0) return;
  form.set_focus(place);
  NoteFocus();
}

void Runtime::State::NoteFocus() {
  ControlRef now;
  if (Form* form = Active()) {
    form->RestoreFocus();
    if (form->focus() != 0) now = {&form->design(), form->focus()};
  }
  if (now == announced) return;
  announced = now;
  if (now.design != nullptr) queued_got_focus.push_back(now);
}

void Runtime::State::RunQueued() {
  while (depth == 0 && !queued_got_focus.empty()) {
    const ControlRef ref = queued_got_focus.front();
    queued_got_focus.pop_front();
    Raise(*ref.design, ref.place, Event::GotFocus);
  }
}

void Runtime::State::Raise(const FormDesign& design, int place, Event event) {
  for (const EventBinding& binding : design.bindings) {
    if (binding.place == place && binding.event == event && binding.procedure != nullptr) {
      Call(design, place, static_cast<int>(event), binding.procedure);
      return;
    }
  }
}

void Runtime::State::React(const std::shared_ptr<Form>& form, int place, Reaction reaction) {
  if (reaction == Reaction::Click) Raise(form->design(), place, Event::Click);
  if (reaction == Reaction::DoubleClick) Raise(form->design(), place, Event::DoubleClick);
}

void Runtime::State::CloseForm(const std::shared_ptr<Form>& form) {
  const auto it = close_handlers.find(&form->design());
  if (it != close_handlers.end() && it->second != nullptr) {
    Call(form->design(), 0, 0, it->second);
  } else {
    Unload(form->design());
  }
}

// A RuntimeError leaving a procedure is marked once, by the innermost procedure, with the module
// and the address the report names.
void Runtime::State::Call(const FormDesign& design, int place, int event_code,
                          Procedure procedure) {
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
  } running(depth);
  try {
    procedure(runtime);
  } catch (const ProcedureError&) {
    throw;
  } catch (const RuntimeError& error) {
    throw ProcedureError(error.what(), design.form.module,
                         AddressOf(design.form.module, place, event_code));
  }
}

int Runtime::State::Run(const FormDesign& start_form) {
  try {
    const std::shared_ptr<Form> start = Touch(start_form);
    if (Loaded(start_form) == start) Show(start);
    RunQueued();
    while (!forms.empty()) {
      Present();
      std::optional<InputEvent> event = terminal.Read(-1);
      // Everything already waiting is handled before the screen is presented again.
      while (event && !forms.empty()) {
        HandleInput(*event);
        if (!forms.empty()) event = terminal.Read(0);
      }
    }
  } catch (const ProgramEnded&) {
  } catch (const ProcedureError& error) {
    terminal.Restore();
    std::ostream& out = report ? *report : std::cout;
    WriteErrorReport(out, error);
    if (terminal.Interactive()) {
      out << '\n' << kPressAnyKey << std::flush;
      terminal.WaitForKey();
      out << '\n' << std::flush;
    }
    return 255;
  } catch (const InputEnded&) {
    terminal.Restore();
    return kRunInputEnded;
  } catch (...) {
    terminal.Restore();
    throw;
  }
  terminal.Restore();
  return 0;
}

int Runtime::State::RunMessageBox(MessageBoxView box) {
  boxes.push_back(&box);
  struct Open {
    std::vector<const MessageBoxView*>& boxes;
    ~Open() { boxes.pop_back(); }
  } open{boxes};
  held = {};
  for (;;) {
    Present();
    std::optional<InputEvent> event = terminal.Read(-1);
    while (event) {
      std::optional<int> answer;
      if (const auto* key = std::get_if<KeyEvent>(&*event)) {
        if (key->key == Key::Char && key->ctrl && AccessLetter(key->ch) == 'l') {
          terminal.RedrawAll();
        } else {
          answer = box.OnKey(*key);
        }
      } else {
        answer = box.OnMouse(std::get<MouseEvent>(*event));
      }
      if (answer) return *answer;
      event = terminal.Read(0);
    }
  }
}

void Runtime::State::Present() {
  Screen screen;
  Compose(screen);
  terminal.Present(screen, Caret());
}

void Runtime::State::Compose(Screen& screen) const {
  screen.Fill(0, 0, kScreenColumns, kScreenRows,
              Cell{glyph::kLightShade, scheme[Role::DesktopFg], scheme[Role::DesktopBg]});
  for (const std::shared_ptr<Form>& form : z) {
    FormLook look;
    look.active = form.get() == Active();
    if (menu.form == form) {
      if (menu.mode == MenuMode::Bar || menu.mode == MenuMode::DropDown)
        look.highlighted_title = menu.title;
      look.window_menu_open = menu.mode == MenuMode::WindowMenu;
    }
    form->Draw(screen, scheme, look);
  }
  if (const std::optional<DropDown> drop_down = OpenDropDown())
    drop_down->Draw(screen, scheme, menu.line);
  for (const MessageBoxView* box : boxes) box->Draw(screen, scheme);
}

std::optional<CellPosition> Runtime::State::Caret() const {
  const Form* form = Active();
  if (!boxes.empty() || menu.mode != MenuMode::Closed || form == nullptr || form->focus() == 0)
    return std::nullopt;
  return form->at(form->focus()).CaretCell(form->ScreenRect(form->focus()));
}

}  // namespace rt
