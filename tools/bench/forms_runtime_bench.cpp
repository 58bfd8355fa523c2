// How fast scripted sessions run through the in-memory terminal, and how many cells the
// common actions change on the screen (the driver sends only those).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/forms/forms_runtime.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "tests/support/in_memory_runtime.h"

namespace rt {
namespace {

void Fill(Runtime& runtime);
void SelectAll(Runtime& runtime);
void ShowSelected(Runtime& runtime);

// A list and eight text boxes, as an editing form has them.
constexpr ControlDesign kControls[] = {
    {"lbItems", Kind::ListBox, 0, "", {2, 0, 30, 8}, 0, 0},
    {"tb1", Kind::TextBox, 0, "", {34, 1, 13, 3}, 1, 0},
    {"tb2", Kind::TextBox, 0, "", {48, 1, 13, 3}, 2, 0},
    {"tb3", Kind::TextBox, 0, "", {34, 5, 27, 3}, 3, 0},
    {"tb4", Kind::TextBox, 0, "", {2, 9, 9, 3}, 4, 0},
    {"tb5", Kind::TextBox, 0, "", {11, 9, 9, 3}, 5, 0},
    {"tb6", Kind::TextBox, 0, "", {20, 9, 9, 3}, 6, 0},
    {"tb7", Kind::TextBox, 0, "", {29, 9, 9, 3}, 7, 0},
    {"tb8", Kind::TextBox, 0, "", {38, 9, 9, 3}, 8, 0},
    {"cbGo", Kind::CommandButton, 0, "&Go", {49, 9, 11, 3}, 9},
    {"FileMenu", Kind::MenuTitle, 0, "&File"},
    {"FileExit", Kind::MenuItem, 11, "E&xit"},
};
constexpr EventBinding kBindings[] = {
    {0, Event::Load, &Fill},          {1, Event::Click, &ShowSelected},
    {2, Event::GotFocus, &SelectAll}, {3, Event::GotFocus, &SelectAll},
    {4, Event::GotFocus, &SelectAll}, {5, Event::GotFocus, &SelectAll},
    {6, Event::GotFocus, &SelectAll}, {7, Event::GotFocus, &SelectAll},
    {8, Event::GotFocus, &SelectAll}, {9, Event::GotFocus, &SelectAll},
};
constexpr FormDesign kForm{
    {"Bench", "BENCH", "Bench", {9, 4, 64, 15}, Border::FixedSingle, true}, kControls, kBindings};

void Fill(Runtime& runtime) {
  for (int i = 0; i < 17; ++i) runtime.AddListItem(kForm, 1, "Item " + std::to_string(i), i);
}

void SelectAll(Runtime& runtime) {
  for (int place = 2; place <= 9; ++place)
    if (runtime.FocusedPlace(kForm) == place)
      runtime.SetProperty(
          kForm, place, NumberProperty::SelLength,
          static_cast<int>(runtime.GetProperty(kForm, place, TextProperty::Text).size()));
}

// Every box shows a number made from the selected item, as a record display does.
void ShowSelected(Runtime& runtime) {
  const int item = runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex);
  for (int place = 2; place <= 9; ++place)
    runtime.SetProperty(kForm, place, TextProperty::Text, " " + std::to_string(item * 37 + place));
}

// One session: the list moves through the items, then every box is visited and typed into.
void BM_ScriptedSession(benchmark::State& state) {
  for (auto _ : state) {
    tests::InMemoryRuntime<> run;
    for (int i = 0; i < 16; ++i) run.terminal.Key(Key::Down);
    for (int i = 0; i < 9; ++i) {
      run.terminal.Key(Key::Tab);
      run.terminal.Type("123");
    }
    run.terminal.Char('f', kAlt);
    run.terminal.Key(Key::Esc);
    benchmark::DoNotOptimize(run.runtime.Run(kForm));
  }
}
BENCHMARK(BM_ScriptedSession);

// The cells one action changes, reported as counters beside the time it takes.
void BM_ChangedCells(benchmark::State& state) {
  int list_move = 0;
  int tab_from_list = 0;
  int tab_between_boxes = 0;
  int typed = 0;
  for (auto _ : state) {
    tests::InMemoryRuntime<> run;
    run.terminal.Key(Key::Down);
    run.terminal.AtIdle([&] { run.terminal.Key(Key::Down); });
    run.terminal.AtIdle([&] {
      list_move = run.terminal.changed_cells();
      run.terminal.Key(Key::Tab);
    });
    run.terminal.AtIdle([&] {
      tab_from_list = run.terminal.changed_cells();
      run.terminal.Key(Key::Tab);
    });
    run.terminal.AtIdle([&] {
      tab_between_boxes = run.terminal.changed_cells();
      run.terminal.Key(Key::End);
    });
    run.terminal.AtIdle([&] { run.terminal.Type("9"); });
    run.terminal.AtIdle([&] { typed = run.terminal.changed_cells(); });
    benchmark::DoNotOptimize(run.runtime.Run(kForm));
  }
  state.counters["list_move_cells"] = list_move;
  state.counters["tab_from_list_cells"] = tab_from_list;
  state.counters["tab_between_boxes_cells"] = tab_between_boxes;
  state.counters["typed_char_cells"] = typed;
}
BENCHMARK(BM_ChangedCells);

}  // namespace
}  // namespace rt
