/*
 * Turns key and mouse events into the bytes an xterm writes to a program's input. KeyBytes settles
 * characters, Tab and Esc itself and looks other keys up in kKeyForms, while MouseBytes composes
 * an SGR report. The result depends on the event alone, and a key with no encoding here throws
 * std::invalid_argument.
 */
#include "tests/harness/key_bytes.h"

#include <stdexcept>

#include "runtime/base/cp437.h"

namespace harness {
namespace {

std::string CharBytes(const rt::KeyEvent& key) {
  std::string bytes = key.alt ? "\x1b" : "";
  if (!key.ctrl) {
    rt::AppendUtf8(bytes, key.ch);
  } else if (key.ch >= 'a' && key.ch <= 'z') {
    bytes += static_cast<char>(key.ch - 'a' + 1);
  } else if (key.ch == ' ' || key.ch == '@') {
    // A real zero byte, so callers must go by the string's size.
    bytes += '\0';
  } else if (key.ch >= '\\' && key.ch <= '_') {
    // '\\' to '_' give 28 to 31; '[' would give 27, which is Esc itself.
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
    if (modifiers == 1) return std::string(form.plain);
    if (form.final == 0) return "\x1b" + std::string(form.plain);  // Alt only
    const std::string m = std::to_string(modifiers);
    // Ctrl+Delete has modifiers 5 and gives ESC [3;5~, Shift+Up has 2 and gives ESC [1;2A.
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
  // A Ctrl drag with button 0 at column 4, row 2 has code 0 + 32 + 16 = 48 and gives ESC
  // [<48;5;3M.
  code += (mouse.shift ? 4 : 0) + (mouse.alt ? 8 : 0) + (mouse.ctrl ? 16 : 0);
  return "\x1b[<" + std::to_string(code) + ';' + std::to_string(mouse.column + 1) + ';' +
         std::to_string(mouse.row + 1) + (mouse.action == rt::MouseAction::Release ? 'm' : 'M');
}

}  // namespace harness
