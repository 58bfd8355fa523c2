#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The variables that tell terminfo where to look; null where unset.
struct TerminfoVariables {
  const char* terminfo = nullptr;
  const char* home = nullptr;
  const char* terminfo_dirs = nullptr;
};

// The folders terminfo searches for an entry, in its order: $TERMINFO, ~/.terminfo, those of
// $TERMINFO_DIRS (an empty one standing for /usr/share/terminfo), then /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo.
std::vector<std::string> TerminfoFolders(const TerminfoVariables& variables);

// Whether the first file that stands in `folders` under the name `term` (as x/xterm, or
// 78/xterm) is a plain file, which terminfo may read without blocking. A FIFO, a device or a
// folder under that name, no such file, or a name that cannot be an entry's, is not.
bool EntryIsPlainFile(std::string_view term, const std::vector<std::string>& folders);

}  // namespace rt
