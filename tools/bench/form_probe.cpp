// form-probe: a stand-in for a form of eight framed text boxes, drawn straight through the
// terminal driver, so that the driver's bytes for typical form updates can be measured before
// and apart from the forms runtime. Tab moves the focus (the text of the focused box shown
// selected), Down shows the next of 17 records in all eight boxes, End puts the caret after the
// text, printable keys type there, Ctrl+Q quits.

#include <array>
#include <string>
#include <variant>

#include "runtime/cp437.h"
#include "runtime/tty_terminal.h"

namespace {

constexpr int kBoxes = 8;
constexpr int kRecords = 17;
constexpr int kBoxWidth = 22;  // frame included
constexpr std::array<int, 2> kBoxColumns = {8, 44};
constexpr int kFirstBoxRow = 3;
constexpr std::uint8_t kFg = 0;
constexpr std::uint8_t kBg = 7;
constexpr std::uint8_t kDesktop = 1;

constexpr std::array<const char*, kRecords> kNames = {
    "Arrow",  "Falcon", "Viper",   "Wasp",  "Hornet", "Lancer", "Kestrel", "Mantis", "Raven",
    "Scarab", "Talon",  "Harrier", "Cobra", "Drake",  "Osprey", "Python",  "Sabre",
};

struct Box {
  int column;
  int row;
};

Box BoxAt(int index) {
  return {kBoxColumns[index / 4], kFirstBoxRow + (index % 4) * 4};
}

std::string FieldText(int record, int field) {
  if (field == 0) return kNames[record];
  return std::to_string((record + 1) * 37 * (field + 3) % 1000);
}

struct Form {
  std::array<std::array<std::string, kBoxes>, kRecords> texts;
  int record = 0;
  int focus = 0;
  bool selected = true;  // the focused box's text, as after it got the focus
};

void DrawFrame(rt::Screen& screen, Box box) {
  const int right = box.column + kBoxWidth - 1;
  screen.Fill(box.column + 1, box.row, kBoxWidth - 2, 1, rt::Cell{0xc4, kFg, kBg});
  screen.Fill(box.column + 1, box.row + 2, kBoxWidth - 2, 1, rt::Cell{0xc4, kFg, kBg});
  screen.Put(box.column, box.row, rt::Cell{0xda, kFg, kBg});
  screen.Put(right, box.row, rt::Cell{0xbf, kFg, kBg});
  screen.Put(box.column, box.row + 2, rt::Cell{0xc0, kFg, kBg});
  screen.Put(right, box.row + 2, rt::Cell{0xd9, kFg, kBg});
  screen.Put(box.column, box.row + 1, rt::Cell{0xb3, kFg, kBg});
  screen.Put(right, box.row + 1, rt::Cell{0xb3, kFg, kBg});
}

void Draw(rt::Screen& screen, const Form& form) {
  for (int i = 0; i < kBoxes; ++i) {
    const Box box = BoxAt(i);
    const bool selected = form.selected && i == form.focus;
    screen.Fill(box.column + 1, box.row + 1, kBoxWidth - 2, 1, rt::Cell{' ', kFg, kBg});
    screen.PutText(box.column + 1, box.row + 1, form.texts[form.record][i], selected ? kBg : kFg,
                   selected ? kFg : kBg);
  }
}

rt::CellPosition Caret(const Form& form) {
  const Box box = BoxAt(form.focus);
  const int length =
      form.selected ? 0 : static_cast<int>(form.texts[form.record][form.focus].size());
  return {box.column + 1 + length, box.row + 1};
}

}  // namespace

int main() {
  rt::TtyTerminal terminal("Form probe");
  Form form;
  for (int r = 0; r < kRecords; ++r)
    for (int f = 0; f < kBoxes; ++f) form.texts[r][f] = FieldText(r, f);
  rt::Screen screen;
  screen.Fill(0, 0, rt::kScreenColumns, rt::kScreenRows, rt::Cell{0xb0, 7, kDesktop});
  screen.Fill(0, 0, rt::kScreenColumns, 1, rt::Cell{' ', 0, 3});
  screen.PutText(1, 0, "Form probe", 0, 3);
  for (int i = 0; i < kBoxes; ++i) DrawFrame(screen, BoxAt(i));
  while (true) {
    Draw(screen, form);
    terminal.Present(screen, Caret(form));
    const std::optional<rt::InputEvent> input = terminal.Read(-1);
    const auto* key = input ? std::get_if<rt::KeyEvent>(&*input) : nullptr;
    if (key == nullptr) continue;
    std::string& text = form.texts[form.record][form.focus];
    if (key->key == rt::Key::Tab) {
      form.focus = (form.focus + (key->shift ? kBoxes - 1 : 1)) % kBoxes;
      form.selected = true;
    } else if (key->key == rt::Key::Down || key->key == rt::Key::Up) {
      form.record = (form.record + (key->key == rt::Key::Down ? 1 : kRecords - 1)) % kRecords;
      form.selected = true;
    } else if (key->key == rt::Key::End) {
      form.selected = false;
    } else if (key->key == rt::Key::Char && key->ctrl && key->ch == 'q') {
      terminal.Restore();
      return 0;
    } else if (key->key == rt::Key::Char && !key->ctrl && !key->alt) {
      const auto byte = rt::UnicodeToCp437(key->ch);
      if (!byte) continue;
      if (form.selected) text.clear();
      form.selected = false;
      if (static_cast<int>(text.size()) < kBoxWidth - 3) text += static_cast<char>(*byte);
    }
  }
}
