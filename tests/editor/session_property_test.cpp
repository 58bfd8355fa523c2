#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/editor/random_session.h"

namespace editor::testing {
namespace {

// Sessions are run in batches, each a test of its own, so that a parallel test run spreads them
// over the cores. The counts keep a run of all of them under a minute of processor time; the
// sanitizers make a session some five times slower. TOLVEK_SESSIONS sets another count for
// each kind; TOLVEK_SESSION_SEED runs the session of one seed alone.
constexpr int kBatches = 8;

struct Counts {
  std::uint64_t typing;
  std::uint64_t without_typing;
  std::uint64_t load_and_save;
  std::uint64_t screen_checked;  // each some eight times the work of another
};
#ifdef __SANITIZE_ADDRESS__
constexpr Counts kSessions = {1100, 250, 150, 120};
#else
constexpr Counts kSessions = {4000, 1000, 200, 500};
#endif

std::optional<std::uint64_t> FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::strtoull(value, nullptr, 10);
}

// Runs this batch's share of `count` sessions of consecutive seeds from `first`: every
// kBatches-th seed. Stops after a few failures, which tend to share a cause.
void RunBatch(SessionPlan plan, std::uint64_t first, std::uint64_t count, int batch) {
  constexpr int kFailuresShown = 3;
  std::uint64_t from = first + static_cast<std::uint64_t>(batch);
  std::uint64_t to = first + FromEnvironment("TOLVEK_SESSIONS").value_or(count);
  if (const std::optional<std::uint64_t> only = FromEnvironment("TOLVEK_SESSION_SEED")) {
    if (*only < from || (*only - from) % kBatches != 0) GTEST_SKIP() << "another batch's seed";
    from = *only;
    to = *only + 1;
  }
  tests::ScratchFolder folder;
  int failures = 0;
  int sessions = 0;
  int saves = 0;
  for (std::uint64_t seed = from; seed < to && failures < kFailuresShown; seed += kBatches) {
    plan.seed = seed;
    const SessionOutcome outcome = RunRandomSession(plan, folder);
    ++sessions;
    saves += outcome.saves;
    if (!outcome.failure.empty()) {
      ++failures;
      ADD_FAILURE() << outcome.failure;
    }
  }
  ::testing::Test::RecordProperty("sessions", std::to_string(sessions));
  ::testing::Test::RecordProperty("saves_checked", std::to_string(saves));
}

class RandomSessionTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomSessionTest, EverySaveWritesWhatTheRulesGiveAndNothingElse) {
  RunBatch({.typing = true}, 1, kSessions.typing, GetParam());
}

TEST_P(RandomSessionTest, SessionsWithoutTypingLeaveTheFileByteForByte) {
  RunBatch({.typing = false}, 1'000'001, kSessions.without_typing, GetParam());
}

TEST_P(RandomSessionTest, LoadAndSaveWithoutEditsLeavesTheFileByteForByte) {
  RunBatch({.typing = false, .max_actions = 0}, 2'000'001, kSessions.load_and_save, GetParam());
}

// A cell whose changes the renderer fails to send stays behind on the terminal, as a menu's
// highlight on its letters would.
TEST_P(RandomSessionTest, TheTerminalShowsEachStepAsAWholeRepaintWould) {
  RunBatch({.check_screen = true}, 3'000'001, kSessions.screen_checked, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Batches, RandomSessionTest, ::testing::Range(0, kBatches));

}  // namespace
}  // namespace editor::testing
