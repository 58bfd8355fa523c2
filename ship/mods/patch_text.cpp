/*
 * Turns the raw bytes of a patch into UTF-8 text without byte order marks, or into a problem that
 * names its line. DecodePatch picks the encoding from the first bytes and hands the rest to Utf8
 * or Utf16. Utf8 leaves the result a view of the input unless a mark inside the text forces a
 * copy, while Utf16 builds a new string; PatchText::utf8() hides the difference. LineEndAt works
 * apart from these, on text already decoded.
 */
#include "ship/mods/patch_text.h"

#include <cstdint>
#include <optional>

#include "runtime/base/cp437.h"
#include "runtime/base/utf8.h"
#include "ship/mods/cell_text.h"

namespace ship {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kMark = 0xFEFF;
constexpr const char* kSaveAsUtf8 = "save the file as \"CSV UTF-8\"";

// Counts the lines of a text as it is decoded, to name where a problem lies.
class LineCount {
 public:
  void Add(char32_t code_point) {
    // A CR LF pair counts once: the CR adds the line, and after_cr_ keeps the LF from adding
    // another.
    if (code_point == '\n' && !after_cr_) ++line_;
    if (code_point == '\r') ++line_;
    after_cr_ = code_point == '\r';
  }
  int line() const { return line_; }

 private:
  int line_ = 1;
  bool after_cr_ = false;
};

PatchText Utf8(std::string_view bytes) {
  PatchText out;
  std::size_t copied = 0;  // of the bytes, into decoded, where a mark inside was left out
  LineCount lines;
  std::size_t line_start = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const rt::Utf8Step step = rt::DecodeUtf8(bytes.substr(at));
    if (step.status != rt::Utf8Step::Status::Complete) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      // The byte is counted from 1 within its line: with line_start 10, a bad byte at 14 is byte
      // 5.
      out.problem = "byte " + std::to_string(at - line_start + 1) + " of the line, \\x" +
                    HexOf(byte, 2) + ", is not UTF-8 (a Windows code page?); " + kSaveAsUtf8;
      out.problem_line = lines.line();
      return out;
    }
    lines.Add(step.code_point);
    if (step.code_point == kMark) {
      // Copies the bytes since the last mark and steps over the mark itself: in "a", mark, "b" the
      // mark lies at 1 and is 3 bytes long, so "a" is copied and copied becomes 4.
      out.decoded += bytes.substr(copied, at - copied);
      copied = at + step.length;
      ++out.inner_marks;
    }
    at += step.length;
    // For CR LF this runs twice and ends past the LF.
    if (step.code_point == '\n' || step.code_point == '\r') line_start = at;
  }
  if (out.inner_marks == 0) {
    out.view = bytes;
  } else {
    out.decoded += bytes.substr(copied);
    out.is_decoded = true;
  }
  return out;
}

PatchText Utf16(std::string_view bytes, bool little_endian) {
  PatchText out;
  LineCount lines;
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint16_t>(little_endian ? first | second << 8 : first << 8 | second);
  };
  out.is_decoded = true;
  out.decoded.reserve(bytes.size() / 2);
  const auto fail = [&](const std::string& what) {
    out.decoded.clear();
    out.problem = what + " in UTF-16 text; " + kSaveAsUtf8;
    out.problem_line = lines.line();
    return out;
  };
  if (bytes.size() % 2 != 0) return fail("an odd number of bytes");
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t code_point = unit(at);
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
      return fail("a lone low surrogate U+" + HexOf(code_point, 4));
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      // Both bytes of the next unit must be there; at the end of the text 0 takes its place, which
      // is no low surrogate and so fails below.
      const std::uint16_t low = at + 3 < bytes.size() ? unit(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        return fail("a lone high surrogate U+" + HexOf(code_point, 4));
      }
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    lines.Add(code_point);
    if (code_point == kMark) {
      ++out.inner_marks;
      continue;
    }
    rt::AppendUtf8(out.decoded, code_point);
  }
  return out;
}

}  // namespace

PatchText DecodePatch(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return Utf8(bytes.substr(kUtf8Mark.size()));
  if (bytes.starts_with(kUtf16LeMark)) return Utf16(bytes.substr(kUtf16LeMark.size()), true);
  if (bytes.starts_with(kUtf16BeMark)) return Utf16(bytes.substr(kUtf16BeMark.size()), false);
  // Without a mark, an ASCII first character tells the order by its zero byte: "S" is 53 00 in
  // little-endian UTF-16.
  if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') return Utf16(bytes, true);
  if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') return Utf16(bytes, false);
  return Utf8(bytes);
}

std::size_t LineEndAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace ship
