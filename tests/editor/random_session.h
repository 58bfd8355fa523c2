#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scratch_folder.h"

namespace editor::testing {

struct SessionPlan {
  std::uint64_t seed;
  bool typing = true;    // without it the session only picks, steps, tabs and saves
  int max_actions = 50;  // before the last save; 0: the session only loads and saves
  // After every step, what the terminal shows, drawn by the renderer's changes only, against a
  // whole repaint.
  bool check_screen = false;
  // The kind of terminal the screen is checked on, by TERM and locale, as the Unix driver would
  // render for it; empty: the renderer's defaults.
  std::string term;
  bool utf8 = true;
};

struct SessionOutcome {
  // Empty when the session held; else what went wrong, with the seed, the sample and every
  // step, so that the session can be run again alone.
  std::string failure;
  int saves = 0;  // saves answered Yes and checked
};

// Runs the editor on the in-memory terminal over a sample FLIGHT.OVL (written into the folder)
// of a random release with random odd values planted in it, through a random session of ship
// picks, typing, Tab moves, Weapons steps and saves answered Yes or No. After every Yes the
// whole file is compared with what an EditorModel says it must hold; a session ends with such
// a save. A session that typed nothing must leave the file byte for byte as it was. Throughout,
// the editor must know of unsaved changes exactly when the model says there are some.
SessionOutcome RunRandomSession(const SessionPlan& plan, const tests::ScratchFolder& folder);

}  // namespace editor::testing
