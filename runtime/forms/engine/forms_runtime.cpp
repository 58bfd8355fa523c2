#include "runtime/forms/forms_runtime.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "runtime/forms/engine/runtime_state.h"

namespace rt {

Runtime::Runtime(Terminal& terminal) : state_(std::make_unique<State>(*this, terminal)) {}

Runtime::~Runtime() = default;

namespace {

[[noreturn]] void NoSuchProperty(const Form& form, int place) {
  const std::string_view name = place == 0 ? form.design().form.name : form.at(place).design().name;
  throw std::invalid_argument(std::string(form.design().form.name) + ": " + std::string(name) +
                              " has no such property");
}

int PlaceByName(const FormDesign& form, std::string_view name) {
  const int place = PlaceOf(form, name);
  if (place < 0)
    throw std::out_of_range("No control named " + std::string(name) + " on form " +
                            std::string(form.form.name));
  return place;
}

void RequireNonNegative(int value) {
  if (value < 0) throw RuntimeError("Invalid property value");
}

}  // namespace

std::string Runtime::GetProperty(const FormDesign& design, int place, TextProperty property) {
  const std::shared_ptr<Form> form = state_->Touch(design);
  if (place == 0) {
    if (property != TextProperty::Caption) NoSuchProperty(*form, place);
    return form->caption();
  }
  Control& control = state_->ControlOf(*form, place);
  if (property == TextProperty::Caption && control.HasCaption()) return control.caption();
  if (property == TextProperty::Text) {
    if (auto* box = dynamic_cast<TextBox*>(&control)) return box->text();
    if (auto* list = dynamic_cast<ListBox*>(&control))
      return list->selected() < 0 ? std::string() : list->item(list->selected());
  }
  NoSuchProperty(*form, place);
}

int Runtime::GetProperty(const FormDesign& design, int place, NumberProperty property) {
  const std::shared_ptr<Form> form = state_->Touch(design);
  if (place == 0) {
    if (property != NumberProperty::Visible) NoSuchProperty(*form, place);
    return form->visible() ? 1 : 0;
  }
  Control& control = state_->ControlOf(*form, place);
  auto* box = dynamic_cast<TextBox*>(&control);
  auto* list = dynamic_cast<ListBox*>(&control);
  switch (property) {
    case NumberProperty::Visible:
      return control.visible() ? 1 : 0;
    case NumberProperty::SelectedIndex:
      if (list) return list->selected();
      break;
    case NumberProperty::ListCount:
      if (list) return list->count();
      break;
    case NumberProperty::SelStart:
      if (box) return box->SelStart();
      break;
    case NumberProperty::SelLength:
      if (box) return box->SelLength();
      break;
  }
  NoSuchProperty(*form, place);
}

void Runtime::SetProperty(const FormDesign& design, int place, TextProperty property,
                          std::string_view value) {
  const std::shared_ptr<Form> form = state_->Touch(design);
  if (place == 0) {
    if (property != TextProperty::Caption) NoSuchProperty(*form, place);
    form->set_caption(value);
    return;
  }
  Control& control = state_->ControlOf(*form, place);
  if (property == TextProperty::Caption && control.HasCaption()) {
    control.set_caption(value);
    return;
  }
  if (auto* box = dynamic_cast<TextBox*>(&control); box && property == TextProperty::Text) {
    box->SetText(value);
    return;
  }
  NoSuchProperty(*form, place);
}

void Runtime::SetProperty(const FormDesign& design, int place, NumberProperty property, int value) {
  const std::shared_ptr<Form> form = state_->Touch(design);
  if (property == NumberProperty::Visible) {
    if (place == 0) {
      value != 0 ? state_->Show(form) : state_->Hide(form);
      return;
    }
    state_->ControlOf(*form, place).set_visible(value != 0);
    state_->NoteFocus();
    return;
  }
  if (place == 0) NoSuchProperty(*form, place);
  Control& control = state_->ControlOf(*form, place);
  auto* box = dynamic_cast<TextBox*>(&control);
  auto* list = dynamic_cast<ListBox*>(&control);
  switch (property) {
    case NumberProperty::SelectedIndex:
      if (!list) break;
      if (value < -1 || value >= list->count()) throw RuntimeError("Invalid property value");
      if (list->Select(value) && value >= 0) state_->Raise(design, place, Event::Click);
      return;
    case NumberProperty::SelStart:
      if (!box) break;
      RequireNonNegative(value);
      box->SetSelStart(value);
      return;
    case NumberProperty::SelLength:
      if (!box) break;
      RequireNonNegative(value);
      box->SetSelLength(value);
      return;
    case NumberProperty::Visible:
    case NumberProperty::ListCount:
      break;
  }
  NoSuchProperty(*form, place);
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
  const std::shared_ptr<Form> form = state_->Touch(design);
  auto* list = dynamic_cast<ListBox*>(&state_->ControlOf(*form, place));
  if (!list)
    throw std::invalid_argument(std::string(design.form.name) + ": place " + std::to_string(place) +
                                " is not a list box");
  if (index < 0 || index > list->count()) throw RuntimeError("Illegal function call");
  list->Insert(index, text);
}

void Runtime::ShowForm(const FormDesign& design) {
  const std::shared_ptr<Form> form = state_->Touch(design);
  if (IsLoaded(design)) state_->Show(form);
}

void Runtime::HideForm(const FormDesign& design) {
  state_->Hide(state_->Touch(design));
}

void Runtime::UnloadForm(const FormDesign& design) {
  state_->Unload(design);
}

bool Runtime::IsLoaded(const FormDesign& design) const {
  return state_->Loaded(design) != nullptr;
}

std::vector<const FormDesign*> Runtime::ShownForms() const {
  std::vector<const FormDesign*> shown;
  for (const auto& form : state_->z) shown.push_back(&form->design());
  return shown;
}

const FormDesign* Runtime::ActiveForm() const {
  const Form* form = state_->Active();
  return form ? &form->design() : nullptr;
}

int Runtime::FocusedPlace(const FormDesign& design) const {
  const std::shared_ptr<Form> form = state_->Loaded(design);
  return form ? form->focus() : 0;
}

int Runtime::MessageBox(std::string_view message, int type, std::string_view title) {
  return state_->RunMessageBox(MessageBoxView(message, type, title));
}

void Runtime::SetColourEntry(int entry, int colour) {
  state_->scheme.Set(entry, colour);
}

void Runtime::SetCloseHandler(const FormDesign& form, Procedure handler) {
  state_->close_handlers[&form] = handler;
}

void Runtime::SetReportStream(std::ostream& out) {
  state_->report = &out;
}

int Runtime::Run(const FormDesign& start_form) {
  return state_->Run(start_form);
}

void Runtime::EndProgram() {
  throw ProgramEnded();
}

}  // namespace rt
