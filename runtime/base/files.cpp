#include "runtime/base/files.h"

#include <algorithm>
#include <limits>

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

void FileTable::Open(std::string_view name, int number, std::initializer_list<Access> attempts,
                     bool create_missing) {
  if (number < 1 || number > kMaxFileNumber) throw RuntimeError(kBadFileNumber);
  if (IsOpen(number)) throw RuntimeError("File already open");
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    throw RuntimeError("Bad file name");
  }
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

std::optional<std::string> ReadStandardInput(std::size_t most) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    std::size_t got = 0;
    Raise(os::ReadStandardInput(chunk, std::min(sizeof chunk, most + 1 - bytes.size()), got));
    if (got == 0) return bytes;
    bytes.append(chunk, got);
    if (bytes.size() > most) return std::nullopt;
  }
}

}  // namespace rt
