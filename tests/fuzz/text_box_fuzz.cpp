// A text box on a small form, driven through rt::Runtime and rt::MemoryTerminal by key and mouse
// streams the input spells out, side by side with a model of the editing. Whenever the runtime
// waits for input, the box's text, SelStart and SelLength must be the model's, the focus where
// the model has it, and the box's row must show the part of the text the caret is in, with the
// selection in reverse colours.
//
// The first byte of the input picks a form; each later byte starts an action: its low four bits
// say which, bit 4 adds Shift, the high three bits and the bytes that follow some actions say
// what is typed or where the mouse goes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/base/cp437.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/memory/memory_terminal.h"

namespace {

using rt::Key;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// The forms. The box is place 1, the button it is left for place 2; the box's colours are its
// own, so that the model knows them.
constexpr int kBox = 1;
constexpr int kButton = 2;
constexpr int kBoxFg = 0;
constexpr int kBoxBg = 3;

// The got-focus procedure of the box, as the editor's boxes have it: it selects the text from the
// selection start to the end.
void SelectAll(rt::Runtime& runtime) {
  const rt::FormDesign& form = *runtime.ActiveForm();
  const auto length =
      static_cast<int>(runtime.GetProperty(form, kBox, rt::TextProperty::Text).size());
  runtime.SetProperty(form, kBox, rt::NumberProperty::SelLength, length);
}

constexpr rt::EventBinding kSelectAll[] = {{kBox, rt::Event::GotFocus, &SelectAll}};

// One text cell, so the caret always sits on the only cell shown.
constexpr rt::ControlDesign kOneCell[] = {
    {"tbEdit", rt::Kind::TextBox, 0, "", {0, 0, 3, 3}, 0, kBoxFg, kBoxBg},
    {"cbAway", rt::Kind::CommandButton, 0, "Away", {0, 3, 10, 3}, 1},
};
// Six text cells, with a text that fills them.
constexpr rt::ControlDesign kSixCells[] = {
    {"tbEdit", rt::Kind::TextBox, 0, "start", {2, 0, 8, 3}, 0, kBoxFg, kBoxBg},
    {"cbAway", rt::Kind::CommandButton, 0, "Away", {2, 3, 10, 3}, 1},
};
// Six text cells with a text longer than them.
constexpr rt::ControlDesign kLongText[] = {
    {"tbEdit", rt::Kind::TextBox, 0, "a text longer than its box", {1, 1, 8, 3}, 0, kBoxFg, kBoxBg},
    {"cbAway", rt::Kind::CommandButton, 0, "Away", {12, 1, 10, 3}, 1},
};
// Thirty-eight text cells.
constexpr rt::ControlDesign kWide[] = {
    {"tbEdit", rt::Kind::TextBox, 0, "", {0, 0, 40, 3}, 0, kBoxFg, kBoxBg},
    {"cbAway", rt::Kind::CommandButton, 0, "Away", {0, 3, 10, 3}, 1},
};

struct Setup {
  rt::FormDesign form;
  bool selects_all;  // the box has the got-focus procedure
};

constexpr rt::Rect kOuter{4, 3, 50, 10};
constexpr Setup kSetups[] = {
    {{{"Edit", "EDIT", "Edit", kOuter}, kOneCell, kSelectAll}, true},
    {{{"Edit", "EDIT", "Edit", kOuter}, kSixCells, kSelectAll}, true},
    {{{"Edit", "EDIT", "Edit", kOuter}, kSixCells, {}}, false},
    {{{"Edit", "EDIT", "Edit", kOuter}, kLongText, kSelectAll}, true},
    {{{"Edit", "EDIT", "Edit", kOuter}, kWide, kSelectAll}, true},
};

// Where a control lies on the screen: the client area starts inside the form's frame, below its
// title row.
rt::Rect ScreenRect(const rt::FormDesign& form, int place) {
  const rt::Rect& r = form.At(place).rect;
  return {form.form.outer.left + 1 + r.left, form.form.outer.top + 1 + r.top, r.width, r.height};
}

// The byte a typed character stores: the one whose glyph it is, if any.
std::optional<char> GlyphByte(char32_t ch) {
  for (int byte = 1; byte < 256; ++byte)
    if (rt::Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == ch) return static_cast<char>(byte);
  return std::nullopt;
}

// What the box should hold. The first character shown (scroll) is not modelled: it is read off
// the screen at each check and held to the rules it must keep.
struct Model {
  std::string text;
  int anchor = 0;
  int caret = 0;
  int scroll = 0;
  bool focused = true;

