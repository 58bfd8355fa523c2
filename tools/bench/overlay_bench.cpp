#include <benchmark/benchmark.h>

#include <string>

#include "runtime/base/files.h"
#include "ship/format/overlay_io.h"
#include "ship/session/overlay_save.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

// A sample V1.0 file in a scratch folder, removed when the benchmarks end.
class SampleFile {
 public:
  SampleFile() {
    folder_.Write("FLIGHT.OVL", tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed));
  }
  std::string path() const { return folder_.PathOf("FLIGHT.OVL"); }

 private:
  tests::ScratchFolder folder_;
};

const SampleFile& Sample() {
  static const SampleFile sample;
  return sample;
}

// Open, detect, read the table, close: what start-up does with the file.
void BM_LoadTable(benchmark::State& state) {
  ship::ShipTable table;
  for (auto _ : state) {
    rt::FileTable files;
    const int number = files.NextFileNumber();
    files.OpenBinary(Sample().path(), number);
    const auto release = ship::DetectRelease(files, number);
    ship::LoadTable(files, number, *release, table);
    files.CloseAllFiles();
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMicrosecond);

// What Save Changes does, through the one save of the program: the checks, the writes and the
// flushes, and the backup made once. Two tables take turns, so that every save changes the file.
void BM_SaveTable(benchmark::State& state) {
  const ship::ShipTable tables[] = {tools::SampleTable(tools::kDefaultSeed + 1),
                                    tools::SampleTable(tools::kDefaultSeed)};
  rt::FileTable files;
  static std::size_t turn = 0;  // the file keeps its table from one run to the next
  for (auto _ : state) {
    const ship::ShipTable& table = tables[turn % 2];
    const ship::ShipTable& before = tables[(turn + 1) % 2];
    ++turn;
    if (!ship::SaveOverlay(files, Sample().path(), ship::Release::V1_0, table, before).saved) {
      state.SkipWithError("the file changed under the benchmark");
      break;
    }
  }
}
BENCHMARK(BM_SaveTable)->Unit(benchmark::kMicrosecond);

}  // namespace
