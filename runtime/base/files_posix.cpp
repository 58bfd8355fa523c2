#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/base/files.h"
#include "runtime/base/files_platform.h"
#include "runtime/base/runtime_error.h"

namespace rt {

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "positions are 64-bit");

namespace files_platform {
namespace {

constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kDiskFull = "Disk full";

std::string SystemDescription(int error) {
  return std::generic_category().message(error);
}

}  // namespace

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

bool IsMissing(Error error) {
  return error == ENOENT;
}

bool AlreadyExists(Error error) {
  return error == EEXIST;
}

namespace {

int Flags(Access access) {
  switch (access) {
    case Access::ReadWrite:
      return O_RDWR;
    case Access::WriteOnly:
      return O_WRONLY;
    case Access::ReadOnly:
      break;
  }
  return O_RDONLY;
}

Error OpenDescriptor(const std::string& path, int flags, int& descriptor) {
  // O_NONBLOCK keeps a named pipe from hanging the open; it is refused after it anyway.
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor < 0 ? errno : 0;
}

}  // namespace

Error OpenExisting(const std::string& path, Access access, Handle& file) {
  int descriptor = -1;
  const Error error = OpenDescriptor(path, Flags(access), descriptor);
  file = descriptor;
  return error;
}

Error CreateNew(const std::string& path, Handle& file) {
  int descriptor = -1;
  const Error error = OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, descriptor);
  file = descriptor;
  return error;
}

bool IsLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

Error CheckPlainFile(Handle file) {
  const int descriptor = static_cast<int>(file);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

Error Size(Handle file, std::int64_t& size) {
  struct stat status {};
  if (::fstat(static_cast<int>(file), &status) != 0) return errno;
  size = static_cast<std::int64_t>(status.st_size);
  return 0;
}

Error ReadSome(Handle file, char* bytes, std::size_t count, std::int64_t offset, std::size_t& got) {
  while (true) {
    const ssize_t read = ::pread(static_cast<int>(file), bytes, count, static_cast<off_t>(offset));
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

Error WriteSome(Handle file, const char* bytes, std::size_t count, std::int64_t offset,
                std::size_t& put) {
  while (true) {
    const ssize_t written =
        ::pwrite(static_cast<int>(file), bytes, count, static_cast<off_t>(offset));
    if (written >= 0) {
      put = static_cast<std::size_t>(written);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

bool WithinFileSizeLimit(std::int64_t end) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<std::uint64_t>(end) <= static_cast<std::uint64_t>(limit.rlim_cur);
}

// Allocates the byte range on the disk, keeping the file's size, so that writes into a hole of a
// sparse file cannot find the disk full. A file system that cannot do it says nothing either way.
Error AllocateOnDisk(Handle file, std::int64_t offset, std::int64_t count) {
#if defined(__linux__)
  const int descriptor = static_cast<int>(file);
  while (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(count)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
  }
#else
  // Without fallocate (macOS), the file system's own reservation is left as it is.
  static_cast<void>(file);
  static_cast<void>(offset);
  static_cast<void>(count);
#endif
  return 0;
}

Error FlushToDevice(Handle file) {
  const int descriptor = static_cast<int>(file);
  while (::fsync(descriptor) != 0) {
    if (errno == EINTR) continue;
    // EINVAL and EROFS: a file that cannot be flushed, such as a pipe; nothing is lost.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
  return 0;
}

// Linux releases the descriptor even when close reports EINTR, so it is not retried.
Error Close(Handle file) {
  return ::close(static_cast<int>(file)) != 0 && errno != EINTR ? errno : 0;
}

namespace {

FileIdentity IdentityIn(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

Error IdentityOf(Handle file, FileIdentity& identity) {
  struct stat status {};
  if (::fstat(static_cast<int>(file), &status) != 0) return errno;
  identity = IdentityIn(status);
  return 0;
}

Error IdentityOfName(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  identity = IdentityIn(status);
  return 0;
}

// Where it can, an open file description's lock: held by the open file, not the process, so that
// two opens in one process conflict as two processes do; it also conflicts with the classic
// record locks of other programs. Either ends with the last descriptor's close.
Error TryLock(Handle file, bool exclusive, bool& taken) {
  const int descriptor = static_cast<int>(file);
  taken = false;
#if defined(F_OFD_SETLK)
  struct flock range {};
  range.l_type = exclusive ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;  // l_start and l_len 0: the whole file, however it grows
  while (::fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? 0 : errno;
  }
#else
  while (::flock(descriptor, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? 0 : errno;
  }
#endif
  taken = true;
  return 0;
}

Error FlushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const Error error = FlushToDevice(descriptor);
  Close(descriptor);
  return error;
}

Error RemoveName(const std::string& path) {
  return ::unlink(path.c_str()) != 0 ? errno : 0;
}

namespace {

Error CloseDescriptor(int descriptor) {
  return Close(descriptor);
}

// 0 when nothing stands under the name, EEXIST when a plain file does (through a link or not),
// and for anything else the error that makes it no place for a copy.
int WhatStands(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) ? EEXIST : EISDIR;
  if (errno != ENOENT) return errno;
  return ::lstat(path.c_str(), &status) == 0 ? ELOOP : 0;  // a link to nothing
}

// Gives the file at temporary the name to as well, unless to stands: then EEXIST.
int NameWithoutReplacing(const std::string& temporary, const std::string& to) {
  if (::link(temporary.c_str(), to.c_str()) == 0) return 0;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // A file system without hard links may still move a name without replacing another.
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
#elif defined(__APPLE__)
  if (::renamex_np(temporary.c_str(), to.c_str(), RENAME_EXCL) == 0) return 0;
#endif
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
#if !defined(SEEK_DATA)
  return CopyRange(from, to, 0, size) == 0 && ::ftruncate(to, size) == 0 ? 0 : errno;
#endif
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
}  // namespace files_platform

// The copy is made with this platform's calls throughout.
using namespace files_platform;

bool CopyToNewFile(std::string_view from, std::string_view to) {
  const std::string target(to);
  if (const int stands = WhatStands(target); stands == EEXIST) {
    // Another name of the file itself changes with it, and keeps nothing of what it held.
    struct stat source {};
    struct stat copy {};
    if (::stat(std::string(from).c_str(), &source) == 0 && ::stat(target.c_str(), &copy) == 0 &&
        source.st_dev == copy.st_dev && source.st_ino == copy.st_ino) {
      throw RuntimeError(kSameFileNoCopy);
    }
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
