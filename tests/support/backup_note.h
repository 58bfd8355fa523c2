#pragma once

#include <string_view>

namespace tests {

// What the editor says after the save that makes the backup of FLIGHT.OVL.
inline constexpr std::string_view kBackupNote =
    "A backup of the file as it was is kept in FLIGHT.OVL.orig";

}  // namespace tests
