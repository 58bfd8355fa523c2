#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "runtime/base/files.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

// The backup copy of a sample file: a new file beside it, flushed, named, its folder flushed;
// removed again after each run. A folder of other files around it, as a game's folder has.
void BM_CopyToNewFile(benchmark::State& state) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed));
  for (int i = 0; i < state.range(0); ++i) folder.Write("FILE" + std::to_string(i) + ".DAT", "");
  const std::string from = folder.PathOf("FLIGHT.OVL");
  const std::string to = from + ".orig";
  for (auto _ : state) {
    if (!rt::CopyToNewFile(from, to)) state.SkipWithError("the copy stood already");
    state.PauseTiming();
    std::filesystem::remove(to);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyToNewFile)->ArgName("files")->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

// A copy whose name stands already: what every save after the first asks of the backup.
void BM_CopyWhereACopyStands(benchmark::State& state) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed));
  for (int i = 0; i < state.range(0); ++i) folder.Write("FILE" + std::to_string(i) + ".DAT", "");
  const std::string from = folder.PathOf("FLIGHT.OVL");
  folder.Write("FLIGHT.OVL.orig", "");
  for (auto _ : state) {
    if (rt::CopyToNewFile(from, from + ".orig")) state.SkipWithError("a copy was made");
  }
}
BENCHMARK(BM_CopyWhereACopyStands)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);

// The look for leftovers of copies cut short that each backup makes first: a listing of the
// folder, none found.
void BM_RemoveLeftoverCopies(benchmark::State& state) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", "");
  for (int i = 0; i < state.range(0); ++i) folder.Write("FILE" + std::to_string(i) + ".DAT", "");
  const std::string to = folder.PathOf("FLIGHT.OVL.orig");
  for (auto _ : state) {
    if (!rt::RemoveLeftoverCopies(to).empty()) state.SkipWithError("a leftover was found");
  }
}
BENCHMARK(BM_RemoveLeftoverCopies)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
