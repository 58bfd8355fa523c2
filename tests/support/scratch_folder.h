#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tests {

// A new, empty folder for one test, removed with everything in it when the test ends. Anyone
// may enter it, so that a child process that has given up root can reach the files in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Holds(std::string_view name) const;
  // The names of what stands in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

}  // namespace tests
