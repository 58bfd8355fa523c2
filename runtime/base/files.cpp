#include "runtime/base/files.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/base/files_platform.h"
#include "runtime/base/runtime_error.h"

namespace rt {
namespace {

namespace os = files_platform;
using os::Access;

constexpr const char* kBadFileNumber = "Bad file name or number";
constexpr const char* kBadRecordNumber = "Bad record number";
constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kDiskFull = "Disk full";

// The byte offset is position - 1, and the range must end within a signed 64-bit offset. At the
// largest position there is room for 1 byte, so a count of 1 passes and 2 throws. Comparing count
// with the room left avoids the overflow that adding it to position could cause.
void CheckPosition(std::int64_t position, std::size_t count) {
  if (position < 1) throw RuntimeError(kBadRecordNumber);
  const auto room =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - (position - 1));
  if (count > room) throw RuntimeError(kBadRecordNumber);
}

void ThrowIfFailed(os::Error error) {
  if (error != 0) throw RuntimeError(os::AccessFailure(error));
}

// A stretch of the file read at once: the table and the markers before it fit in one. It starts
// on a page's boundary, so that a read a little before the last one is served too.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
constexpr std::int64_t kBufferAlignment = 4096;

// Reads count bytes at offset into bytes, as far as the file goes; done tells how many it got.
os::Error ReadAsFarAsItGoes(os::Handle file, char* bytes, std::size_t count, std::int64_t offset,
                            std::size_t& done) {
  done = 0;
  while (done < count) {
    std::size_t got = 0;
    if (const os::Error error = os::ReadSome(file, bytes + done, count - done,
                                             offset + static_cast<std::int64_t>(done), got);
        error != 0) {
      return error;
    }
    if (got == 0) break;  // the end of the file
    done += got;
  }
  return 0;
}

}  // namespace

FileTable::~FileTable() {
  for (const auto& [number, file] : open_) os::Close(file.handle);
}

// Gives the lowest free number but does not reserve it: two calls with no open between them return
// the same one.
int FileTable::NextFileNumber() const {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    if (!IsOpen(number)) return number;
  }
  throw RuntimeError("Too many files");
}

// Falls back to less access when more is refused, so success does not promise that the file can be
// both read and written.
void FileTable::OpenBinary(std::string_view name, int number) {
  Open(name, number, {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly}, true);
}

// A single attempt: when reading and writing together is refused, the open fails here instead of
// settling for less.
void FileTable::OpenForSave(std::string_view name, int number) {
  Open(name, number, {Access::ReadWrite});
}

void FileTable::OpenReadOnly(std::string_view name, int number) {
  Open(name, number, {Access::ReadOnly});
}

void FileTable::CheckOpening(std::string_view name, int number) const {
  if (number < 1 || number > kMaxFileNumber) throw RuntimeError(kBadFileNumber);
  if (IsOpen(number)) throw RuntimeError("File already open");
  // A zero byte would end the name early wherever the system takes zero-terminated paths, and
  // another file could be opened.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw RuntimeError("Bad file name");
  }
}

void FileTable::OpenNew(std::string_view name, int number) {
  CheckOpening(name, number);
  Tell(FileAccess::Kind::Open, number);
  os::Handle file = 0;
  const os::Error error = os::CreateNew(std::string(name), file);
  if (os::AlreadyExists(error)) throw RuntimeError("File already exists");
  if (error != 0) throw RuntimeError(os::OpenFailure(error, true));
  open_.emplace(number, Opened{.handle = file});
}

void FileTable::Open(std::string_view name, int number, std::initializer_list<Access> attempts,
                     bool create_missing) {
  CheckOpening(name, number);
  Tell(FileAccess::Kind::Open, number);
  const std::string path(name);

  os::Handle file = 0;
  os::Error error = 0;
  os::Error first_error = 0;
  bool creating = false;
  for (const Access access : attempts) {
    error = os::OpenExisting(path, access, file);
    if (os::IsMissing(error) && create_missing) {
      creating = true;
      error = os::CreateNew(path, file);
      if (os::AlreadyExists(error) && os::IsLink(path)) {
        throw RuntimeError(path + " is a link to a file that does not exist");
      }
      // Made by another program since the first open: it is opened as it stands.
      if (os::AlreadyExists(error)) error = os::OpenExisting(path, access, file);
    }
    if (error == 0) break;
    if (first_error == 0) first_error = error;
    if (!os::IsRefusal(error) || creating) break;
  }
  if (error != 0) throw RuntimeError(os::OpenFailure(first_error, creating));

  if (os::CheckPlainFile(file) != 0) {
    os::Close(file);
    throw RuntimeError(kAccessError);
  }
  open_.emplace(number, Opened{.handle = file});
}

