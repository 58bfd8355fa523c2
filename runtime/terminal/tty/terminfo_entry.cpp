#include "runtime/terminal/tty/terminfo_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace rt {
namespace {

constexpr std::string_view kUsualFolder = "/usr/share/terminfo";
constexpr std::array<std::string_view, 3> kSystemFolders = {"/etc/terminfo", "/lib/terminfo",
                                                            kUsualFolder};

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// What stands at `path`: nothing, a plain file, or something else.
enum class Standing { Nothing, PlainFile, Other };

Standing StandingAt(const std::string& path) {
  struct stat seen {};
  if (stat(path.c_str(), &seen) != 0) return Standing::Nothing;
  // Looked at before it is opened: opening a FIFO for reading waits for a writer.
  if (!S_ISREG(seen.st_mode)) return Standing::Other;
  // Checked again through the opened file, which cannot wait, in case it was swapped meanwhile.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Standing::Nothing;  // unreadable: terminfo passes over it too
  struct stat opened {};
  const bool plain = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  close(fd);
  return plain ? Standing::PlainFile : Standing::Other;
}

}  // namespace

std::vector<std::string> TerminfoFolders(const TerminfoVariables& variables) {
  std::vector<std::string> folders;
  if (Set(variables.terminfo)) folders.emplace_back(variables.terminfo);
  if (Set(variables.home)) folders.push_back(std::string(variables.home) + "/.terminfo");
  if (Set(variables.terminfo_dirs)) {
    const std::string_view list(variables.terminfo_dirs);
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(':', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view folder = list.substr(start, end - start);
      folders.emplace_back(folder.empty() ? kUsualFolder : folder);
      start = end + 1;
    }
  }
  for (const std::string_view folder : kSystemFolders) folders.emplace_back(folder);
  return folders;
}

bool EntryIsSafeToRead(std::string_view term, const std::vector<std::string>& folders) {
  if (term.empty() || term == "." || term == ".." || term.find('/') != std::string_view::npos)
    return false;
  const auto first = static_cast<unsigned char>(term.front());
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", first);
  for (const std::string& folder : folders) {
    for (const std::string& leaf : {std::string(1, term.front()), std::string(hex)}) {
      const Standing standing = StandingAt(folder + '/' + leaf + '/' + std::string(term));
      if (standing != Standing::Nothing) return standing == Standing::PlainFile;
    }
  }
  return true;
}

}  // namespace rt
