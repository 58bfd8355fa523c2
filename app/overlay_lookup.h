#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// Where the game's FLIGHT.OVL is, from the path the user gave or the current folder.
namespace app {

inline constexpr const char* kOverlayName = "FLIGHT.OVL";

struct OverlayPlace {
  std::string path;  // as the user gave it, or with the name found in the folder joined to it
  bool exists;       // false only without a path given, when the current folder holds none
};

// A path that names nothing, a folder without the file, or two names that differ by case only.
class LookupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder (the current one without `given`) is searched for FLIGHT.OVL whatever the case of its
// name; any other path is taken as the file itself. Nothing is opened or created.
OverlayPlace FindOverlay(const std::optional<std::string>& given);

}  // namespace app
