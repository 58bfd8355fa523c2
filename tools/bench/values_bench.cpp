#include <benchmark/benchmark.h>

#include <string_view>

#include "runtime/values.h"

namespace {

// What users type into the number boxes, and some of what they should not.
constexpr std::string_view kTyped[] = {
    "150",   " 32000", "-5",    "32 000", "1.5E3", "&HFFFF", "&O17",   "255.3",
    "12abc", "",       "  \t7", "1D2",    "-.5",   "40000%", "&H7FFF", "3.14159265358979",
};

void BM_TextToNumber(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view text : kTyped) benchmark::DoNotOptimize(rt::TextToNumber(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTyped)));
}
BENCHMARK(BM_TextToNumber);

}  // namespace
