/*
 * Carries out a program's calls on its forms by passing them on to the State made in the
 * constructor. Property calls name a form's design and a place, 0 for the form itself and above it
 * a control, and fetch the form through LoadIfNeeded; the calls by name look up the place and then
 * go the same way. The form is held by shared_ptr during a call, since a procedure run by the call
 * may unload it. Hints, status, help and handlers are stored in State for later use, while
 * DrawnArea and MessageBoxArea measure without touching it.
 */
#include "runtime/forms/forms_runtime.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "runtime/forms/controls/list_box.h"
#include "runtime/forms/controls/table_box.h"
#include "runtime/forms/controls/window_menu.h"
#include "runtime/forms/engine/runtime_state.h"
#include "runtime/screen/drawing.h"

namespace rt {

Runtime::Runtime(Terminal& terminal) : state_(std::make_unique<State>(*this, terminal)) {}

// Defaulted here, where runtime_state.h makes State complete, because the unique_ptr needs the
// whole type to delete it.
Runtime::~Runtime() = default;

namespace {

// Being noreturn, this lets GetProperty end on a call to it without a return, and lets SetProperty
// use its reaction afterwards without another test.
[[noreturn]] void NoSuchProperty(const Form& form, int place) {
  const std::string_view name = place == 0 ? form.design().form.name : form.at(place).design().name;
  throw std::invalid_argument(std::string(form.design().form.name) + ": " + std::string(name) +
                              " has no such property");
}

int PlaceByName(const FormDesign& form, std::string_view name) {
  // An unknown name comes back as a negative place. It is reported as out_of_range, apart from the
  // invalid_argument for a property the control lacks.
  const int place = PlaceOf(form, name);
  if (place < 0)
    throw std::out_of_range("No control named " + std::string(name) + " on form " +
                            std::string(form.form.name));
  return place;
}

}  // namespace

std::string Runtime::GetProperty(const FormDesign& design, int place, TextProperty property) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  if (place == 0) {
    if (property != TextProperty::Caption) NoSuchProperty(*form, place);
    return form->caption();
  }
  if (std::optional<std::string> value = state_->ControlOf(*form, place).Get(property))
    return *std::move(value);
  NoSuchProperty(*form, place);
}

int Runtime::GetProperty(const FormDesign& design, int place, NumberProperty property) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  if (place == 0) {
    if (property != NumberProperty::Visible) NoSuchProperty(*form, place);
    return form->visible() ? 1 : 0;
  }
  if (const std::optional<int> value = state_->ControlOf(*form, place).Get(property)) return *value;
  NoSuchProperty(*form, place);
}

void Runtime::SetProperty(const FormDesign& design, int place, TextProperty property,
                          std::string_view value) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  if (place == 0) {
    if (property != TextProperty::Caption) NoSuchProperty(*form, place);
    form->set_caption(value);
    return;
  }
  if (!state_->ControlOf(*form, place).Set(property, value)) NoSuchProperty(*form, place);
}

void Runtime::SetProperty(const FormDesign& design, int place, NumberProperty property, int value) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  if (place == 0) {
    if (property != NumberProperty::Visible) NoSuchProperty(*form, place);
    // Goes through State, because Form::set_visible would flip the flag and leave the stack of
    // shown forms as it was.
    value != 0 ? state_->Show(form) : state_->Hide(form);
    return;
  }
  // An empty result means that the control has no such property; a Reaction, even Ignored, means
  // that the value was dealt with.
  const std::optional<Reaction> reaction = state_->ControlOf(*form, place).Set(property, value);
  if (!reaction) NoSuchProperty(*form, place);
  // Hiding the focused control moves the focus on.
  if (property == NumberProperty::Visible) state_->stack.QueueGotFocusIfMoved();
  // Comes after the focus check, so a got-focus event caused by hiding the control is queued
  // before the control's own procedure can change anything more.
  state_->RunAskedProcedure(form, place, *reaction);
}

void Runtime::SetPropertyByName(const FormDesign& form, std::string_view name,
                                TextProperty property, std::string_view value) {
  SetProperty(form, PlaceByName(form, name), property, value);
}

void Runtime::SetPropertyByName(const FormDesign& form, std::string_view name,
                                NumberProperty property, int value) {
  SetProperty(form, PlaceByName(form, name), property, value);
}

std::string Runtime::GetPropertyByName(const FormDesign& form, std::string_view name,
                                       TextProperty property) {
  return GetProperty(form, PlaceByName(form, name), property);
}

int Runtime::GetPropertyByName(const FormDesign& form, std::string_view name,
                               NumberProperty property) {
  return GetProperty(form, PlaceByName(form, name), property);
}

void Runtime::AddListItem(const FormDesign& design, int place, std::string_view text, int index) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  // The pointer form of the cast gives null for another kind of control, which becomes an error
  // naming the place.
  auto* list = dynamic_cast<ListBox*>(&state_->ControlOf(*form, place));
  if (!list)
    throw std::invalid_argument(std::string(design.form.name) + ": place " + std::to_string(place) +
                                " is not a list box");
  // An index equal to the count is allowed and appends: with 3 items, 0 to 3 are accepted and 4 is
  // refused.
  if (index < 0 || index > list->count()) throw RuntimeError("Illegal function call");
  list->Insert(index, text);
}

