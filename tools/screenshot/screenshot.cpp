// Makes a picture of the running editor: the Ship form with the Weapons form open, on a
// generated sample, as an SVG drawn from the emulated screen of the pty harness.
//
//   screenshot EDITOR OUTPUT.svg

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/harness/pty_session.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

// In SVG units; an 80-column row is 720 wide. The baseline is measured down from the top of the
// cell.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;

// The 16 colours of the text palette, by palette number.
constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// A number outside 0 to 15 takes the fallback, which is not checked itself and must be in that
// range.
const char* Colour(int palette_number, int fallback) {
  return kPalette[palette_number >= 0 && palette_number < 16 ? palette_number : fallback];
}

// Covers element text but not attribute values, as quotes pass unchanged. The bytes of a
// multi-byte UTF-8 character never equal one of these three, so they pass whole.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One rectangle per run of cells of the same background, one text element per run of the same
// foreground.
std::string Svg(const harness::VtScreen& screen) {
  const int width = screen.Columns() * kCellWidth;
  const int height = screen.Rows() * kCellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" "
                    "font-size=\"15\">\n";
  for (int row = 0; row < screen.Rows(); ++row) {
    // A row's rectangles are written before its texts, because SVG paints later elements over
    // earlier ones.
    const int y = row * kCellHeight;
    // The step is the jump to end, which is at least one cell on, since a cell matches its own
    // background. Backgrounds 1 in columns 0 to 8, 7 in 9 to 72 and 1 in 73 to 79 give rectangles
    // at x 0, 81 and 657, with widths 81, 576 and 63.
    for (int column = 0; column < screen.Columns();) {
      const int bg = screen.At(column, row).bg;
      int end = column;
      while (end < screen.Columns() && screen.At(end, row).bg == bg) ++end;
      svg += "<rect x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + std::to_string((end - column) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + Colour(bg, 0) + "\"/>\n";
      column = end;
    }
    for (int column = 0; column < screen.Columns();) {
      const int fg = screen.At(column, row).fg;
      std::string text;
      // A run of nothing but spaces needs no element. Spaces inside a drawn run stay in its text,
      // as they hold the other glyphs in their columns.
      bool blank = true;
      int end = column;
      for (; end < screen.Columns() && screen.At(end, row).fg == fg; ++end) {
        const std::string glyph = screen.At(end, row).text;
        if (glyph.size() != 1 || glyph[0] != ' ') blank = false;
        text += Escaped(glyph);
      }
      // textLength holds the run to its cells whatever the font's advance.
      if (!blank) {
        svg += "<text x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
               std::to_string(y + kBaseline) + "\" textLength=\"" +
               std::to_string((end - column) * kCellWidth) +
               "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + Colour(fg, 7) +
               "\" xml:space=\"preserve\">" + text + "</text>\n";
      }
      column = end;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: screenshot EDITOR OUTPUT.svg\n", stderr);
    return 2;
  }
  try {
    // Declared before the session, so it is destroyed after it, also when a wait throws.
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", tools::SampleOverlay(ship::Release::V1_1, tools::kDefaultSeed));
    // The editor starts in the scratch folder, where a relative path from the command line would
    // no longer lead to it.
    harness::PtySession editor(harness::SpawnOptions{
        .argv = {std::filesystem::absolute(argv[1]).string()}, .working_directory = folder.path()});
    // Each wait holds back the next keys until the form they are meant for is on the screen.
    editor.WaitForText("Version Info...");
    editor.SendKey(rt::Key::Enter);
    editor.WaitForText("Tolvek Ship Editor");
    // Two steps down from the first ship, Kestrel, past Marlin, lead to Skua, the third of the
    // sample's names.
    editor.SendKey(rt::Key::Down);
    editor.SendKey(rt::Key::Down);
    editor.WaitForText("Skua Recon Craft");
    editor.SendAlt(U'w');
    editor.WaitForText("Weapons Info");
    editor.WaitForQuiet(100);
    std::ofstream out(argv[2], std::ios::binary);
    // Drawn while the editor still runs, so nothing it sends on its way out can alter the picture.
    out << Svg(editor.Screen());
    // The flush brings out errors of buffered writes, and it fails too if the file could not be
    // opened.
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    editor.Signal(SIGTERM);
    editor.WaitForExit();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screenshot: %s\n", error.what());
    return 1;
  }
  return 0;
}
