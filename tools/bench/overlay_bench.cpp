#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/files.h"
#include "ship/overlay_io.h"
#include "tools/sample_overlay.h"

namespace {

// A sample V1.0 file in a scratch folder, removed when the benchmarks end.
class SampleFile {
 public:
  SampleFile() {
    std::string folder = (std::filesystem::temp_directory_path() / "tolvek-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    folder_ = folder;
    path_ = (folder_ / "FLIGHT.OVL").string();
    const std::string bytes = tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed);
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
      std::abort();
    }
  }
  ~SampleFile() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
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
