#include "app/overlay_lookup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/base/ascii_case.h"
#include "runtime/base/files_platform.h"

namespace app {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The names in the folder that are FLIGHT.OVL in any letter case. A folder that cannot be listed
// is taken to hold the name as it is written, if it holds that.
std::vector<std::string> OverlayNamesIn(const fs::path& folder) {
  std::vector<std::string> all;
  // The platform's listing takes a folder with its separator, or nothing for the current one.
  const std::string listed = folder == "." ? std::string() : (folder / "").string();
  if (rt::files_platform::NamesIn(listed, all) != 0) {
    return Exists(folder / kOverlayName) ? std::vector<std::string>{kOverlayName}
                                         : std::vector<std::string>{};
  }
  std::vector<std::string> names;
  for (const std::string& name : all) {
    if (rt::NameEquals(name, kOverlayName)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(const std::optional<std::string>& folder, const std::string& name) {
  return folder ? (fs::path(*folder) / name).string() : name;
}

}  // namespace

OverlayPlace FindOverlay(const std::optional<std::string>& given) {
  std::error_code error;
  if (given && !fs::is_directory(*given, error)) {
    if (!Exists(*given)) throw LookupError(*given + ": no such file or folder");
    return {*given, true};
  }
  const std::vector<std::string> names = OverlayNamesIn(given ? fs::path(*given) : fs::path("."));
  if (names.size() > 1) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : " and ") + name;
    throw LookupError((given ? *given : std::string("this folder")) + " holds " + list +
                      ", names that differ only by case; name the file to open");
  }
  if (names.size() == 1) return {Join(given, names.front()), true};
  if (given) throw LookupError(*given + ": no " + kOverlayName + " in this folder");
  return {kOverlayName, false};
}

}  // namespace app