  int Length() const { return static_cast<int>(text.size()); }
  int SelStart() const { return std::min(anchor, caret); }
  int SelLength() const { return std::abs(caret - anchor); }

  void MoveCaret(int to, bool extend) {
    caret = std::clamp(to, 0, Length());
    if (!extend) anchor = caret;
  }
  void EraseSelection() {
    text.erase(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
    anchor = caret = SelStart();
  }
  void Type(char32_t ch) {
    const std::optional<char> byte = GlyphByte(ch);
    if (!byte) return;
    EraseSelection();
    text.insert(static_cast<std::size_t>(caret), 1, *byte);
    anchor = ++caret;
  }
  void Press(Key key, bool shift) {
    const bool selection = SelLength() > 0;
    switch (key) {
      case Key::Backspace:
        if (!selection) MoveCaret(caret - 1, true);
        EraseSelection();
        break;
      case Key::Delete:
        if (!selection) MoveCaret(caret + 1, true);
        EraseSelection();
        break;
      case Key::Left:
        MoveCaret(selection && !shift ? SelStart() : caret - 1, shift);
        break;
      case Key::Right:
        MoveCaret(selection && !shift ? SelStart() + SelLength() : caret + 1, shift);
        break;
      case Key::Home:
        MoveCaret(0, shift);
        break;
      case Key::End:
        MoveCaret(Length(), shift);
        break;
      default:
        break;
    }
  }
  // The box takes the focus. With the got-focus procedure the caret goes to the end, so the one
  // scroll that shows it without needless blanks is fixed.
  void Focus(bool selects_all, int cells) {
    focused = true;
    if (!selects_all) return;
    anchor = SelStart();
    caret = Length();
    scroll = std::max(Length() - cells + 1, 0);
  }
  // A press or drag at a column counted from the box's left frame.
  void Point(int column, bool extend) { MoveCaret(scroll + column - 1, extend); }
};

// Reads the input's actions one byte at a time; past its end every byte is 0.
class Actions {
 public:
  Actions(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  void Unread() { --at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

enum Action : std::uint8_t {
  kTypeAscii,
  kTypeGlyph,    // the glyph of any byte
  kTypeBmp,      // any code point of the basic plane, most of them not in code page 437
  kTypeOddChar,  // control characters, DEL, C1 and code points beyond the basic plane
  kLeft,
  kRight,
  kHome,
  kEnd,
  kBackspace,
  kDelete,
  kTab,        // Shift+Tab with Shift
  kClickBox,   // anywhere on the box, frame included
  kDragInBox,  // press in the box, drag to a column that may lie outside it, release
  kClickButton,
  kIgnoredKey,  // keys the box leaves alone
  kCheck,       // a check before the next action
};

constexpr char32_t kOddChars[] = {0x00, 0x01, 0x1B, 0x7F, 0x80, 0x9F, 0x1F600, 0x10FFFF};

struct IgnoredKey {
  Key key;
  unsigned mods;
};
constexpr IgnoredKey kIgnoredKeys[] = {
    {Key::Up, rt::kNoMods},     {Key::Down, rt::kNoMods},  {Key::PageUp, rt::kNoMods},
    {Key::Insert, rt::kNoMods}, {Key::Enter, rt::kNoMods}, {Key::Esc, rt::kNoMods},
    {Key::Left, rt::kCtrl},     {Key::Home, rt::kAlt},
};

class Session {
 public:
  Session(const Setup& setup, Actions actions)
      : setup_(setup),
        form_(setup.form),
        box_(ScreenRect(form_, kBox)),
        button_(ScreenRect(form_, kButton)),
        cells_(std::max(box_.width - 2, 1)),
        actions_(actions) {
    model_.text = form_.At(kBox).caption;
    model_.Focus(setup_.selects_all, cells_);
  }

  void Run() {
    terminal_.AtIdle([this] { Step(); });
    Expect(runtime_.Run(form_) == rt::kRunInputEnded, "the run ended other than by its input");
  }

 private:
  // At each wait for input: check, then push the next batch of actions.
  void Step() {
    Check();
    if (actions_.done() && !drag_to_) return;
    PushBatch();
    terminal_.AtIdle([this] { Step(); });
  }

  void Check() {
    Expect(runtime_.GetProperty(form_, kBox, rt::TextProperty::Text) == model_.text,
           "the text differs from the model's");
    Expect(runtime_.GetProperty(form_, kBox, rt::NumberProperty::SelStart) == model_.SelStart(),
           "SelStart differs from the model's");
    Expect(runtime_.GetProperty(form_, kBox, rt::NumberProperty::SelLength) == model_.SelLength(),
           "SelLength differs from the model's");
    Expect(runtime_.FocusedPlace(form_) == (model_.focused ? kBox : kButton),
           "the focus is not where the model has it");
    const int row = box_.top + box_.height / 2;
    const std::optional<rt::CellPosition> cursor = terminal_.cursor();
    if (model_.focused) {
      Expect(cursor && cursor->row == row && cursor->column >= box_.left + 1 &&
                 cursor->column < box_.left + 1 + cells_,
             "the caret is not shown inside the box");
      model_.scroll = model_.caret - (cursor->column - box_.left - 1);
      Expect(model_.scroll >= 0, "the box shows cells before the text");
      Expect(model_.scroll <= std::max(model_.Length() - cells_ + 1, 0),
             "the box shows more blanks after the text than the caret needs");
    } else {
      // On the first letter of the button's caption, "Away".
      Expect(cursor && button_.Contains(cursor->column, cursor->row) &&
                 terminal_.At(cursor->column, cursor->row).glyph == 'A',
             "the cursor is not on the focused button's first letter");
    }
    const int start = model_.SelStart();
    const int end = start + model_.SelLength();
    for (int i = 0; i < cells_; ++i) {
      const int index = model_.scroll + i;
      const auto glyph = static_cast<std::uint8_t>(
          index < model_.Length() ? model_.text[static_cast<std::size_t>(index)] : ' ');
      const bool selected = model_.focused && index >= start && index < end;
      const rt::Cell shown = terminal_.At(box_.left + 1 + i, row);
      Expect(shown.glyph == glyph, "the box's row does not show the text");
      Expect(shown.fg == (selected ? kBoxBg : kBoxFg) && shown.bg == (selected ? kBoxFg : kBoxBg),
             "the selection is not shown in reverse colours, or more is");
    }
  }

  // Actions up to the next check. An action that needs the first character shown, or that
  // leaves the box (after which it can no longer be read off the screen), starts a batch.
  void PushBatch() {
    const bool dragged = drag_to_.has_value();
    if (dragged) {
      after_esc_ = false;
      terminal_.Mouse(rt::MouseAction::Drag, box_.left + *drag_to_, box_.top + 1);
      terminal_.Mouse(rt::MouseAction::Release, box_.left + *drag_to_, box_.top + 1);
      model_.Point(*drag_to_, true);
      drag_to_.reset();
    }
    for (bool first = !dragged; !actions_.done(); first = false) {
      const std::uint8_t byte = actions_.Byte();
      const auto action = static_cast<Action>(byte & 0x0F);
      if (action == kCheck) {
        // A batch of nothing lets the runtime's wait after an Esc run out.
        if (first) after_esc_ = false;
        return;
      }
      if (!first && action >= kTab && action <= kClickButton) {
        actions_.Unread();
        return;
      }
      if (!Do(action, (byte & 0x10) != 0, byte >> 5)) return;
    }
  }

  // Does one action to the terminal's input and to the model; false when a check must follow.
  bool Do(Action action, bool shift, int extra) {
    const unsigned mods = shift ? rt::kShift : rt::kNoMods;
    // Esc and then a letter or digit are Alt and that key, which this form leaves alone.
    const bool after_esc = std::exchange(after_esc_, false);
    switch (action) {
      case kTypeAscii:
        TypeChar(0x20 + actions_.Byte() % 95, mods, after_esc);
        return true;
      case kTypeGlyph:
        TypeChar(rt::Cp437ToUnicode(actions_.Byte()), mods, after_esc);
        return true;
      case kTypeBmp: {
        const char32_t high = actions_.Byte();
        TypeChar(high << 8 | actions_.Byte(), mods, after_esc);
        return true;
      }
      case kTypeOddChar:
        TypeChar(kOddChars[extra], mods, after_esc);
        return true;
      case kLeft:
        return PressKey(Key::Left, shift);
      case kRight:
        return PressKey(Key::Right, shift);
      case kHome:
        return PressKey(Key::Home, shift);
      case kEnd:
        return PressKey(Key::End, shift);
      case kBackspace:
        return PressKey(Key::Backspace, false);
      case kDelete:
        return PressKey(Key::Delete, false);
      case kTab:
        terminal_.Key(Key::Tab, mods);
        if (model_.focused) {
          model_.focused = false;
        } else {
          model_.Focus(setup_.selects_all, cells_);
        }
        return true;
      case kClickBox: {
        const std::uint8_t at = actions_.Byte();
        const int column = at % box_.width;
        const int row = (at / box_.width) % box_.height;
        // Quick clicks may make double clicks, which a box takes as plain presses.
        terminal_.Wait(extra & 1 ? 100 : 1000);
        terminal_.Mouse(rt::MouseAction::Press, box_.left + column, box_.top + row, 0, mods);
        terminal_.Mouse(rt::MouseAction::Release, box_.left + column, box_.top + row, 0, mods);
        if (!model_.focused) model_.Focus(setup_.selects_all, cells_);
        model_.Point(column, shift);
        return true;
      }
      case kDragInBox: {
        const int from = actions_.Byte() % box_.width;
        drag_to_ = actions_.Byte() % (box_.width + 6) - 3;
        terminal_.Wait(1000);
        terminal_.Mouse(rt::MouseAction::Press, box_.left + from, box_.top + 1);
        if (!model_.focused) model_.Focus(setup_.selects_all, cells_);
        model_.Point(from, false);
        // Where the drag lands depends on the scroll the press left, read at the check.
        return false;
      }
      case kClickButton:
        terminal_.Click(button_.left + 1, button_.top + 1);
        model_.focused = false;
        return true;
      case kIgnoredKey:
        terminal_.Key(kIgnoredKeys[extra].key, kIgnoredKeys[extra].mods);
        after_esc_ = kIgnoredKeys[extra].key == Key::Esc && kIgnoredKeys[extra].mods == rt::kNoMods;
        return true;
      case kCheck:
        return false;
    }
    return true;
  }

  void TypeChar(char32_t ch, unsigned mods, bool after_esc) {
    terminal_.Char(ch, mods);
    if (after_esc && ch < 0x80 && std::isalnum(static_cast<int>(ch))) return;
    if (model_.focused) model_.Type(ch);
  }

  bool PressKey(Key key, bool shift) {
    terminal_.Key(key, shift ? rt::kShift : rt::kNoMods);
    if (model_.focused) model_.Press(key, shift);
    return true;
  }

  const Setup& setup_;
  const rt::FormDesign& form_;
  const rt::Rect box_;
  const rt::Rect button_;
  const int cells_;
  Actions actions_;
  Model model_;
  std::optional<int> drag_to_;  // the column a drag goes on to after its press was checked
  bool after_esc_ = false;      // the last key was Esc
  rt::MemoryTerminal terminal_;
  rt::Runtime runtime_{terminal_};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Setup& setup = kSetups[data[0] % std::size(kSetups)];
  Session(setup, Actions(data + 1, size - 1)).Run();
  return 0;
}
