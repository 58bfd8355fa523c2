#include "runtime/base/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

#include "runtime/base/runtime_error.h"

namespace rt {

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "positions are 64-bit");

namespace {

constexpr const char* kBadFileNumber = "Bad file name or number";
constexpr const char* kBadRecordNumber = "Bad record number";
constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kDiskFull = "Disk full";

std::string SystemDescription(int error) {
  return std::generic_category().message(error);
}

std::string OpenFailure(int error, bool creating) {
  switch (error) {
    case ENOENT:
      // With O_CREAT a missing file is made, so only a missing folder can be the cause.
      return creating ? "Path not found" : "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case ENAMETOOLONG:
      return "Bad file name";
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return "Device I/O error";
    case ENXIO:
    case ENODEV:
      return "Device unavailable";
    case EISDIR:
    case ETXTBSY:
    case ELOOP:
      return kAccessError;
    default:
      return SystemDescription(error);
  }
}

std::string AccessFailure(int error) {
  switch (error) {
    case EBADF:  // the file is not open for this direction: read-only or write-only
    case EACCES:
    case EPERM:
    case EISDIR:
    case EINVAL:
      return kAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return "Device I/O error";
    default:
      return SystemDescription(error);
  }
}

// An open refused for lack of rights, which a narrower access may still be granted.
bool IsRefusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

void CheckPosition(std::int64_t position, std::size_t count) {
  if (position < 1) throw RuntimeError(kBadRecordNumber);
  const auto room =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - (position - 1));
  if (count > room) throw RuntimeError(kBadRecordNumber);
}

// The system calls below are this platform's; each returns 0 or the error's number.

int OpenDescriptor(const std::string& path, int access, int& descriptor) {
  // O_NONBLOCK keeps a named pipe from hanging the open; it is refused after it anyway.
  do {
    descriptor = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor < 0 ? errno : 0;
}

// A new plain file in place of nothing: O_EXCL refuses any name that stands, a link to a missing
// file included, so nothing is ever created at the far end of a link.
int CreateNewFile(const std::string& path, int& descriptor) {
  return OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, descriptor);
}

bool IsLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// 0 when nothing stands under the name, EEXIST when a plain file does (through a link or not),
// and for anything else the error that makes it no place for a copy.
int WhatStands(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) ? EEXIST : EISDIR;
  if (errno != ENOENT) return errno;
  return ::lstat(path.c_str(), &status) == 0 ? ELOOP : 0;  // a link to nothing
}

bool WithinFileSizeLimit(std::int64_t end) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<std::uint64_t>(end) <= static_cast<std::uint64_t>(limit.rlim_cur);
}

// Allocates the byte range on the disk, keeping the file's size, so that writes into a hole of a
// sparse file cannot find the disk full. A file system that cannot do it says nothing either way.
int AllocateOnDisk(int descriptor, std::int64_t offset, std::int64_t count) {
  while (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(count)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
  }
  return 0;
}

int FlushToDevice(int descriptor) {
  while (::fsync(descriptor) != 0) {
    if (errno == EINTR) continue;
    // EINVAL and EROFS: a file that cannot be flushed, such as a pipe; nothing is lost.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
  return 0;
}

// Linux releases the descriptor even when close reports EINTR, so it is not retried.
int CloseDescriptor(int descriptor) {
  return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
}

// Makes a new name in the folder last over a crash.
int FlushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const int error = FlushToDevice(descriptor);
  CloseDescriptor(descriptor);
  return error;
}

// Gives the file at temporary the name to as well, unless to stands: then EEXIST.
int NameWithoutReplacing(const std::string& temporary, const std::string& to) {
  if (::link(temporary.c_str(), to.c_str()) == 0) return 0;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // A file system without hard links may still move a name without replacing another.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno;
}

int CopyRange(int from, int to, off_t start, off_t end) {
  std::vector<char> buffer(1 << 16);
  while (start < end) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(end - start, buffer.size()));
    const ssize_t got = ::pread(from, buffer.data(), want, start);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;  // the file shrank meanwhile
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buffer.data() + done, static_cast<std::size_t>(got - done), start + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return ENOSPC;
      done += put;
    }
    start += got;
  }
  return 0;
}

// Copies the file's bytes, its holes as holes, so that the copy of a sparse file stays as small.
int CopyBytes(int from, int to, off_t size) {
  for (off_t at = 0; at < size;) {
    const off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole from here on
    if (data < 0 && errno == EINVAL) return CopyRange(from, to, at, size);  // holes unknown
    if (data < 0) return errno;
    const off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0) return errno;
    if (const int error = CopyRange(from, to, data, std::min(hole, size)); error != 0) return error;
    at = hole;
  }
  return ::ftruncate(to, size) == 0 ? 0 : errno;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int value = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (value >= 0) CloseDescriptor(value);
  }
  int Release() { return std::exchange(value, -1); }
};

// Removes a file when it goes out of scope, unless kept.
struct Removal {
  std::string path;
  ~Removal() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

FileTable::~FileTable() {
  for (const auto& [number, descriptor] : open_) CloseDescriptor(descriptor);
}

int FileTable::NextFileNumber() const {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    if (!IsOpen(number)) return number;
  }
  throw RuntimeError("Too many files");
}

void FileTable::OpenBinary(std::string_view name, int number) {
  Open(name, number, {O_RDWR, O_WRONLY, O_RDONLY}, true);
}

void FileTable::OpenForSave(std::string_view name, int number) {
  Open(name, number, {O_RDWR});
}

void FileTable::OpenReadOnly(std::string_view name, int number) {
  Open(name, number, {O_RDONLY});
}

