#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/forms/engine/form.h"
#include "runtime/forms/form_design.h"

namespace rt {

// A control of a form, by its design.
struct ControlRef {
  const FormDesign* design = nullptr;
  int place = 0;
  friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

// The loaded forms, the shown ones in z-order, and the got-focus events that moves of the
// active form's focus queue. It runs no procedures; the runtime takes the queued events.
class FormStack {
 public:
  std::shared_ptr<Form> Loaded(const FormDesign& design) const;
  // Builds the form, unshown; the design must not be loaded.
  std::shared_ptr<Form> Load(const FormDesign& design);
  bool NoneLoaded() const { return loaded_.empty(); }

  // The shown forms, back to front; the last is the active one.
  const std::vector<std::shared_ptr<Form>>& shown() const { return shown_; }
  Form* Active() const { return shown_.empty() ? nullptr : shown_.back().get(); }
  // Whether the form is still the active one and still loaded, after a procedure ran.
  bool StillActive(const std::shared_ptr<Form>& form) const;
  // The frontmost shown form over the cell.
  std::shared_ptr<Form> FormAt(int column, int row) const;

  // Shows and activates the form, its focus on the first control in tab order.
  void Show(const std::shared_ptr<Form>& form);
  void Hide(const std::shared_ptr<Form>& form);
  // Hides and forgets the form, and drops its queued got-focus events.
  void Unload(const FormDesign& design);
  void BringToFront(const std::shared_ptr<Form>& form);
  // F6: the backmost form comes to the front, or (backwards) the front one goes to the back.
  void Cycle(bool backwards);
  void MoveFocus(Form& form, int place);  // place 0: the focus stays

  // Queues got focus when the focused control of the active form is another than the one it
  // was last queued for.
  void QueueGotFocusIfMoved();
  std::optional<ControlRef> TakeQueuedGotFocus();

 private:
  std::map<const FormDesign*, std::shared_ptr<Form>> loaded_;
  std::vector<std::shared_ptr<Form>> shown_;
  std::deque<ControlRef> queued_got_focus_;
  ControlRef last_queued_focus_;
};

}  // namespace rt
