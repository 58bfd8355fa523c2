#include "runtime/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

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

// Flushes a written file to its device, then closes it. Returns the failure's words, if any.
std::string CloseDescriptor(int descriptor, bool written) {
  std::string failure;
  if (written) {
    while (::fsync(descriptor) != 0) {
      if (errno == EINTR) continue;
      // EINVAL and EROFS: a file that cannot be flushed, such as a pipe; nothing is lost.
      if (errno != EINVAL && errno != EROFS) failure = AccessFailure(errno);
      break;
    }
  }
  // Linux releases the descriptor even when close reports EINTR, so it is not retried.
  if (::close(descriptor) != 0 && errno != EINTR && failure.empty()) {
    failure = AccessFailure(errno);
  }
  return failure;
}

}  // namespace

FileTable::~FileTable() {
  for (const auto& [number, file] : open_) CloseDescriptor(file.descriptor, file.written);
}

int FileTable::NextFileNumber() const {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    if (!IsOpen(number)) return number;
  }
  throw RuntimeError("Too many files");
}

void FileTable::OpenBinary(std::string_view name, int number) {
  Open(name, number, {O_RDWR | O_CREAT, O_WRONLY, O_RDONLY});
}

void FileTable::OpenForSave(std::string_view name, int number) {
  Open(name, number, {O_RDWR});
}

void FileTable::OpenReadOnly(std::string_view name, int number) {
  Open(name, number, {O_RDONLY});
}

void FileTable::Open(std::string_view name, int number, std::initializer_list<int> attempts) {
  if (number < 1 || number > kMaxFileNumber) throw RuntimeError(kBadFileNumber);
  if (IsOpen(number)) throw RuntimeError("File already open");
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw RuntimeError("Bad file name");
  }
  const std::string path(name);

  int descriptor = -1;
  int first_error = 0;
  for (const int access : attempts) {
    // O_NONBLOCK keeps a named pipe from hanging the open; it is refused below anyway.
    do {
      descriptor = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) break;
    if (first_error == 0) first_error = errno;
    if (!IsRefusal(errno)) break;
  }
  if (descriptor < 0) throw RuntimeError(OpenFailure(first_error, *attempts.begin() & O_CREAT));

  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    throw RuntimeError(kAccessError);
  }
  open_.emplace(number, OpenFile{descriptor, false});
}

FileTable::OpenFile& FileTable::Find(int number) {
  const auto found = open_.find(number);
  if (found == open_.end()) throw RuntimeError(kBadFileNumber);
  return found->second;
}

std::int64_t FileTable::Size(int number) {
  const OpenFile& file = Find(number);
  struct stat status {};
  if (::fstat(file.descriptor, &status) != 0) throw RuntimeError(AccessFailure(errno));
  return static_cast<std::int64_t>(status.st_size);
}

std::string FileTable::ReadAt(int number, std::int64_t position, std::size_t count) {
  const OpenFile& file = Find(number);
  CheckPosition(position, count);
  if (hook_) hook_({FileAccess::Kind::Read, number, position, count});

  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(file.descriptor, bytes.data() + done, count - done,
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
  OpenFile& file = Find(number);
  CheckPosition(position, bytes.size());
  if (hook_) hook_({FileAccess::Kind::Write, number, position, bytes.size()});

  file.written = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(file.descriptor, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(position - 1 + static_cast<off_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError(AccessFailure(errno));
    }
    if (put == 0) throw RuntimeError(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
}

void FileTable::Close(int number) {
  const OpenFile file = Find(number);
  open_.erase(number);
  if (const std::string failure = CloseDescriptor(file.descriptor, file.written);
      !failure.empty()) {
    throw RuntimeError(failure);
  }
}

void FileTable::CloseAllFiles() {
  std::string first_failure;
  for (const auto& [number, file] : open_) {
    const std::string failure = CloseDescriptor(file.descriptor, file.written);
    if (first_failure.empty()) first_failure = failure;
  }
  open_.clear();
  if (!first_failure.empty()) throw RuntimeError(first_failure);
}

}  // namespace rt
