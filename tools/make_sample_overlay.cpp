// make-sample-overlay RELEASE PATH [--seed N]: writes a synthetic FLIGHT.OVL to PATH.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/sample_overlay.h"

namespace {

constexpr const char* kUsage =
    "usage: make-sample-overlay RELEASE PATH [--seed N]\n"
    "  RELEASE  V1.0, V1.1, V1.1a, or none (a file of the same size without a version marker)\n"
    "  PATH     the file to create; an existing file is never overwritten\n"
    "  --seed N the seed of the invented values and filler (default 1)\n";

// Status 2 marks a bad command line; a file that can't be created or written gives 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  const std::string_view release_name = argv[1];
  std::optional<ship::Release> release = ship::flight_ovl::ReleaseNamed(release_name);
  // An empty release goes on just for the word none, for which SampleOverlay returns filler alone.
  if (!release && release_name != "none") return Usage();

  std::uint64_t seed = tools::kDefaultSeed;
  if (argc == 5) {
    const std::string_view option = argv[3];
    const std::string_view value = argv[4];
    // Parsing stops at the first character that is not a digit: 12x gives 12 with end at the x,
    // which the comparison with the end of the text turns down. An empty or negative value, or one
    // beyond 64 bits, sets error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (option != "--seed" || error != std::errc() || end != value.data() + value.size()) {
      return Usage();
    }
  }

  const char* path = argv[2];
  const std::string bytes = tools::SampleOverlay(release, seed);
  std::FILE* file = std::fopen(path, "wbx");  // x: fails if the file exists
  if (file == nullptr) {
    const bool exists = errno == EEXIST;
    std::fprintf(stderr, "make-sample-overlay: %s: %s\n", path,
                 exists ? "exists; not overwritten" : std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write. It also flushes what is still
  // buffered, so a full disk may show up only here.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "make-sample-overlay: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  return 0;
}
