#include "runtime/terminal/windows/console_text.h"

#include "runtime/screen/cp437.h"

namespace rt::console {
namespace {

constexpr char16_t kReplacement = 0xfffd;

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its code point, or a
// length of 0.
std::size_t DecodeOne(std::string_view bytes, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code_point = lead & 0x1f;
    minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code_point = lead & 0x0f;
    minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3f);
  }
  const bool surrogate = code_point >= 0xd800 && code_point <= 0xdfff;
  if (code_point < minimum || code_point > 0x10ffff || surrogate) return 0;
  return length;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t code_point = 0;
    const std::size_t length = DecodeOne(utf8, code_point);
    if (length == 0) {
      out += kReplacement;
      utf8.remove_prefix(1);
      continue;
    }
    if (code_point >= 0x10000) {
      out += char16_t(0xd800 + ((code_point - 0x10000) >> 10));
      out += char16_t(0xdc00 + ((code_point - 0x10000) & 0x3ff));
    } else {
      out += char16_t(code_point);
    }
    utf8.remove_prefix(length);
  }
  return out;
}

std::vector<ConsoleCell> ConsoleCells(const Screen& screen, int first_row, int last_row) {
  std::vector<ConsoleCell> cells;
  cells.reserve(static_cast<std::size_t>((last_row - first_row + 1) * kScreenColumns));
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      cells.push_back(
          {.ch = static_cast<char16_t>(Cp437ToUnicode(cell.glyph)),
           .attributes = static_cast<std::uint16_t>((cell.fg & 0x0f) | ((cell.bg & 0x0f) << 4))});
    }
  }
  return cells;
}

}  // namespace rt::console
