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
  std::uint64_t screen_checked;    // each some eight times the work of another
  std::uint64_t terminal_checked;  // on each kind of terminal
};
#ifdef __SANITIZE_ADDRESS__
constexpr Counts kSessions = {1100, 250, 150, 120, 40};
#else
constexpr Counts kSessions = {4000, 1000, 200, 500, 120};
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

// The same on the kinds of terminal whose renderer differs: repeats and erases (xterm), and
// the line-drawing set outside UTF-8, entered by ESC ( 0 (xterm) or by SO once the setup has
// made it ready (the Linux console, with erases and 8 colours; screen, with neither).
TEST_P(RandomSessionTest, TheTerminalShowsEachStepAsAWholeRepaintWouldOnEachKindOfTerminal) {
  struct Terminal {
    const char* term;
    bool utf8;
  };
  constexpr Terminal kTerminals[] = {
      {"xterm-256color", true}, {"xterm-256color", false}, {"linux", false}, {"screen", false}};
  std::uint64_t first = 4'000'001;
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(std::string(t.term) + (t.utf8 ? ", UTF-8" : ", LANG=C"));
    RunBatch({.check_screen = true, .term = t.term, .utf8 = t.utf8}, first,
             kSessions.terminal_checked, GetParam());
    first += 1'000'000;
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, RandomSessionTest, ::testing::Range(0, kBatches));

}  // namespace
}  // namespace editor::testing
