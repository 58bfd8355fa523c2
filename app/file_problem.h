#pragma once

#include <string>
#include <string_view>

namespace app {

// One plain line on what is wrong with the file at `path`, naming it as the user did, for a file
// operation that failed with the words `error`: "FLIGHT.OVL is a folder", "FLIGHT.OVL was not
// found, and the file system is read-only". Where the file itself shows nothing amiss, the
// words are the cause.
std::string FileProblem(const std::string& path, std::string_view error);

}  // namespace app
