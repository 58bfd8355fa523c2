/*
 * Finds the cause of a failed file operation by looking at the path afterwards: first at the name
 * itself, then at what it leads to. The caller's own words are used only for a regular file that
 * may be read, where the path gives no better answer.
 */
#include "app/file_problem.h"

#include <filesystem>
#include <system_error>

#include "runtime/base/files_platform.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The folder of path as a message names it: without its last separator, "." for the current one.
std::string FolderOf(const std::string& path) {
  std::string folder = rt::files_platform::FolderOf(path);
  // The size check keeps a bare root: "/games/" becomes "/games", but "/" stays.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder.empty() ? "." : folder;
}

// Why a file that is not there was not made: the creating open is the one that failed.
std::string WhyNotMade(const std::string& path) {
  const std::string folder = FolderOf(path);
  std::error_code error;
  // With the error code given, a failed look does not throw; it counts as no folder. The checks
  // run from the most exact cause to the most general.
  if (!fs::is_directory(folder, error)) return "its folder " + folder + " does not exist";
  if (rt::files_platform::IsReadOnlyFileSystem(folder)) return "the file system is read-only";
  if (!rt::files_platform::MayWrite(folder)) return "its folder may not be written to";
  return "";
}

}  // namespace

std::string FileProblem(const std::string& path, std::string_view error) {
  std::error_code failure;
  // Does not follow a link, so not_found here means that the name itself is missing. A link to
  // nothing passes this test and is met in the switch below, where status has followed it.
  const fs::file_status link = fs::symlink_status(path, failure);
  if (link.type() == fs::file_type::not_found) {
    const std::string why = WhyNotMade(path);
    return path + " was not found" + (why.empty() ? "" : ", and " + why);
  }
  const fs::file_status target = fs::status(path, failure);
  switch (target.type()) {
    case fs::file_type::not_found:
      // Names the target as the link stores it, which may be a path relative to the link's folder.
      return path + " is a link to " + fs::read_symlink(path, failure).string() +
             ", which does not exist";
    case fs::file_type::directory:
      return path + " is a folder";
    case fs::file_type::fifo:
      return path + " is a named pipe, not a file";
    case fs::file_type::character:
    case fs::file_type::block:
      return path + " is a device, not a file";
    case fs::file_type::socket:
      return path + " is a socket, not a file";
    case fs::file_type::regular:
      if (!rt::files_platform::MayRead(path)) return path + " may not be read";
      return path + ": " + std::string(error);
    default:
      return path + " is not a plain file";
  }
}

}  // namespace app
