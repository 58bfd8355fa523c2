/*
 * Lays out a message box in the middle of the screen, draws it and turns input into an answer
 * code. The constructor first picks the buttons and breaks the text into lines, then calls Layout,
 * which measures both. OnKey and OnMouse return nothing until a button is chosen, and then that
 * button's answer. They share focused_ with Draw, CaretCell and KeyHints, so a change of focus
 * shows the next time those are called.
 */
#include "runtime/forms/controls/message_box.h"

#include <algorithm>
#include <array>
#include <utility>

#include "runtime/forms/controls/command_button.h"
#include "runtime/forms/message_box_codes.h"
#include "runtime/screen/drawing.h"

namespace rt {
namespace {

struct ButtonDesign {
  std::string_view caption;
  int answer;
};

struct ButtonSet {
  // Sets with fewer buttons leave the last slots empty, so loops must stop at count.
  std::array<ButtonDesign, 3> buttons;
  int count;
  int escape;  // 0: Esc does nothing
};

constexpr ButtonDesign kOk{"OK", kAnswerOk};
constexpr ButtonDesign kCancel{"Cancel", kAnswerCancel};
constexpr ButtonDesign kAbort{"&Abort", kAnswerAbort};
constexpr ButtonDesign kRetry{"&Retry", kAnswerRetry};
constexpr ButtonDesign kIgnore{"&Ignore", kAnswerIgnore};
constexpr ButtonDesign kYes{"&Yes", kAnswerYes};
constexpr ButtonDesign kNo{"&No", kAnswerNo};

// By type AND 7; sets 6 and 7 act as set 0.
constexpr ButtonSet kSets[8] = {
    {{kOk}, 1, kAnswerOk},
    {{kOk, kCancel}, 2, kAnswerCancel},
    {{kAbort, kRetry, kIgnore}, 3, 0},
    {{kYes, kNo, kCancel}, 3, kAnswerCancel},
    {{kYes, kNo}, 2, 0},
    {{kRetry, kCancel}, 2, kAnswerCancel},
    {{kOk}, 1, kAnswerOk},
    {{kOk}, 1, kAnswerOk},
};

// The body and the unfocused buttons keep these colours under every scheme; the title bar takes
// its own from the scheme.
constexpr Colours kBoxColours{0, 7};
constexpr int kButtonMinWidth = 10;
constexpr int kButtonGap = 2;
constexpr int kMargin = 3;  // frame and blanks each side of the text
constexpr int kChrome = 7;  // title bar, blank rows, button row and bottom frame
constexpr int kMinWidth = 26;

// CR, LF and the pair CR LF each end one line, so "a\r\n\r\nb" gives three lines with an empty one
// in the middle. An empty message still gives one empty line.
std::vector<std::string> SplitLines(std::string_view message) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Lines wider than the screen allows break at their last blank that fits, or hard.
std::vector<std::string> Wrap(std::vector<std::string> lines, std::size_t width) {
  std::vector<std::string> wrapped;
  for (std::string& line : lines) {
    while (line.size() > width) {
      // Searching from `width` itself lets a blank just past the last column serve as the break:
      // "abc def" at width 3 becomes "abc" and "def".
      std::size_t cut = line.rfind(' ', width);
      // Breaking at a blank in position 0 would put out an empty line, so such a line is cut at
      // the full width instead.
      if (cut == std::string::npos || cut == 0) cut = width;
      wrapped.push_back(line.substr(0, cut));
      // The blank at the break is dropped. A hard cut loses no character, because it is made only
      // when no blank stands at `width`.
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    wrapped.push_back(std::move(line));
  }
  return wrapped;
}

}  // namespace

MessageBoxView::MessageBoxView(std::string_view message, int type, std::string_view title)
    : title_(title) {
  // The mask keeps the index inside the eight sets whatever the type is.
  const ButtonSet& set = kSets[type & 7];
  for (int i = 0; i < set.count; ++i)
    buttons_.push_back({ParseCaption(set.buttons[i].caption), set.buttons[i].answer, {}});
  if (set.escape != 0) escape_ = set.escape;
  // Bits 8 and 9 number the button that starts with the focus: type 259 is 256 + 3, so set 3 opens
  // on its second button, No. A number beyond the set falls back to the first button.
  const int chosen = (type >> 8) & 3;
  focused_ = chosen < set.count ? chosen : 0;
  lines_ = Wrap(SplitLines(message), kScreenColumns - 2 * kMargin);
  // Text lines that do not fit are dropped, which keeps the box no taller than the screen and its
  // top from going negative.
  lines_.resize(std::min<std::size_t>(lines_.size(), kScreenRows - kChrome));
  Layout();
}

void MessageBoxView::Layout() {
  // Starts one gap below zero because the loop adds a gap for every button, the last included: two
  // buttons of width 10 give -2 + 12 + 12 = 22.
  int row_width = -kButtonGap;
  for (Button& button : buttons_) {
    button.rect.width = std::max(static_cast<int>(button.caption.text.size()) + 4, kButtonMinWidth);
    row_width += button.rect.width + kButtonGap;
  }
  int content = std::max(row_width, static_cast<int>(title_.size()) + 2);
  for (const std::string& line : lines_) content = std::max(content, static_cast<int>(line.size()));
  // The upper bound matters for a long title, which unlike the message is not wrapped.
  box_.width = std::clamp(content + 2 * kMargin, kMinWidth, kScreenColumns);
  box_.height = static_cast<int>(lines_.size()) + kChrome;
  box_.left = (kScreenColumns - box_.width) / 2;
  box_.top = (kScreenRows - box_.height) / 2;
  int column = box_.left + (box_.width - row_width) / 2;
  for (Button& button : buttons_) {
    button.rect.left = column;
    // Puts the three button rows right above the bottom frame. One line of text gives height 8:
    // text on row 2, a blank on row 3, buttons on rows 4 to 6 and the frame on row 7.
    button.rect.top = box_.top + box_.height - 4;
    button.rect.height = 3;
    column += button.rect.width + kButtonGap;
  }
}

void MessageBoxView::Draw(Screen& screen, const ColourScheme& scheme) const {
  DrawShadow(screen, box_, scheme);
  DrawBox(screen, box_, kBoxColours);
  DrawTitleBar(screen, box_, title_, {scheme[Role::ActiveTitleFg], scheme[Role::ActiveTitleBg]},
               box_.left + 1);
  int widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, static_cast<int>(line.size()));
  // The text is centred as a block by its widest line, so all lines share one left edge.
  const int text_left = box_.left + (box_.width - widest) / 2;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    screen.PutText(text_left, box_.top + 2 + static_cast<int>(i), lines_[i], kBoxColours.fg,
                   kBoxColours.bg);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const Paint paint{screen, scheme, buttons_[i].rect, static_cast<int>(i) == focused_};
    DrawButton(paint, buttons_[i].caption, kBoxColours);
  }
}

