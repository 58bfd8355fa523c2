// journal-floor: the floor that save-bench holds a one-cell --apply to, a program that does
// nothing but the durable pattern of a journaled save, with the system's calls alone: create,
// write and flush a 2 KB journal, flush the folder, write one cell in place, flush the file,
// remove the journal, flush the folder.
//   journal-floor FILE OFFSET VALUE   writes the byte VALUE and a zero at OFFSET (from 0)

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kJournalBytes = 2048;

bool Fail(const char* what) {
  std::perror(what);
  return false;
}

bool Save(const std::string& path, off_t offset, char value) {
  const std::string journal = path + ".journal";
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0) return Fail(path.c_str());
  const int made = ::open(journal.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (made < 0) return Fail(journal.c_str());
  const std::string bytes(kJournalBytes, value);
  if (::write(made, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(made) != 0 || ::close(made) != 0) {
    return Fail("the journal");
  }
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0 || ::fsync(directory) != 0) return Fail(folder.c_str());
  const char cell[2] = {value, 0};
  if (::pwrite(file, cell, sizeof cell, offset) != sizeof cell || ::fdatasync(file) != 0) {
    return Fail("the cell");
  }
  if (::unlink(journal.c_str()) != 0 || ::fsync(directory) != 0) return Fail("the removal");
  return ::close(directory) == 0 && ::close(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: journal-floor FILE OFFSET VALUE\n", stderr);
    return 2;
  }
  return Save(argv[1], std::atoll(argv[2]), static_cast<char>(std::atoi(argv[3]))) ? 0 : 1;
}
