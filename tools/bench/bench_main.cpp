// tolvek-bench: the project's Google Benchmark figures. With --markdown, it prints one Markdown
// row per benchmark instead of the console report: the median of the repetitions (or the one
// run), as CPU time per iteration, with the items per second and the benchmark's own counters.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What stopped a run early, or nothing. Google Benchmark 1.8 made an error one kind of skip (the
// fields skipped and skip_message); 1.7 has error_occurred and error_message.
template <typename Run>
std::string Stopped(const Run& run) {
  if constexpr (requires { run.skip_message; }) {
    using Skipped = decltype(run.skipped);
    if (run.skipped == Skipped::SkippedWithError) return "failed: " + run.skip_message;
    if (run.skipped != Skipped::NotSkipped) return "skipped: " + run.skip_message;
    return {};
  } else {
    return run.error_occurred ? "failed: " + run.error_message : std::string();
  }
}

// Three significant digits in the unit that suits the size.
std::string Scaled(double value, const char* const (&units)[4], double step) {
  int unit = 0;
  while (unit < 3 && value >= step) {
    value /= step;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %s", value, units[unit]);
  return text;
}

std::string Duration(double value, benchmark::TimeUnit unit) {
  static const char* const kUnits[4] = {"ns", "µs", "ms", "s"};
  const double ns_per_unit = 1e9 / benchmark::GetTimeUnitMultiplier(unit);
  return Scaled(value * ns_per_unit, kUnits, 1000);
}

std::string Rate(double per_second) {
  static const char* const kUnits[4] = {"/s", "k/s", "M/s", "G/s"};
  return Scaled(per_second, kUnits, 1000);
}

class MarkdownReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override {
    std::printf("| Benchmark | CPU time | Items per second | Counters |\n");
    std::printf("|---|--:|--:|---|\n");
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (const std::string stopped = Stopped(run); !stopped.empty()) {
        std::printf("| %s | %s | | |\n", name.c_str(), stopped.c_str());
        continue;
      }
      const bool repeated = run.repetitions > 1;
      if (repeated != (run.run_type == Run::RT_Aggregate)) continue;
      if (repeated && run.aggregate_name != "median") continue;
      std::string rate;
      std::string counters;
      for (const auto& [counter, value] : run.counters) {
        if (counter == "items_per_second") {
          rate = Rate(value.value);
        } else {
          char text[32];
          std::snprintf(text, sizeof text, "%g", value.value);
          counters += (counters.empty() ? "" : ", ") + counter + " " + text;
        }
      }
      std::printf("| %s | %s | %s | %s |\n", name.c_str(),
                  Duration(run.GetAdjustedCPUTime(), run.time_unit).c_str(), rate.c_str(),
                  counters.c_str());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool markdown = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--markdown") == 0)
      markdown = true;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (markdown) {
    MarkdownReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
