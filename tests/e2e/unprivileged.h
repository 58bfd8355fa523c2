#pragma once

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace e2e {

// The command line that runs `program` as the unprivileged user when the tests run as root, so
// that file permissions bind as they do for a player: a copy of the program in `folder`, which
// that user can reach wherever the build lies, run through setpriv. Otherwise the program
// itself. tests::WhyNoUnprivilegedUser tells when this cannot work.
std::vector<std::string> AsUnprivilegedUser(const std::string& program,
                                            const tests::ScratchFolder& folder);

}  // namespace e2e