os::Handle FileTable::Find(int number) const {
  const auto found = open_.find(number);
  if (found == open_.end()) throw RuntimeError(kBadFileNumber);
  return found->second.handle;
}

FileTable::Opened& FileTable::FindOpen(int number) {
  const auto found = open_.find(number);
  if (found == open_.end()) throw RuntimeError(kBadFileNumber);
  return found->second;
}

os::Handle FileTable::Look(int number) {
  Opened& file = FindOpen(number);
  file.buffered = false;
  return file.handle;
}

std::int64_t FileTable::Size(int number) {
  const os::Handle file = Look(number);
  Tell(FileAccess::Kind::Stat, number);
  std::int64_t size = 0;
  ThrowIfFailed(os::Size(file, size));
  return size;
}

std::string FileTable::ReadAt(int number, std::int64_t position, std::size_t count) {
  Opened& file = FindOpen(number);
  CheckPosition(position, count);
  if (hook_) hook_({FileAccess::Kind::Read, number, position, count});

  const std::int64_t offset = position - 1;
  const auto read_alone = [&] {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    ThrowIfFailed(ReadAsFarAsItGoes(file.handle, bytes.data(), count, offset, done));
    return bytes;  // what lies past the end of the file stays zero bytes
  };
  if (count > kBufferBytes) return read_alone();
  const auto end = offset + static_cast<std::int64_t>(count);
  constexpr auto kStretch = static_cast<std::int64_t>(kBufferBytes);
  if (!file.buffered || offset < file.buffer_start || end > file.buffer_start + kStretch) {
    std::int64_t start = offset - offset % kBufferAlignment;
    if (end > start + kStretch) start = offset;
    file.buffered = false;
    if (!file.buffer) file.buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    // A stretch that cannot be read whole (a bad block past what was asked) fails no read of
    // the bytes asked for: they are read alone.
    if (ReadAsFarAsItGoes(file.handle, file.buffer.get(), kBufferBytes, start,
                          file.buffer_length) != 0) {
      return read_alone();
    }
    file.buffer_start = start;
    file.buffered = true;
  }
  // What lies past the buffer's bytes lies past the end of the file, and reads as zero bytes.
  const auto from = static_cast<std::size_t>(offset - file.buffer_start);
  std::string bytes(file.buffer.get() + std::min(from, file.buffer_length),
                    file.buffer.get() + std::min(from + count, file.buffer_length));
  bytes.resize(count, '\0');
  return bytes;
}

void FileTable::WriteAt(int number, std::int64_t position, std::string_view bytes) {
  Opened& file = FindOpen(number);
  CheckPosition(position, bytes.size());
  if (hook_) hook_({FileAccess::Kind::Write, number, position, bytes.size()});

  for (auto& [other_number, other] : open_) {
    if (other_number != number) other.buffered = false;
  }
  // Dropped until the write is whole: a failed one leaves the file's bytes unknown.
  const bool buffered = file.buffered;
  file.buffered = false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t put = 0;
    ThrowIfFailed(os::WriteSome(file.handle, bytes.data() + done, bytes.size() - done,
                                position - 1 + static_cast<std::int64_t>(done), put));
    if (put == 0) throw RuntimeError(kDiskFull);
    done += put;
  }
  if (!buffered) return;
  // The part of the write within the buffer's stretch goes into it; a gap between the file's old
  // end and the write holds zero bytes, in the file as in the buffer.
  const std::int64_t from = std::max(position - 1, file.buffer_start);
  const std::int64_t to = std::min(position - 1 + static_cast<std::int64_t>(bytes.size()),
                                   file.buffer_start + static_cast<std::int64_t>(kBufferBytes));
  if (from < to) {
    const auto at = static_cast<std::size_t>(from - file.buffer_start);
    const auto length = static_cast<std::size_t>(to - from);
    if (file.buffer_length < at) {
      std::fill(file.buffer.get() + file.buffer_length, file.buffer.get() + at, '\0');
    }
    bytes.copy(file.buffer.get() + at, length, static_cast<std::size_t>(from - (position - 1)));
    file.buffer_length = std::max(file.buffer_length, at + length);
  }
  file.buffered = true;
}

