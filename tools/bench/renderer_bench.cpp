// How long the cell renderer takes over a whole screen, and how many bytes it sends, for each
// kind of terminal whose profile changes what it sends.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "runtime/screen/drawing.h"
#include "runtime/terminal/tty/terminal_profile.h"
#include "runtime/terminal/vt/cell_renderer.h"

namespace rt {
namespace {

// A screen as the editor's first one: the shaded desktop, a window with a frame, boxes and text.
Screen DesktopWithAWindow() {
  Screen screen;
  screen.Fill(0, 0, kScreenColumns, kScreenRows, Cell{glyph::kLightShade, 7, 1});
  DrawBox(screen, {9, 4, 64, 15}, {0, 7});
  for (int box = 0; box < 5; ++box) {
    DrawBox(screen, {11 + box * 9, 14, 9, 3}, {0, 7});
    screen.PutText(12 + box * 9, 15, " " + std::to_string(480 + box * 101), 0, 7);
  }
  screen.PutText(30, 4, " Tolvek Ship Editor ", 15, 1);
  return screen;
}

void BM_WholeScreen(benchmark::State& state, const char* term, bool utf8) {
  const Screen screen = DesktopWithAWindow();
  CellRenderer renderer(ProfileFor(term, utf8).render);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.Invalidate();
    const std::string out = renderer.Render(screen, std::nullopt);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_WholeScreen, xterm_utf8, "xterm-256color", true);
BENCHMARK_CAPTURE(BM_WholeScreen, xterm_lang_c, "xterm-256color", false);
BENCHMARK_CAPTURE(BM_WholeScreen, linux_lang_c, "linux", false);
BENCHMARK_CAPTURE(BM_WholeScreen, screen_lang_c, "screen", false);

}  // namespace
}  // namespace rt
