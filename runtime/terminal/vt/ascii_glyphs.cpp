#include "runtime/terminal/vt/ascii_glyphs.h"

#include <string_view>

namespace rt {
namespace {

// Bytes 0..31: blank, faces, card suits, bullets, arrows and triangles.
constexpr std::string_view kLow = " oo****.#o#????*><|!PS_|^v><L-^v";

// Bytes 128..255, in rows of sixteen.
constexpr std::string_view kHigh =
    "CueaaaaceeeiiiAA"   // 128: accented letters
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--%%!<>"   // 160
    ":%#|++++++|+++++"   // 176: shades, light to dark; single and double frame pieces
    "++++-++++++++=++"   // 192
    "+++++++++++#####"   // 208: frame pieces, blocks
    "aBGpSsutFTOd8fen"   // 224: Greek letters and signs
    "=+><()/~o..vn2# ";  // 240: maths signs, square, no-break space

static_assert(kLow.size() == 32);
static_assert(kHigh.size() == 128);

}  // namespace

char AsciiGlyph(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return '^';
  if (byte < 128) return static_cast<char>(byte);
  return kHigh[byte - 128];
}

}  // namespace rt
