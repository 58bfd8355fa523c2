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

// Whether terminfo may be left to look for the entry of `term`: not where the first thing that
// stands in `folders` under that name (as x/xterm, or 78/xterm) is no plain file (a FIFO, a
// device, a folder), whose reading could wait for ever, nor for a name that cannot be an entry's.
// Where nothing stands under the name, terminfo may know folders of its own beyond these.
bool EntryIsSafeToRead(std::string_view term, const std::vector<std::string>& folders);

}  // namespace rt
