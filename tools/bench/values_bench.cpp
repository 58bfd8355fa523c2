#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "runtime/base/values.h"

namespace {

// What users type into the number boxes, and some of what they should not.
constexpr std::string_view kTyped[] = {
    "150",   " 32000", "-5",    "32 000", "1.5E3", "&HFFFF", "&O17",   "255.3",
    "12abc", "",       "  \t7", "1D2",    "-.5",   "40000%", "&H7FFF", "3.14159265358979",
};

// What a commit rounds: in range, halves, beyond either bound, and NaN.
constexpr double kRounded[] = {
    0,     2.5,    3.5,   -2.5, 255.3,  32767.5, -32768.5,
    40000, -1e300, 1e300, -0.4, 1500.0, 7.5,     std::numeric_limits<double>::quiet_NaN()};

// The values a form shows: small, large, negative and both ends of 16 bits.
constexpr std::int32_t kShown[] = {0, 5, -5, 255, 32000, -32768, 32767, 1000000, -1};

// A name of each length from empty to longer than its field.
constexpr std::string_view kNames[] = {
    "", "A", "ZOR", "Harrow", "Tolvek Mk II", "Dread Destroyer of the Far Reach"};

template <class Items>
void CountItems(benchmark::State& state, const Items& items) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(items)));
}

void BM_TextToNumber(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view text : kTyped) benchmark::DoNotOptimize(rt::TextToNumber(text));
  }
  CountItems(state, kTyped);
}
BENCHMARK(BM_TextToNumber);

void BM_RoundToInt16(benchmark::State& state) {
  for (auto _ : state) {
    for (double value : kRounded) benchmark::DoNotOptimize(rt::RoundToInt16(value));
  }
  CountItems(state, kRounded);
}
BENCHMARK(BM_RoundToInt16);

void BM_RoundToInt32(benchmark::State& state) {
  for (auto _ : state) {
    for (double value : kRounded) benchmark::DoNotOptimize(rt::RoundToInt32(value));
  }
  CountItems(state, kRounded);
}
BENCHMARK(BM_RoundToInt32);

void BM_NumberToText(benchmark::State& state) {
  for (auto _ : state) {
    for (std::int32_t value : kShown) benchmark::DoNotOptimize(rt::NumberToText(value));
  }
  CountItems(state, kShown);
}
BENCHMARK(BM_NumberToText);

// A commit's text work on a name: cut it to its field, measure and compare it, store it and
// read it back.
void BM_FixedTextRoundTrip(benchmark::State& state) {
  rt::FixedText<16> field;
  for (auto _ : state) {
    for (const std::string_view name : kNames) {
      const std::string kept = rt::LeftText(name, rt::FixedText<16>::kWidth);
      benchmark::DoNotOptimize(rt::TextLength(kept));
      benchmark::DoNotOptimize(rt::TextEqual(kept, name));
      rt::StoreFixedText(field, kept);
      benchmark::DoNotOptimize(rt::ReadFixedText(field));
    }
  }
  CountItems(state, kNames);
}
BENCHMARK(BM_FixedTextRoundTrip);

}  // namespace
