#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tests {

namespace fs = std::filesystem;

namespace {

std::string PaddedDigits(std::uint64_t number) {
  std::string digits = std::to_string(number);
  return std::string(9 - digits.size(), '0') + digits;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // A name no folder has yet, made by this process alone: create_directory fails on one that is
  // there already. Its digits are padded so that every scratch path has one length, and a
  // message that wraps a path wraps it the same way in every run.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("cannot make a scratch folder");
    const fs::path candidate =
        fs::temp_directory_path() / ("tolvek-test-" + PaddedDigits(random() % 1000000000));
    if (fs::create_directory(candidate)) path_ = candidate.generic_string();
  }
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may leave a folder inside without write permission; give it back first.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream file(PathOf(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string ScratchFolder::Read(std::string_view name) const {
  std::ifstream file(PathOf(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

bool ScratchFolder::Holds(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(PathOf(name), ignored);
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tests
