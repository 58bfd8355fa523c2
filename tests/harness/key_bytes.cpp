#include "tests/harness/key_bytes.h"

#include <array>
#include <stdexcept>

#include "runtime/cp437.h"

namespace harness {
namespace {

struct KeyForm {
  rt::Key key;
  const char* plain;  // unmodified
  int number;         // CSI number ~ or CSI 1 ; m final, with modifiers
  char final;
};

constexpr std::array<KeyForm, 24> kKeyForms = {{
    {rt::Key::Up, "\x1b[A", 1, 'A'},      {rt::Key::Down, "\x1b[B", 1, 'B'},
    {rt::Key::Right, "\x1b[C", 1, 'C'},   {rt::Key::Left, "\x1b[D", 1, 'D'},
    {rt::Key::Home, "\x1b[H", 1, 'H'},    {rt::Key::End, "\x1b[F", 1, 'F'},
    {rt::Key::Insert, "\x1b[2~", 2, '~'}, {rt::Key::Delete, "\x1b[3~", 3, '~'},
    {rt::Key::PageUp, "\x1b[5~", 5, '~'}, {rt::Key::PageDown, "\x1b[6~", 6, '~'},
    {rt::Key::F1, "\x1bOP", 1, 'P'},      {rt::Key::F2, "\x1bOQ", 1, 'Q'},
    {rt::Key::F3, "\x1bOR", 1, 'R'},      {rt::Key::F4, "\x1bOS", 1, 'S'},
    {rt::Key::F5, "\x1b[15~", 15, '~'},   {rt::Key::F6, "\x1b[17~", 17, '~'},
    {rt::Key::F7, "\x1b[18~", 18, '~'},   {rt::Key::F8, "\x1b[19~", 19, '~'},
    {rt::Key::F9, "\x1b[20~", 20, '~'},   {rt::Key::F10, "\x1b[21~", 21, '~'},
    {rt::Key::F11, "\x1b[23~", 23, '~'},  {rt::Key::F12, "\x1b[24~", 24, '~'},
    {rt::Key::Enter, "\r", 0, 0},         {rt::Key::Backspace, "\x7f", 0, 0},
}};

std::string CharBytes(const rt::KeyEvent& key) {
  std::string bytes = key.alt ? "\x1b" : "";
  if (!key.ctrl) {
    rt::AppendUtf8(bytes, key.ch);
  } else if (key.ch >= 'a' && key.ch <= 'z') {
    bytes += static_cast<char>(key.ch - 'a' + 1);
  } else if (key.ch == ' ' || key.ch == '@') {
    bytes += '\0';
  } else if (key.ch >= '\\' && key.ch <= '_') {
    bytes += static_cast<char>(key.ch - '@');
  } else {
    throw std::invalid_argument("no terminal sends this Ctrl key");
  }
  return bytes;
}

}  // namespace

std::string KeyBytes(const rt::KeyEvent& key) {
  const int modifiers = 1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0) + (key.ctrl ? 4 : 0);
  switch (key.key) {
    case rt::Key::Char:
      return CharBytes(key);
    case rt::Key::Tab:
      return key.shift ? "\x1b[Z" : key.alt ? "\x1b\t" : "\t";
    case rt::Key::Esc:
      return "\x1b";
    default:
      break;
  }
  for (const KeyForm& form : kKeyForms) {
    if (form.key != key.key) continue;
    if (modifiers == 1) return form.plain;
    if (form.final == 0) return "\x1b" + std::string(form.plain);  // Alt only
    const std::string m = std::to_string(modifiers);
    return form.final == '~' ? "\x1b[" + std::to_string(form.number) + ';' + m + '~'
                             : "\x1b[1;" + m + form.final;
  }
  throw std::invalid_argument("no bytes known for this key");
}

std::string MouseBytes(const rt::MouseEvent& mouse) {
  int code = mouse.button;
  switch (mouse.action) {
    case rt::MouseAction::WheelUp:
      code = 64;
      break;
    case rt::MouseAction::WheelDown:
      code = 65;
      break;
    case rt::MouseAction::Drag:
      code += 32;
      break;
    default:
      break;
  }
  code += (mouse.shift ? 4 : 0) + (mouse.alt ? 8 : 0) + (mouse.ctrl ? 16 : 0);
  return "\x1b[<" + std::to_string(code) + ';' + std::to_string(mouse.column + 1) + ';' +
         std::to_string(mouse.row + 1) + (mouse.action == rt::MouseAction::Release ? 'm' : 'M');
}

}  // namespace harness
