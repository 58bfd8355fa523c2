/*
 * Builds an argument list and runs nothing; under root it first makes the copy that the list
 * names, so the folder must outlast the run.
 */
#include "tests/e2e/unprivileged.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace e2e {

std::vector<std::string> AsUnprivilegedUser(const std::string& program,
                                            const tests::ScratchFolder& folder) {
  if (::geteuid() != 0) return {program};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody");
  namespace fs = std::filesystem;
  const std::string copy = folder.PathOf(fs::path(program).filename().string());
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  // Mode 0755 whatever the source had, as the other user gets in through the others bits.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // setpriv takes --regid only with a choice about supplementary groups; clearing them drops
  // root's.
  return {"setpriv",
          "--reuid=" + std::to_string(nobody->pw_uid),
          "--regid=" + std::to_string(nobody->pw_gid),
          "--clear-groups",
          "--",
          copy};
}

}  // namespace e2e
