/*
 * Runs a program of forms from its start form to its exit code, and draws each frame. Run loads
 * and shows the start form, then pumps events into the input dispatch, which comes back here to
 * run procedures, close forms or show help. Bound procedures go through Call, whose depth count
 * holds back queued got-focus procedures until the outermost one has returned. RunModal nests a
 * further pump inside whatever is running, so a procedure waits there for its box's answer while
 * the same Present keeps drawing.
 */
#include "runtime/forms/engine/runtime_state.h"

#include <stdexcept>

#include "runtime/forms/engine/event_pump.h"
#include "runtime/forms/engine/standard_output.h"
#include "runtime/screen/key_hint_line.h"

namespace rt {

std::shared_ptr<Form> Runtime::State::LoadIfNeeded(const FormDesign& design) {
  // The Load procedure runs after the form is on the stack, so a lookup of the same design from
  // inside it finds the form instead of loading it again. That procedure may also unload the form,
  // so the pointer returned can be to a form no longer loaded.
  if (std::shared_ptr<Form> form = stack.Loaded(design)) return form;
  std::shared_ptr<Form> form = stack.Load(design);
  RunEventProcedure(design, 0, Event::Load);
  return form;
}

Control& Runtime::State::ControlOf(const Form& form, int place) const {
  // Place 0 is the form itself, so controls start at 1.
  if (place < 1 || place >= form.place_count())
    throw std::out_of_range(std::string(form.design().form.name) + " has no control at place " +
                            std::to_string(place));
  return form.at(place);
}

void Runtime::State::Show(const std::shared_ptr<Form>& form) {
  menu.Close();
  stack.Show(form);
}

void Runtime::State::Hide(const std::shared_ptr<Form>& form) {
  menu.CloseIfOn(form);
  stack.Hide(form);
}

void Runtime::State::Unload(const FormDesign& design) {
  // The menu is closed while the stack can still find the form; after the unload there would be
  // nothing to compare it with.
  if (const std::shared_ptr<Form> form = stack.Loaded(design)) menu.CloseIfOn(form);
  stack.Unload(design);
  input.ForgetPressOn(design);
}

void Runtime::State::RunQueuedGotFocus() {
  // Depth is tested on every turn, and each procedure may queue further focus changes, which this
  // same loop then takes. Called from within a procedure, it leaves the queue untouched.
  while (depth == 0) {
    const std::optional<ControlRef> ref = stack.TakeQueuedGotFocus();
    if (!ref) return;
    RunEventProcedure(*ref->design, ref->place, Event::GotFocus);
  }
}

void Runtime::State::RunEventProcedure(const FormDesign& design, int place, Event event) {
  for (const EventBinding& binding : design.bindings) {
    if (binding.place == place && binding.event == event && binding.procedure != nullptr) {
      Call(design, place, static_cast<int>(event), binding.procedure);
      return;
    }
  }
}

void Runtime::State::RunAskedProcedure(const std::shared_ptr<Form>& form, int place,
                                       Reaction reaction) {
  if (reaction == Reaction::Click) RunEventProcedure(form->design(), place, Event::Click);
  if (reaction == Reaction::DoubleClick)
    RunEventProcedure(form->design(), place, Event::DoubleClick);
}

void Runtime::State::CloseForm(const std::shared_ptr<Form>& form) {
  const auto it = close_handlers.find(&form->design());
  // A close handler replaces the unloading: the form stays loaded unless the handler unloads it.
  if (it != close_handlers.end() && it->second != nullptr) {
    Call(form->design(), 0, 0, it->second);
  } else {
    Unload(form->design());
  }
}

void Runtime::State::RunKeyProcedure(const std::shared_ptr<Form>& form, const KeyEvent& key) {
  for (const KeyProcedure& bound : key_procedures) {
    if (bound.form == &form->design() && bound.key == key) {
      Call(form->design(), 0, 0, bound.procedure);
      return;
    }
  }
}

// A RuntimeError leaving a procedure is marked once, by the innermost procedure, with the module
// and the address the report names.
void Runtime::State::Call(const FormDesign& design, int place, int event_code,
                          Procedure procedure) {
  // The destructor lowers depth on an exception too; otherwise queued got-focus procedures would
  // stay blocked if an outer procedure caught the error.
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
  } running(depth);
  try {
    procedure(runtime);
  } catch (const ProcedureError&) {
    // ProcedureError is itself a RuntimeError, so this clause must come first. If a click
    // procedure loads a form whose Load procedure fails, the inner Call marks the error and the
    // outer one passes it on with the Load address intact.
    throw;
  } catch (const RuntimeError& error) {
    throw ProcedureError(error.what(), design.form.module,
                         AddressOf(design.form.module, place, event_code));
  }
}

