#include "runtime/terminal/vt/line_drawing.h"

#include <utility>

namespace rt {
namespace {

struct Piece {
  std::uint8_t glyph;  // code page 437
  char vt100;
};

// Frame pieces by their shape, single, double and mixed alike; then the shades, the block, the
// arrows, and the few signs the set has. The light shade takes the checkerboard, the set's one
// shade, and the dark shade the block, as their ASCII stand-ins share '#'.
// clang-format off
constexpr Piece kPieces[] = {
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // top-left corner
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},  // top-right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},  // bottom-left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},  // bottom-right
    {0xC4, 'q'}, {0xCD, 'q'},                            // horizontal line
    {0xB3, 'x'}, {0xBA, 'x'},                            // vertical line
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},  // tee pointing right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},  // tee pointing left
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},  // tee pointing up
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},  // tee pointing down
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},  // cross
    {0xB0, 'a'}, {0xB1, 'a'},                            // light and medium shade
    {0xB2, '0'}, {0xDB, '0'},                            // dark shade, full block
    {0x1E, '-'}, {0x18, '-'},                            // arrows and triangles: up
    {0x1F, '.'}, {0x19, '.'},                            // down
    {0x10, '+'}, {0x1A, '+'},                            // right
    {0x11, ','}, {0x1B, ','},                            // left
    {0x04, '`'},                                         // diamond
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'},  // degree, plus-minus, <=, >=
    {0xE3, '{'}, {0x9C, '}'}, {0xFA, '~'}, {0xF9, '~'},  // pi, pound, middle dots
};
// clang-format on

constexpr std::array<char, 256> MakeTable() {
  std::array<char, 256> table{};
  for (const Piece& piece : kPieces) table[piece.glyph] = piece.vt100;
  return table;
}

constexpr std::array<char, 256> kVt100 = MakeTable();

}  // namespace

char Vt100LineDrawingOf(std::uint8_t glyph) {
  return kVt100[glyph];
}

LineDrawing LineDrawing::From(std::string_view acsc, std::string enter, std::string leave) {
  LineDrawing set{std::move(enter), std::move(leave)};
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(acsc[i]);
    const auto shown = static_cast<unsigned char>(acsc[i + 1]);
    // Only printable characters: a control character would act rather than show.
    if (vt100 < 128 && shown > ' ' && shown < 127) set.chars[vt100] = static_cast<char>(shown);
  }
  return set;
}

void LineDrawing::ForgetBeyondVt100() {
  // The VT100's set is '_' and '`' to '~'; the arrows and the block came later, with the Teletype.
  for (const char beyond : {'+', ',', '-', '.', '0'}) chars[static_cast<unsigned char>(beyond)] = 0;
}

char LineDrawing::CharFor(std::uint8_t glyph) const {
  const char vt100 = Vt100LineDrawingOf(glyph);
  return vt100 == 0 ? 0 : chars[static_cast<unsigned char>(vt100)];
}

}  // namespace rt
