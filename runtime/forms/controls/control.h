#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/forms/form_design.h"
#include "runtime/forms/properties.h"
#include "runtime/screen/caption.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/drawing.h"
#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"
#include "runtime/terminal/input_event.h"

namespace rt {

// What a control did with an input event. Click and DoubleClick ask the runtime to raise that
// event; Ignored sends the event on to the form.
enum class Reaction : std::uint8_t { Ignored, Handled, Click, DoubleClick };

// Where and in which state a control draws itself.
struct Paint {
  Screen& screen;
  const ColourScheme& scheme;
  Rect rect;  // the control's cells on the screen
  bool focused = false;
};

// A mouse event as a control sees it: the cell counts from the control's top-left corner and
// may lie outside it while a button is held.
struct ControlMouse {
  MouseAction action = MouseAction::Press;
  int column = 0;
  int row = 0;
  bool shift = false;
  bool double_press = false;  // the second press of a double click
};

// A control of a loaded form, built from its design. Each kind draws itself and handles the
// input it understands; the runtime owns focus, events and the loop.
class Control {
 public:
  Control(const ControlDesign& design, const FormAttributes& form);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlDesign& design() const { return design_; }
  Kind kind() const { return design_.kind; }

  bool visible() const { return visible_; }
  void set_visible(bool visible) { visible_ = visible; }
  bool enabled() const { return enabled_; }
  bool CanFocus() const { return TakesFocus() && visible_ && enabled_; }

  // Labels, buttons and menu entries have a caption; the others refuse it.
  virtual bool HasCaption() const { return true; }
  const std::string& caption() const { return caption_; }
  const Caption& shown_caption() const { return shown_caption_; }
  void set_caption(std::string_view caption);

  // The control's properties; nothing for one its kind does not have. Every control has
  // Visible, and those with a caption have Caption; each kind adds its own.
  virtual std::optional<std::string> Get(TextProperty property) const;
  virtual std::optional<int> Get(NumberProperty property) const;
  // False when the control has no such property.
  virtual bool Set(TextProperty property, std::string_view value);
  // Nothing when the control has no such property; Reaction::Click when the change asks for
  // the control's click procedure. A value out of range throws a RuntimeError.
  virtual std::optional<Reaction> Set(NumberProperty property, int value);

  virtual void Draw(const Paint& paint) const = 0;
  // Where the terminal's cursor shows while the control, lying at `rect`, has the focus: where
  // typing goes. Nothing: the cursor is hidden.
  virtual std::optional<CellPosition> CaretCell(const Rect&) const { return std::nullopt; }
  virtual Reaction OnKey(const KeyEvent&) { return Reaction::Ignored; }
  virtual Reaction OnMouse(const ControlMouse&) { return Reaction::Ignored; }

 protected:
  virtual bool TakesFocus() const { return false; }
  // The design's colours, the form's where the design leaves them to it; disabled text dims.
  Colours ColoursIn(const ColourScheme& scheme) const;

 private:
  const ControlDesign& design_;
  Colours colours_;
  bool visible_;
  bool enabled_;
  std::string caption_;
  Caption shown_caption_;
};

}  // namespace rt