void FileTable::Reserve(int number, std::int64_t position, std::int64_t count) {
  const os::Handle file = Find(number);
  if (count < 0) throw RuntimeError(kBadRecordNumber);
  CheckPosition(position, static_cast<std::size_t>(count));
  if (hook_) hook_({FileAccess::Kind::Reserve, number, position, static_cast<std::size_t>(count)});
  if (!os::WithinFileSizeLimit(position - 1 + count)) {
    throw RuntimeError(os::kFileSizeLimitExceeded);
  }
  ThrowIfFailed(os::AllocateOnDisk(file, position - 1, count));
}

void FileTable::Flush(int number) {
  const os::Handle file = Find(number);
  Tell(FileAccess::Kind::Flush, number);
  ThrowIfFailed(os::FlushToDevice(file));
}

std::chrono::steady_clock::duration LockNap(int tries, std::chrono::steady_clock::duration left) {
  // Short naps at first, for a save that ends at once; longer ones for one that takes its time.
  constexpr std::chrono::milliseconds kLongest{50};
  const auto nap = tries >= 6 ? kLongest
                              : std::min<std::chrono::milliseconds>(
                                    kLongest, std::chrono::milliseconds(1 << tries));
  return std::max(std::chrono::steady_clock::duration::zero(),
                  std::min<std::chrono::steady_clock::duration>(nap, left));
}

bool FileTable::Lock(int number, LockKind kind, std::chrono::milliseconds patience) {
  const os::Handle file = Look(number);
  Tell(FileAccess::Kind::Lock, number);
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (int tries = 0;; ++tries) {
    bool taken = false;
    ThrowIfFailed(os::TryLock(file, kind == LockKind::Exclusive, taken));
    if (taken) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return false;
    std::this_thread::sleep_for(LockNap(tries, give_up - now));
  }
}

FileIdentity FileTable::Identity(int number) {
  const os::Handle file = Look(number);
  Tell(FileAccess::Kind::Stat, number);
  FileIdentity identity;
  ThrowIfFailed(os::IdentityOf(file, identity));
  return identity;
}

// Tells whether the name still leads to the open file, by comparing identities and not paths. A
// missing name gives false, as does a name that now belongs to another file; other errors throw.
bool FileTable::IsNamed(int number, std::string_view name) {
  const FileIdentity open = Identity(number);
  FileIdentity named;
  if (const os::Error error = os::IdentityOfName(std::string(name), named); error != 0) {
    if (os::IsMissing(error)) return false;
    ThrowIfFailed(error);
  }
  return named == open;
}

std::optional<FileStamp> StampOf(std::string_view path) {
  FileStamp stamp;
  if (os::StampOfName(std::string(path), stamp) != 0) return std::nullopt;
  return stamp;
}

void FileTable::Close(int number) {
  const os::Handle file = Find(number);
  // Removed from the table before closing, so a failed close frees the number and the handle is
  // not closed a second time.
  open_.erase(number);
  ThrowIfFailed(os::Close(file));
}

void FileTable::CloseAllFiles() {
  os::Error first_error = 0;
  for (const auto& [number, file] : open_) {
    const os::Error error = os::Close(file.handle);
    if (first_error == 0) first_error = error;
  }
  open_.clear();
  ThrowIfFailed(first_error);
}

