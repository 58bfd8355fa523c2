#include "runtime/base/utf8.h"

namespace rt {
namespace {

// How many bytes the sequence led by this byte has; 0 for a byte that cannot lead one.
std::size_t LengthLedBy(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// The allowed range of a sequence's second byte, which rules out overlong forms, surrogates
// and code points beyond U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xe0:
      return second >= 0xa0 && second <= 0xbf;
    case 0xed:
      return second >= 0x80 && second <= 0x9f;
    case 0xf0:
      return second >= 0x90 && second <= 0xbf;
    case 0xf4:
      return second >= 0x80 && second <= 0x8f;
    default:
      return second >= 0x80 && second <= 0xbf;
  }
}

}  // namespace

Utf8Step DecodeUtf8(std::string_view bytes) {
  using Status = Utf8Step::Status;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = LengthLedBy(lead);
  if (length == 0) return {Status::Broken, 0, 1};
  if (length == 1) return {Status::Complete, lead, 1};
  char32_t code_point = lead & (0xff >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Status::Incomplete, 0, i};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? SecondByteFits(lead, next) : (next & 0xc0) == 0x80;
    if (!fits) return {Status::Broken, 0, i};
    code_point = (code_point << 6) | (next & 0x3f);
  }
  return {Status::Complete, code_point, length};
}

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

std::string TerminalSafe(std::string_view text, std::size_t most_characters) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    if (characters == most_characters) return out + "\xE2\x80\xA6";
    const Utf8Step step = DecodeUtf8(text.substr(i));
    if (step.status == Utf8Step::Status::Complete && !IsControl(step.code_point)) {
      out += text.substr(i, step.length);
      i += step.length;
      continue;
    }
    // A control character's bytes, or the one byte that no character starts with.
    const std::size_t length = step.status == Utf8Step::Status::Complete ? step.length : 1;
    for (std::size_t j = i; j < i + length; ++j) {
      const auto byte = static_cast<unsigned char>(text[j]);
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
    i += length;
  }
  return out;
}

}  // namespace rt
