/*
 * Holds the loaded forms by the address of their design and the shown ones back to front, and
 * turns changes of focus into queued events. Show, Hide, Cycle and MoveFocus finish with
 * QueueGotFocusIfMoved, which compares the present focus with the last one noted. BringToFront
 * does not, so a caller using it alone must do that itself. Events wait in order until
 * TakeQueuedGotFocus hands them out.
 */
#include "runtime/forms/engine/form_stack.h"

#include <algorithm>

namespace rt {

std::shared_ptr<Form> FormStack::Loaded(const FormDesign& design) const {
  const auto it = loaded_.find(&design);
  return it == loaded_.end() ? nullptr : it->second;
}

std::shared_ptr<Form> FormStack::Load(const FormDesign& design) {
  auto form = std::make_shared<Form>(design);
  loaded_.emplace(&design, form);
  return form;
}

// Compares the object, not just the design, so a form unloaded and loaded anew meanwhile counts as
// gone.
bool FormStack::StillActive(const std::shared_ptr<Form>& form) const {
  return Active() == form.get() && Loaded(form->design()) == form;
}

std::shared_ptr<Form> FormStack::FormAt(int column, int row) const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if ((*it)->Contains(column, row)) return *it;
  return nullptr;
}

void FormStack::Show(const std::shared_ptr<Form>& form) {
  form->set_visible(true);
  BringToFront(form);
  form->set_focus(form->FirstInTabOrder());
  QueueGotFocusIfMoved();
}

void FormStack::Hide(const std::shared_ptr<Form>& form) {
  form->set_visible(false);
  std::erase(shown_, form);
  QueueGotFocusIfMoved();
}

void FormStack::Unload(const FormDesign& design) {
  // This pointer keeps the form alive through Hide and the erase.
  const std::shared_ptr<Form> form = Loaded(design);
  if (!form) return;
  Hide(form);
  loaded_.erase(&design);
  std::erase_if(queued_got_focus_, [&](const ControlRef& ref) { return ref.design == &design; });
}

void FormStack::BringToFront(const std::shared_ptr<Form>& form) {
  std::erase(shown_, form);
  shown_.push_back(form);
}

void FormStack::Cycle(bool backwards) {
  if (shown_.size() < 2) return;
  if (backwards) {
    // With A, B, C shown and C in front, backwards gives C, A, B and forwards gives B, C, A.
    std::rotate(shown_.begin(), shown_.end() - 1, shown_.end());
  } else {
    std::rotate(shown_.begin(), shown_.begin() + 1, shown_.end());
  }
  QueueGotFocusIfMoved();
}

void FormStack::MoveFocus(Form& form, int place) {
  if (place == 0) return;
  form.set_focus(place);
  QueueGotFocusIfMoved();
}

void FormStack::QueueGotFocusIfMoved() {
  ControlRef now;
  if (Form* form = Active()) {
    form->RestoreFocus();
    if (form->focus() != 0) now = {&form->design(), form->focus()};
  }
  if (now == last_queued_focus_) return;
  // Noted even when nothing has the focus, so a control that regains it after such a gap gets its
  // event again.
  last_queued_focus_ = now;
  if (now.design != nullptr) queued_got_focus_.push_back(now);
}

std::optional<ControlRef> FormStack::TakeQueuedGotFocus() {
  if (queued_got_focus_.empty()) return std::nullopt;
  const ControlRef ref = queued_got_focus_.front();
  queued_got_focus_.pop_front();
  return ref;
}

}  // namespace rt