namespace {

constexpr std::string_view kTemporaryHead = "tolvek-copy-";
constexpr std::string_view kTemporaryTail = ".tmp";
constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryRandom = 6;
// Tries at a free name before the creating open's own error is told.
constexpr int kTemporaryAttempts = 100;
// One read and one write of the copy at a time.
constexpr std::size_t kCopyBlock = std::size_t{1} << 16;

// Closes an open file when it goes out of scope, unless closed before.
struct OpenFile {
  os::Handle value = 0;
  bool open = false;
  OpenFile() = default;
  // Copying is barred because two owners would close the same handle twice.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (open) os::Close(value);
  }
  os::Error Close() {
    // Cleared first, so the destructor does not close the handle again even when this close fails.
    open = false;
    return os::Close(value);
  }
};

// Removes a name when it goes out of scope, unless it was given up.
struct Removal {
  std::string path;
  ~Removal() {
    if (!path.empty()) os::RemoveName(path);
  }
};

std::string TemporaryName(std::mt19937_64& random) {
  std::string name(kTemporaryHead);
  // Both bounds are inclusive, hence the size less 1.
  std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
  for (std::size_t i = 0; i < kTemporaryRandom; ++i) name += kTemporaryLetters[letter(random)];
  return name += kTemporaryTail;
}

// A new temporary beside to, under a name that no file has.
std::string CreateTemporaryBeside(const std::string& to, OpenFile& copy) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string folder = os::FolderOf(to);
  for (int attempt = 1;; ++attempt) {
    std::string temporary = folder + TemporaryName(random);
    const os::Error error = os::CreateTemporaryBeside(temporary, copy.value);
    if (error == 0) {
      copy.open = true;
      return temporary;
    }
    // Only a name already taken is worth another random one; other errors would come back with
    // each name, so they are told at once.
    if (!os::AlreadyExists(error) || attempt == kTemporaryAttempts) {
      throw RuntimeError(os::OpenFailure(error, true));
    }
  }
}

// Copies the bytes of from, its holes as holes where the file system keeps them, so that the copy
// of a sparse file stays as small; a file that shrinks meanwhile is copied as far as it goes.
os::Error CopyBytes(os::Handle from, os::Handle to, std::int64_t size, const AccessHook& hook,
                    int number) {
  std::vector<char> block(kCopyBlock);
  for (std::int64_t at = 0; at < size;) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (const os::Error error = os::NextData(from, at, size, start, end); error != 0) return error;
    for (at = start; at < end;) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, kCopyBlock));
      std::size_t got = 0;
      if (const os::Error error = os::ReadSome(from, block.data(), want, at, got); error != 0)
        return error;
      if (got == 0) return os::SetSize(to, size);
      if (hook) hook({FileAccess::Kind::Copy, number, at + 1, got});
      for (std::size_t done = 0; done < got;) {
        std::size_t put = 0;
        if (const os::Error error = os::WriteSome(to, block.data() + done, got - done,
                                                  at + static_cast<std::int64_t>(done), put);
            error != 0)
          return error;
        if (put == 0) throw RuntimeError(kDiskFull);
        done += put;
      }
      at += static_cast<std::int64_t>(got);
    }
  }
  return os::SetSize(to, size);
}

// The copy of the open file source, whose identity is that of the file, to a new file to.
bool CopyOpenToNewFile(os::Handle source, std::string_view to, const AccessHook& hook, int number) {
  const std::string target(to);
  if (const os::Error stands = os::WhatStands(target); os::AlreadyExists(stands)) {
    // Another name of the file itself changes with it, and keeps nothing of what it held.
    FileIdentity file;
    FileIdentity named;
    if (os::IdentityOf(source, file) == 0 && os::IdentityOfName(target, named) == 0 &&
        file == named) {
      throw RuntimeError(kSameFileNoCopy);
    }
    return false;
  } else if (stands != 0) {
    throw RuntimeError(os::OpenFailure(stands, true));
  }
  std::int64_t size = 0;
  ThrowIfFailed(os::Size(source, size));

  OpenFile copy;
  Removal removal{CreateTemporaryBeside(target, copy)};
  ThrowIfFailed(CopyBytes(source, copy.value, size, hook, number));
  ThrowIfFailed(os::CopyPermissions(source, copy.value));
  ThrowIfFailed(os::FlushToDevice(copy.value));

  // Named while still held, so that no other copy takes it for a leftover meanwhile.
  const os::Error named = os::NameWithoutReplacing(copy.value, removal.path, target);
  if (os::AlreadyExists(named)) return false;  // made by another program meanwhile
  ThrowIfFailed(named);
  removal.path.clear();
  if (const os::Error closed = copy.Close(); closed != 0) {
    os::RemoveName(target);
    ThrowIfFailed(closed);
  }
  ThrowIfFailed(os::FlushFolderOf(target));
  return true;
}

}  // namespace