void Runtime::ShowForm(const FormDesign& design) {
  const std::shared_ptr<Form> form = state_->LoadIfNeeded(design);
  // Asked again after the load, because the shared_ptr keeps the form object alive even when the
  // stack no longer holds it, and such a form must not be shown.
  if (IsLoaded(design)) state_->Show(form);
}

void Runtime::HideForm(const FormDesign& design) {
  state_->Hide(state_->LoadIfNeeded(design));
}

void Runtime::UnloadForm(const FormDesign& design) {
  state_->Unload(design);
}

bool Runtime::IsLoaded(const FormDesign& design) const {
  return state_->stack.Loaded(design) != nullptr;
}

std::vector<const FormDesign*> Runtime::ShownForms() const {
  std::vector<const FormDesign*> shown;
  for (const auto& form : state_->stack.shown()) shown.push_back(&form->design());
  return shown;
}

const FormDesign* Runtime::ActiveForm() const {
  const Form* form = state_->stack.Active();
  return form ? &form->design() : nullptr;
}

// Looks in the stack without loading the form, so 0 means either that the form is not loaded or
// that none of its controls has the focus.
int Runtime::FocusedPlace(const FormDesign& design) const {
  const std::shared_ptr<Form> form = state_->stack.Loaded(design);
  return form ? form->focus() : 0;
}

int Runtime::MessageBox(std::string_view message, int type, std::string_view title) {
  return state_->RunMessageBox(MessageBoxView(message, type, title));
}

int Runtime::ChooseRow(const TableView& table) {
  // The box keeps a reference to the table, which stays valid because the box is gone before this
  // call returns. Its area is cut to the rows in use, so the box is centred in those and not in
  // the whole screen.
  TableBox box(table, {0, 0, kScreenColumns, std::min(state_->drawn_rows, kScreenRows)});
  return state_->RunModal(box);
}

void Runtime::SetColourEntry(int entry, int colour) {
  state_->scheme.Set(entry, colour);
}

void Runtime::SetDrawnRows(int rows) {
  state_->drawn_rows = rows;
}

void Runtime::SetKeyHints(std::vector<KeyHint> hints) {
  state_->hints = std::move(hints);
}

void Runtime::SetUnsavedEdits(bool unsaved) {
  state_->terminal.SetUnsavedEdits(unsaved);
}

void Runtime::SetStatusText(std::string_view text) {
  state_->status_text = text;
}

void Runtime::SetStatusProcedure(Procedure procedure) {
  state_->status_procedure = procedure;
}

void Runtime::SetHelp(const std::vector<std::string_view>& pages, std::string_view title) {
  state_->help_pages.assign(pages.begin(), pages.end());
  state_->help_title = title;
}

namespace {

// The smallest rectangle around both. For {2, 1, 10, 5} and {8, 3, 10, 6} the right edges are 12
// and 18 and the bottom edges 6 and 9, which gives {2, 1, 16, 8}.
Rect Union(const Rect& a, const Rect& b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  return {left, top, std::max(a.left + a.width, b.left + b.width) - left,
          std::max(a.top + a.height, b.top + b.height) - top};
}

}  // namespace

Rect Runtime::DrawnArea(const FormDesign& design) {
  // A temporary form, built for measuring and never put on the stack, so the call neither loads
  // the design nor disturbs a form already loaded from it.
  const Form form(design);
  Rect area = WithShadow(form.outer());
  if (design.form.control_box) area = Union(area, WithShadow(WindowMenu(form.outer()).box()));
  if (form.HasMenuBar()) {
    const MenuBar bar = form.BuildMenuBar();
    // The drop-downs are joined in one by one, since any of them may reach past the form's edge. A
    // title without items adds nothing.
    for (int title = 0; title < bar.count(); ++title)
      if (bar.HasItems(title)) area = Union(area, WithShadow(bar.DropDownOf(title).box()));
  }
  return area;
}

Rect Runtime::MessageBoxArea(std::string_view message, int type, std::string_view title) {
  // Built from the same view as MessageBox uses, so the same arguments measure the box that would
  // be shown.
  return MessageBoxView(message, type, title).Area();
}

void Runtime::SetCloseHandler(const FormDesign& form, Procedure handler) {
  // Keyed by the design's address: a second handler for the same design replaces the first.
  state_->close_handlers[&form] = handler;
}

void Runtime::SetKeyProcedure(const FormDesign& form, KeyEvent key, Procedure procedure) {
  // Appended without looking for an earlier entry, so setting the same key twice keeps both.
  state_->key_procedures.push_back({&form, key, procedure});
}

void Runtime::SetReportStream(std::ostream& out) {
  // Keeps the address alone; the stream must outlive its use by the runtime.
  state_->report = &out;
}

int Runtime::Run(const FormDesign& start_form) {
  return state_->Run(start_form);
}

void Runtime::EndProgram() {
  // Leaves by exception, so nothing after the call runs in the calling procedure and its locals
  // are destroyed on the way out. A catch-all in between that does not rethrow would keep the
  // program going.
  throw ProgramEnded();
}

}  // namespace rt
