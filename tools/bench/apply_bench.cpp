#include <benchmark/benchmark.h>

#include <string>

#include "ship/mods/table_csv.h"
#include "ship/mods/table_patch.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

// Reading a whole dump as a patch: the CSV, the header, every cell's rules.
void BM_ReadWholeDumpAsPatch(benchmark::State& state) {
  const ship::ShipTable present = tools::SampleTable(1);
  const std::string csv = ship::TableToCsv(ship::Release::V1_0, tools::SampleTable(2));
  for (auto _ : state) {
    ship::Patch patch = ship::ReadPatch(csv, present);
    benchmark::DoNotOptimize(patch);
  }
}
BENCHMARK(BM_ReadWholeDumpAsPatch)->Unit(benchmark::kMicrosecond);

// tolvek-ship-editor --apply of a whole dump, as a player runs it: the process, the reads, and
// (but for the first) the write of the table, flushed to the disk. The file's own dump writes
// nothing; the dumps of two tables in turn change every ship each time.
void BM_ApplyWholeDump(benchmark::State& state) {
  const bool changes = state.range(0) != 0;
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(ship::Release::V1_0, 1));
  folder.Write("1.csv", ship::TableToCsv(ship::Release::V1_0, tools::SampleTable(1)));
  folder.Write("2.csv", ship::TableToCsv(ship::Release::V1_0, tools::SampleTable(2)));
  int turn = 0;
  for (auto _ : state) {
    const std::string csv = changes && (++turn % 2 == 1) ? "2.csv" : "1.csv";
    const tests::ProgramRun run =
        tests::RunProgram(EDITOR_PROGRAM, {"--apply", csv}, folder.path());
    if (run.exit_code != 0) state.SkipWithError(run.err.c_str());
  }
}
BENCHMARK(BM_ApplyWholeDump)->ArgName("changes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