bool CopyToNewFile(std::string_view from, std::string_view to, const AccessHook& hook) {
  const std::string source_path(from);
  const std::string target(to);
  if (const os::Error stands = os::WhatStands(target); os::AlreadyExists(stands)) {
    if (os::SameFile(source_path, target)) throw RuntimeError(kSameFileNoCopy);
    return false;
  } else if (stands != 0) {
    throw RuntimeError(os::OpenFailure(stands, true));
  }
  OpenFile source;
  if (const os::Error error = os::OpenExisting(source_path, Access::ReadOnly, source.value);
      error != 0) {
    throw RuntimeError(os::OpenFailure(error, false));
  }
  source.open = true;
  if (os::CheckPlainFile(source.value) != 0) throw RuntimeError(kAccessError);
  return CopyOpenToNewFile(source.value, target, hook, 0);
}

bool FileTable::CopyToNewFile(int number, std::string_view to) {
  return CopyOpenToNewFile(Find(number), to, hook_, number);
}

// Accepts 12 + 6 + 4 = 22 characters: the head, six letters or digits, and the tail. So
// tolvek-copy-a7Qz09.tmp passes, while the same name with an underscore among the six does not.
bool IsCopyTemporaryName(std::string_view name) {
  const std::size_t length = kTemporaryHead.size() + kTemporaryRandom + kTemporaryTail.size();
  if (name.size() != length || !name.starts_with(kTemporaryHead) ||
      !name.ends_with(kTemporaryTail)) {
    return false;
  }
  return name.substr(kTemporaryHead.size(), kTemporaryRandom)
             .find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

// Does what it can and does not throw for platform errors: an unreadable folder gives an empty
// list, and a file that cannot be removed is left out.
std::vector<std::string> RemoveLeftoverCopies(std::string_view to) {
  const std::string folder = os::FolderOf(std::string(to));
  std::vector<std::string> names;
  std::vector<std::string> removed;
  if (os::NamesIn(folder, names) != 0) return removed;
  for (const std::string& name : names) {
    bool gone = false;
    // Success alone is not enough: gone must be set too before the name is reported as removed.
    if (IsCopyTemporaryName(name) && os::RemoveLeftover(folder + name, gone) == 0 && gone) {
      removed.push_back(name);
    }
  }
  if (!removed.empty()) os::FlushFolderOf(std::string(to));
  // A folder lists its names in no fixed order; sorting makes the result the same each time.
  std::sort(removed.begin(), removed.end());
  return removed;
}

std::optional<std::string> ReadStandardInput(std::size_t most) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    std::size_t got = 0;
    ThrowIfFailed(
        os::ReadStandardInput(chunk, std::min(sizeof chunk, most + 1 - bytes.size()), got));
    if (got == 0) return bytes;
    bytes.append(chunk, got);
    if (bytes.size() > most) return std::nullopt;
  }
}

void FileTable::RemoveFile(std::string_view path) {
  const std::string name(path);
  Tell(FileAccess::Kind::Remove, 0);
  ThrowIfFailed(os::RemoveName(name));
  FlushFolderOf(name);
}

void FileTable::FlushFolderOf(std::string_view path) {
  Tell(FileAccess::Kind::FolderFlush, 0);
  ThrowIfFailed(os::FlushFolderOf(std::string(path)));
}

std::string RealNameOf(std::string_view path) {
  namespace fs = std::filesystem;
  fs::path name(path);
  // As many links as a system follows in one open before it gives up (ELOOP).
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(name, error))) break;
    const fs::path target = fs::read_symlink(name, error);
    if (error) break;
    // A relative link counts from its own folder, joined without resolving "..", as the system
    // resolves it.
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  return name.string();
}

}  // namespace rt
