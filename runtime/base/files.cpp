#include "runtime/base/files.h"

#include <algorithm>
#include <limits>
#include <thread>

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

void CheckPosition(std::int64_t position, std::size_t count) {
  if (position < 1) throw RuntimeError(kBadRecordNumber);
  const auto room =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - (position - 1));
  if (count > room) throw RuntimeError(kBadRecordNumber);
}

void Raise(os::Error error) {
  if (error != 0) throw RuntimeError(os::AccessFailure(error));
}

}  // namespace

FileTable::~FileTable() {
  for (const auto& [number, file] : open_) os::Close(file);
}

int FileTable::NextFileNumber() const {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    if (!IsOpen(number)) return number;
  }
  throw RuntimeError("Too many files");
}

void FileTable::OpenBinary(std::string_view name, int number) {
  Open(name, number, {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly}, true);
}

void FileTable::OpenForSave(std::string_view name, int number) {
  Open(name, number, {Access::ReadWrite});
}

void FileTable::OpenReadOnly(std::string_view name, int number) {
  Open(name, number, {Access::ReadOnly});
}

void FileTable::CheckOpening(std::string_view name, int number) const {
  if (number < 1 || number > kMaxFileNumber) throw RuntimeError(kBadFileNumber);
  if (IsOpen(number)) throw RuntimeError("File already open");
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw RuntimeError("Bad file name");
  }
}

void FileTable::OpenNew(std::string_view name, int number) {
  CheckOpening(name, number);
  os::Handle file = 0;
  const os::Error error = os::CreateNew(std::string(name), file);
  if (os::AlreadyExists(error)) throw RuntimeError("File already exists");
  if (error != 0) throw RuntimeError(os::OpenFailure(error, true));
  open_.emplace(number, file);
}

void FileTable::Open(std::string_view name, int number, std::initializer_list<Access> attempts,
                     bool create_missing) {
  CheckOpening(name, number);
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
  open_.emplace(number, file);
}

os::Handle FileTable::Find(int number) const {
  const auto found = open_.find(number);
  if (found == open_.end()) throw RuntimeError(kBadFileNumber);
  return found->second;
}

std::int64_t FileTable::Size(int number) {
  std::int64_t size = 0;
  Raise(os::Size(Find(number), size));
  return size;
}

std::string FileTable::ReadAt(int number, std::int64_t position, std::size_t count) {
  const os::Handle file = Find(number);
  CheckPosition(position, count);
  if (hook_) hook_({FileAccess::Kind::Read, number, position, count});

  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    std::size_t got = 0;
    Raise(os::ReadSome(file, bytes.data() + done, count - done,
                       position - 1 + static_cast<std::int64_t>(done), got));
    if (got == 0) break;  // the end of the file: the rest stays zero bytes
    done += got;
  }
  return bytes;
}

void FileTable::WriteAt(int number, std::int64_t position, std::string_view bytes) {
  const os::Handle file = Find(number);
  CheckPosition(position, bytes.size());
  if (hook_) hook_({FileAccess::Kind::Write, number, position, bytes.size()});

  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t put = 0;
    Raise(os::WriteSome(file, bytes.data() + done, bytes.size() - done,
                        position - 1 + static_cast<std::int64_t>(done), put));
    if (put == 0) throw RuntimeError(kDiskFull);
    done += put;
  }
}

void FileTable::Reserve(int number, std::int64_t position, std::int64_t count) {
  const os::Handle file = Find(number);
  if (count < 0) throw RuntimeError(kBadRecordNumber);
  CheckPosition(position, static_cast<std::size_t>(count));
  if (hook_) hook_({FileAccess::Kind::Reserve, number, position, static_cast<std::size_t>(count)});
  if (!os::WithinFileSizeLimit(position - 1 + count)) throw RuntimeError(kDiskFull);
  Raise(os::AllocateOnDisk(file, position - 1, count));
}

void FileTable::Flush(int number) {
  const os::Handle file = Find(number);
  if (hook_) hook_({FileAccess::Kind::Flush, number, 1, 0});
  Raise(os::FlushToDevice(file));
}

bool FileTable::Lock(int number, LockKind kind, std::chrono::milliseconds patience) {
  const os::Handle file = Find(number);
  // Short naps at first, for a save that ends at once; longer ones for one that takes its time.
  const auto give_up = std::chrono::steady_clock::now() + patience;
  auto nap = std::chrono::milliseconds(1);
  for (;;) {
    bool taken = false;
    Raise(os::TryLock(file, kind == LockKind::Exclusive, taken));
    if (taken) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(nap, give_up - now));
    nap = std::min(nap * 2, std::chrono::milliseconds(50));
  }
}

FileIdentity FileTable::Identity(int number) {
  FileIdentity identity;
  Raise(os::IdentityOf(Find(number), identity));
  return identity;
}

bool FileTable::IsNamed(int number, std::string_view name) {
  const FileIdentity open = Identity(number);
  FileIdentity named;
  if (const os::Error error = os::IdentityOfName(std::string(name), named); error != 0) {
    if (os::IsMissing(error)) return false;
    Raise(error);
  }
  return named == open;
}

void FileTable::Close(int number) {
  const os::Handle file = Find(number);
  open_.erase(number);
  Raise(os::Close(file));
}

void FileTable::CloseAllFiles() {
  os::Error first_error = 0;
  for (const auto& [number, file] : open_) {
    const os::Error error = os::Close(file);
    if (first_error == 0) first_error = error;
  }
  open_.clear();
  Raise(first_error);
}

void RemoveFile(std::string_view path) {
  const std::string name(path);
  Raise(os::RemoveName(name));
  Raise(os::FlushFolderOf(name));
}

void FlushFolderOf(std::string_view path) {
  Raise(os::FlushFolderOf(std::string(path)));
}

}  // namespace rt
