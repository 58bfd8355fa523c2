#include <benchmark/benchmark.h>

#include <string>

#include "runtime/base/files.h"
#include "ship/overlay_io.h"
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

// Open, check the marker, write the table, flush and close: what Save Changes does.
void BM_SaveTable(benchmark::State& state) {
  const ship::ShipTable table = tools::SampleTable(tools::kDefaultSeed);
  for (auto _ : state) {
    rt::FileTable files;
    const int number = files.NextFileNumber();
    files.OpenForSave(Sample().path(), number);
    ship::SaveTable(files, number, ship::Release::V1_0, table);
    files.CloseAllFiles();
  }
}
BENCHMARK(BM_SaveTable)->Unit(benchmark::kMicrosecond);

}  // namespace
