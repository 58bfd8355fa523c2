#pragma once

#include <string>

#include "pty_measure.h"
#include "tests/support/scratch_folder.h"

// What the benchmark does with the editor, and with its peer, a message box of dialog.
namespace bench {

// The editor on a generated V1.0 FLIGHT.OVL, which this writes into `folder`: from its version
// box through the actions a user repeats most, each step measured on its own.
Scenario EditorScenario(const std::string& editor, const tests::ScratchFolder& folder);

// dialog --msgbox: its first frame only.
Scenario PeerScenario();

// The floor of start-up: a program that writes one coloured frame in a single write.
Scenario FloorScenario(const std::string& floor);

}  // namespace bench