void FileTable::Open(std::string_view name, int number, std::initializer_list<int> attempts,
                     bool create_missing) {
  if (number < 1 || number > kMaxFileNumber) throw RuntimeError(kBadFileNumber);
  if (IsOpen(number)) throw RuntimeError("File already open");
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw RuntimeError("Bad file name");
  }
  const std::string path(name);

  int descriptor = -1;
  int first_error = 0;
  bool creating = false;
  for (const int access : attempts) {
    int error = OpenDescriptor(path, access, descriptor);
    if (error == ENOENT && create_missing) {
      creating = true;
      error = CreateNewFile(path, descriptor);
      if (error == EEXIST && IsLink(path)) {
        throw RuntimeError(path + " is a link to a file that does not exist");
      }
      // Made by another program since the first open: it is opened as it stands.
      if (error == EEXIST) error = OpenDescriptor(path, access, descriptor);
    }
    if (error == 0) break;
    if (first_error == 0) first_error = error;
    if (!IsRefusal(error) || creating) break;
  }
  if (descriptor < 0) throw RuntimeError(OpenFailure(first_error, creating));

  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    throw RuntimeError(kAccessError);
  }
  open_.emplace(number, descriptor);
}

int FileTable::Find(int number) const {
  const auto found = open_.find(number);
  if (found == open_.end()) throw RuntimeError(kBadFileNumber);
  return found->second;
}

std::int64_t FileTable::Size(int number) {
  const int descriptor = Find(number);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) throw RuntimeError(AccessFailure(errno));
  return static_cast<std::int64_t>(status.st_size);
}

std::string FileTable::ReadAt(int number, std::int64_t position, std::size_t count) {
  const int descriptor = Find(number);
  CheckPosition(position, count);
  if (hook_) hook_({FileAccess::Kind::Read, number, position, count});

  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(descriptor, bytes.data() + done, count - done,
                                static_cast<off_t>(position - 1 + static_cast<off_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(AccessFailure(errno));
    }
    if (got == 0) break;  // the end of the file: the rest stays zero bytes
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

void FileTable::WriteAt(int number, std::int64_t position, std::string_view bytes) {
  const int descriptor = Find(number);
  CheckPosition(position, bytes.size());
  if (hook_) hook_({FileAccess::Kind::Write, number, position, bytes.size()});

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(descriptor, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(position - 1 + static_cast<off_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(AccessFailure(errno));
    }
    if (put == 0) throw RuntimeError(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
}

void FileTable::Reserve(int number, std::int64_t position, std::int64_t count) {
  const int descriptor = Find(number);
  if (count < 0) throw RuntimeError(kBadRecordNumber);
  CheckPosition(position, static_cast<std::size_t>(count));
  if (hook_) hook_({FileAccess::Kind::Reserve, number, position, static_cast<std::size_t>(count)});
  if (!WithinFileSizeLimit(position - 1 + count)) throw RuntimeError(kDiskFull);
  if (const int error = AllocateOnDisk(descriptor, position - 1, count); error != 0) {
    throw RuntimeError(AccessFailure(error));
  }
}

void FileTable::Flush(int number) {
  const int descriptor = Find(number);
  if (hook_) hook_({FileAccess::Kind::Flush, number, 1, 0});
  if (const int error = FlushToDevice(descriptor); error != 0) {
    throw RuntimeError(AccessFailure(error));
  }
}

void FileTable::Close(int number) {
  const int descriptor = Find(number);
  open_.erase(number);
  if (const int error = CloseDescriptor(descriptor); error != 0) {
    throw RuntimeError(AccessFailure(error));
  }
}

void FileTable::CloseAllFiles() {
  int first_error = 0;
  for (const auto& [number, descriptor] : open_) {
    const int error = CloseDescriptor(descriptor);
    if (first_error == 0) first_error = error;
  }
  open_.clear();
  if (first_error != 0) throw RuntimeError(AccessFailure(first_error));
}

bool CopyToNewFile(std::string_view from, std::string_view to) {
  const std::string target(to);
  if (const int stands = WhatStands(target); stands == EEXIST) {
    return false;
  } else if (stands != 0) {
    throw RuntimeError(OpenFailure(stands, true));
  }

  Descriptor source;
  if (const int error = OpenDescriptor(std::string(from), O_RDONLY, source.value); error != 0) {
    throw RuntimeError(OpenFailure(error, false));
  }
  struct stat status {};
  if (::fstat(source.value, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(source.value, F_SETFL, ::fcntl(source.value, F_GETFL) & ~O_NONBLOCK) != 0) {
    throw RuntimeError(kAccessError);
  }

  std::string temporary = target + ".XXXXXX";
  Descriptor copy;
  copy.value = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (copy.value < 0) throw RuntimeError(OpenFailure(errno, true));
  Removal removal{temporary};
  int error = CopyBytes(source.value, copy.value, status.st_size);
  if (error == 0 && ::fchmod(copy.value, status.st_mode & 07777) != 0) error = errno;
  if (error == 0) error = FlushToDevice(copy.value);
  if (error == 0) error = CloseDescriptor(copy.Release());
  if (error != 0) throw RuntimeError(AccessFailure(error));

  error = NameWithoutReplacing(temporary, target);
  if (error == EEXIST) return false;  // made by another program meanwhile
  if (error != 0) throw RuntimeError(AccessFailure(error));
  if (const int folder_error = FlushFolderOf(target); folder_error != 0) {
    throw RuntimeError(AccessFailure(folder_error));
  }
  return true;
}

}  // namespace rt
