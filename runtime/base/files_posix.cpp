#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "runtime/base/files_platform.h"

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
      return kDiskFull;
    case EFBIG:  // the process's file-size limit; the disk may have room
      return kFileSizeLimitExceeded;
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

Error ReadStandardInput(char* bytes, std::size_t count, std::size_t& got) {
  while (true) {
    const ssize_t read = ::read(STDIN_FILENO, bytes, count);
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

namespace {

// fsync, or with data_only fdatasync: the bytes and what reading them back needs (the size, the
// blocks), without waiting for a time of change alone.
Error Sync(int descriptor, bool data_only) {
  while ((data_only ? ::fdatasync(descriptor) : ::fsync(descriptor)) != 0) {
    if (errno == EINTR) continue;
    // EINVAL and EROFS: a file that cannot be flushed, such as a pipe; nothing is lost.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
  return 0;
}

}  // namespace

Error FlushToDevice(Handle file) {
  return Sync(static_cast<int>(file), true);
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

Error StampOfName(const std::string& path, FileStamp& stamp) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  stamp = {.identity = IdentityIn(status),
           .size = static_cast<std::int64_t>(status.st_size),
           .written = static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanoseconds +
                      static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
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

namespace {

// The device and inode of what the name leads to; with follow false, of the name itself.
bool IdentityOf(const std::string& path, bool follow, struct stat& status) {
  return (follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) == 0;
}

bool SameIdentity(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the name still leads to the open file.
bool StillNamed(int descriptor, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(descriptor, &open) == 0 && IdentityOf(path, false, named) &&
         SameIdentity(open, named);
}

// A copy holds its temporary by an exclusive lock on it, which a kill gives up with the process.
// 0 when taken; EWOULDBLOCK when another holds it; another error where locks are not kept.
int TryToHold(int descriptor) {
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

Error WhatStands(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) ? EEXIST : EISDIR;
  if (errno != ENOENT) return errno;
  return ::lstat(path.c_str(), &status) == 0 ? ELOOP : 0;  // a link to nothing
}

bool SameFile(const std::string& one, const std::string& other) {
  struct stat first {};
  struct stat second {};
  return IdentityOf(one, true, first) && IdentityOf(other, true, second) &&
         SameIdentity(first, second);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Error NamesIn(const std::string& folder, std::vector<std::string>& names) {
  DIR* const listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return errno;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(listing);
  return error;
}

Error CreateTemporaryBeside(const std::string& temporary, Handle& file) {
  int descriptor = -1;
  do {
    descriptor =
        ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  // Between the create and the lock another copy may take the new file for a leftover: it
  // holds it then, or has removed it.
  const int held = TryToHold(descriptor);
  if (held == EWOULDBLOCK || (held == 0 && !StillNamed(descriptor, temporary))) {
    Close(descriptor);
    return EEXIST;
  }
  file = descriptor;
  return 0;
}

Error NextData(Handle file, std::int64_t from, std::int64_t size, std::int64_t& start,
               std::int64_t& end) {
  start = from;
  end = size;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  const int descriptor = static_cast<int>(file);
  const off_t data = ::lseek(descriptor, static_cast<off_t>(from), SEEK_DATA);
  if (data < 0 && errno == ENXIO) {  // only a hole from here on
    start = size;
    return 0;
  }
  if (data < 0) return errno == EINVAL ? 0 : errno;  // a file system that cannot tell holes
  const off_t hole = ::lseek(descriptor, data, SEEK_HOLE);
  if (hole < 0) return errno;
  start = std::min<std::int64_t>(data, size);
  end = std::min<std::int64_t>(hole, size);
#else
  static_cast<void>(file);
#endif
  return 0;
}

Error SetSize(Handle file, std::int64_t size) {
  while (::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

Error CopyPermissions(Handle from, Handle to) {
  struct stat status {};
  if (::fstat(static_cast<int>(from), &status) != 0) return errno;
  return ::fchmod(static_cast<int>(to), status.st_mode & 07777) == 0 ? 0 : errno;
}

Error NameWithoutReplacing(Handle file, const std::string& temporary, const std::string& to) {
  static_cast<void>(file);  // held by its lock until closed, whatever its names
  if (::link(temporary.c_str(), to.c_str()) == 0) {
    // The temporary's name, should it stay, leads to the copy: a later copy removes it.
    ::unlink(temporary.c_str());
    return 0;
  }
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

Error FlushFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  // A name made or removed is the folder's own record: flushed whole.
  const Error error = Sync(descriptor, false);
  Close(descriptor);
  return error;
}

Error RemoveName(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

Error RemoveLeftover(const std::string& path, bool& removed) {
  removed = false;
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return errno == ELOOP || errno == ENOENT ? 0 : errno;  // a link; gone
  struct stat status {};
  Error error = ::fstat(descriptor, &status) == 0 ? 0 : errno;
  // A copy that holds it is being made; where locks are not kept, none can be told from a leftover.
  if (error == 0 && S_ISREG(status.st_mode) && TryToHold(descriptor) == 0 &&
      StillNamed(descriptor, path)) {
    error = RemoveName(path);
    removed = error == 0;
  }
  Close(descriptor);
  return error;
}

bool IsReadOnlyFileSystem(const std::string& folder) {
  struct statvfs volume {};
  return ::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

bool MayRead(const std::string& path) {
  return ::access(path.c_str(), R_OK) == 0;
}

bool MayWrite(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace files_platform
}  // namespace rt