Rect MessageBoxView::Area() const {
  return WithShadow(box_);
}

std::optional<CellPosition> MessageBoxView::CaretCell() const {
  const Button& button = buttons_[static_cast<std::size_t>(focused_)];
  return ButtonCaptionCell(button.rect, button.caption);
}

std::optional<int> MessageBoxView::OnKey(const KeyEvent& key) {
  const int count = static_cast<int>(buttons_.size());
  switch (key.key) {
    case Key::Tab:
      // Adding count - 1 steps back without a negative remainder: from button 0 of 3, (0 + 2) % 3
      // is 2.
      focused_ = (focused_ + (key.shift ? count - 1 : 1)) % count;
      return std::nullopt;
    case Key::Left:
      focused_ = (focused_ + count - 1) % count;
      return std::nullopt;
    case Key::Right:
      focused_ = (focused_ + 1) % count;
      return std::nullopt;
    case Key::Enter:
      return buttons_[static_cast<std::size_t>(focused_)].answer;
    case Key::Esc:
      return escape_;
    case Key::Char:
      if (key.ctrl) return std::nullopt;
      // Alt with the space bar does not answer, whereas access letters below work with or without
      // Alt.
      if (key.ch == U' ' && !key.alt) return buttons_[static_cast<std::size_t>(focused_)].answer;
      // The test for a zero letter is needed because AccessKey() can be 0 too; without it, a key
      // that is no letter could press a button that has no access key.
      for (const Button& button : buttons_)
        if (const char letter = AccessLetter(key.ch);
            letter && button.caption.AccessKey() == letter)
          return button.answer;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::vector<KeyHint> MessageBoxView::KeyHints() const {
  std::vector<KeyHint> hints;
  // Enter names the focused button, so the hints go out of date when the focus moves.
  hints.push_back(
      {"Enter", buttons_[static_cast<std::size_t>(focused_)].caption.text, {.key = Key::Enter}});
  for (const Button& button : buttons_) {
    const Caption& caption = button.caption;
    if (caption.AccessKey() == 0) continue;
    // The hint shows the letter as the caption spells it, but its event carries AccessKey(), the
    // value OnKey compares with.
    hints.push_back(
        {std::string_view(caption.text).substr(static_cast<std::size_t>(caption.access), 1),
         caption.text,
         {.key = Key::Char, .ch = static_cast<char32_t>(caption.AccessKey())}});
  }
  // An empty escape_ equals no answer, so a set without an Esc answer gets no Esc hint.
  for (const Button& button : buttons_)
    if (escape_ == button.answer) hints.push_back({"Esc", button.caption.text, {.key = Key::Esc}});
  return hints;
}

int MessageBoxView::ButtonAt(int column, int row) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].rect.Contains(column, row)) return static_cast<int>(i);
  return -1;
}

std::optional<int> MessageBoxView::OnMouse(const MouseEvent& mouse, bool /*double_press*/) {
  if (mouse.button != 0) return std::nullopt;
  const int at = ButtonAt(mouse.column, mouse.row);
  if (mouse.action == MouseAction::Press) {
    // A press outside the buttons stores -1, so releasing over a button afterwards answers
    // nothing.
    pressed_ = at;
    if (at >= 0) focused_ = at;
  } else if (mouse.action == MouseAction::Release) {
    // Each release uses up the press, wherever it lands. Sliding off a button before letting go
    // therefore cancels the answer, though the focus stays on that button.
    const int pressed = std::exchange(pressed_, -1);
    if (at >= 0 && at == pressed) return buttons_[static_cast<std::size_t>(at)].answer;
  }
  return std::nullopt;
}

}  // namespace rt