int Runtime::State::Run(const FormDesign& start_form) {
  try {
    const std::shared_ptr<Form> start = LoadIfNeeded(start_form);
    // The Load procedure may have unloaded the start form, or replaced it with a fresh instance;
    // neither case may show the old one.
    if (stack.Loaded(start_form) == start) Show(start);
    RunQueuedGotFocus();
    if (!stack.NoneLoaded()) {
      PumpEvents(
          terminal, [this] { Present(); },
          [this](const InputEvent& event) {
            input.Handle(event);
            return stack.NoneLoaded();
          },
          [this] { return input.TakesEscapeThenLetter(); });
    }
  } catch (const ProgramEnded&) {
  } catch (const ProcedureError& error) {
    // The terminal is restored before the report is written, so that the text goes to the ordinary
    // screen and not the program's.
    terminal.Restore();
    std::ostream& out = report ? *report : StandardOutput();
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

int Runtime::State::RunModal(ModalBox& box) {
  boxes.push_back(&box);
  struct Open {
    State& state;
    ~Open() {
      state.boxes.pop_back();
      state.input.ForgetDoubleClick();
    }
  } open{*this};
  // A button still down from before the box opened must not act on the control behind when it is
  // released.
  input.ForgetPress();
  input.ForgetDoubleClick();
  std::optional<int> answer;
  PumpEvents(
      terminal, [this] { Present(); },
      [&](const InputEvent& event) {
        answer = input.ToBox(box, event);
        return answer.has_value();
      });
  // The handler ends the pump once answer holds a value; an exception leaves this function before
  // the dereference.
  return *answer;
}

void Runtime::State::Present() {
  // Runs before composing, so that whatever it changes shows in this frame.
  if (status_procedure != nullptr) status_procedure(runtime);
  const ScreenSize size = terminal.Size();
  if (frame.columns() != size.columns || frame.rows() != size.rows) {
    frame = Screen(size.columns, size.rows);
  }
  Compose(frame);
  terminal.Present(frame, Caret());
}

void Runtime::State::Compose(Screen& screen) {
  screen.Fill(0, 0, screen.columns(), screen.rows(),
              Cell{glyph::kLightShade, scheme[Role::DesktopFg], scheme[Role::DesktopBg]});
  // Later drawing covers earlier, so the order is desktop, forms, menu, then boxes with the
  // innermost on top.
  for (const std::shared_ptr<Form>& form : stack.shown())
    form->Draw(screen, scheme, menu.LookOf(form, form.get() == stack.Active()));
  menu.Draw(screen, scheme);
  for (const ModalBox* box : boxes) box->Draw(screen, scheme);
  hints_shown.clear();
  // With drawn_rows at 25, a screen of 25 rows gets no hint line, and one of 26 gets it on row 25,
  // counted from 0. The targets are cleared either way, so no click can hit a hint from an earlier
  // frame.
  if (screen.rows() > drawn_rows && (!hints.empty() || !status_text.empty())) {
    const std::vector<KeyHint> now = HintsNow();
    std::vector<KeyHintText> texts;
    for (const KeyHint& hint : now) texts.push_back({hint.keys, hint.action});
    const std::vector<Rect> cells =
        DrawKeyHintLine(screen, screen.rows() - 1, texts, status_text, scheme);
    for (std::size_t i = 0; i < cells.size(); ++i) hints_shown.push_back({cells[i], now[i].key});
  }
}

std::vector<KeyHint> Runtime::State::HintsNow() const {
  const bool over_form = boxes.empty() && !menu.open();
  const Form* active = stack.Active();
  std::vector<KeyHint> now;
  for (const KeyHint& hint : hints) {
    // Over a form, hints bound to no form show along with those of the active form. Under a menu
    // or box just the unbound help key remains, and that needs help pages to exist.
    const bool shown =
        over_form ? hint.form == nullptr || (active != nullptr && &active->design() == hint.form)
                  : hint.form == nullptr && IsHelpKey(hint.key) && !help_pages.empty();
    if (shown) now.push_back(hint);
  }
  const std::vector<KeyHint> own = boxes.empty() ? menu.KeyHints() : boxes.back()->KeyHints();
  now.insert(now.end(), own.begin(), own.end());
  return now;
}

std::optional<CellPosition> Runtime::State::Caret() const {
  if (!boxes.empty()) return boxes.back()->CaretCell();
  if (menu.open()) return menu.CaretCell();
  const Form* form = stack.Active();
  // Focus 0 means no control has it, since place 0 is the form.
  if (form == nullptr || form->focus() == 0) return std::nullopt;
  return form->at(form->focus()).CaretCell(form->ScreenRect(form->focus()));
}

void Runtime::State::ShowHelp() {
  if (help_pages.empty()) return;
  menu.Close();
  help_shown = true;
  struct Shown {
    bool& help_shown;
    ~Shown() { help_shown = false; }
  } shown{help_shown};
  for (const std::string& page : help_pages) {
    // Reset for each page, because closing the box by other means must end the help. With three
    // pages, F1 on the first sets the flag and brings the second; OK there leaves it false, and
    // the third is never shown.
    help_turned = false;
    RunMessageBox(MessageBoxView(page, kMbOk, help_title));
    if (!help_turned) return;
  }
}

}  // namespace rt
