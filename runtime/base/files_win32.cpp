/*
 * Carries out the runtime's file operations on Windows through Win32 calls, with UTF-8 names
 * widened on the way in. Failures come back as system error codes, 0 meaning success, with results
 * in reference parameters; a name that cannot be widened throws RuntimeError instead. OpenFailure
 * and AccessFailure turn such codes into the text the user reads. A Handle from OpenExisting,
 * CreateNew or CreateTemporaryBeside goes to the reading, writing, locking and sizing functions
 * and is given up with Close. A copy is written under a temporary name, then moved into place by
 * NameWithoutReplacing, while RemoveLeftover deletes temporaries that nobody holds open.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/base/files_platform.h"
#include "runtime/base/runtime_error.h"

namespace rt {
namespace files_platform {
namespace {

constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kDiskFull = "Disk full";

// What the calls below give for a folder and for a link to nothing, so that they are told as
// on other systems: a place that is no file.
constexpr Error kIsFolder = ERROR_DIRECTORY;
constexpr Error kLinkToNothing = ERROR_CANT_RESOLVE_FILENAME;

// One call moves at most this much, so that its count fits a DWORD.
constexpr std::size_t kMostAtOnce = 1u << 30;

std::string SystemDescription(Error error) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here.
  // It stays null when the system has no text for the code, and 99999, say, is then told as "error
  // 99999".
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string description = text != nullptr ? text : "error " + std::to_string(error);
  // Freed only after the text is copied into the string. LocalFree accepts null, so the fallback
  // needs no branch of its own.
  LocalFree(text);
  // System messages end in a full stop and a line break: "Incorrect function.\r\n" becomes
  // "Incorrect function", which fits into a longer report.
  while (!description.empty() &&
         (description.back() == '\n' || description.back() == '\r' || description.back() == '.'))
    description.pop_back();
  return description;
}

// File names are UTF-8 inside the program.
std::wstring Wide(const std::string& path) {
  // The first call only measures, the second converts. The length is given explicitly, so no
  // terminator is counted: the six bytes of "é.txt" give 5 wide characters.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                         static_cast<int>(path.size()), nullptr, 0);
  // Zero means malformed UTF-8 or an empty path, as an empty input also measures 0. Functions here
  // that take a path can therefore throw as well as return an Error.
  if (length <= 0) throw RuntimeError("Bad file name");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                      wide.data(), length);
  return wide;
}

// Describes a link itself, not what it points to; WhatStands and IsLink depend on that. Failure is
// INVALID_FILE_ATTRIBUTES, which has all bits set, so it must be ruled out before a single bit is
// tested.
DWORD Attributes(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str());
}

HANDLE Native(Handle file) {
  return reinterpret_cast<HANDLE>(file);
}

// Splits a 64-bit offset into the two halves Win32 wants: 0x123456789 gives Offset 0x23456789 and
// OffsetHigh 1. The offset must not be negative; -1 would set both halves to all ones, which
// WriteFile takes as "append at the end".
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// Sharing is as wide as it can be, so other openings may read, write, rename or delete the file
// meanwhile; moving a temporary that is still open needs the delete share. On failure the caller's
// handle is left untouched.
Error Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags, Handle& file) {
  const HANDLE opened = CreateFileW(Wide(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return static_cast<Error>(GetLastError());
  file = reinterpret_cast<Handle>(opened);
  return 0;
}

}  // namespace

std::string OpenFailure(Error error, bool creating) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      // A creating open does not need the file to be there, so "not found" can only concern the
      // way to it.
      return creating ? "Path not found" : "File not found";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "Path not found";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Permission denied";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Too many files";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return "Bad file name";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
      return "Device I/O error";
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
      return "Device unavailable";
    case kIsFolder:
    case kLinkToNothing:
      return kAccessError;
    default:
      return SystemDescription(error);
  }
}

// Words failures on a file that is already open. The same code can read differently than in
// OpenFailure: ERROR_ACCESS_DENIED is "Permission denied" there and an access error here.
std::string AccessFailure(Error error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:  // the file is not open for this direction
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_PARAMETER:
    case ERROR_LOCK_VIOLATION:
    case kIsFolder:
      return kAccessError;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
      return "Device I/O error";
    default:
      return SystemDescription(error);
  }
}

// Narrower than the "Permission denied" group in OpenFailure: a file that is merely in use, with a
// sharing or lock violation, does not count as refused.
bool IsRefusal(Error error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

// A missing folder on the way gives ERROR_PATH_NOT_FOUND and is deliberately not matched: only the
// last part of the name may be absent.
bool IsMissing(Error error) {
  return error == ERROR_FILE_NOT_FOUND;
}

// Two codes for one fact: CREATE_NEW reports ERROR_FILE_EXISTS, while a move onto a standing name
// reports ERROR_ALREADY_EXISTS.
bool AlreadyExists(Error error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

Error OpenExisting(const std::string& path, Access access, Handle& file) {
  const DWORD rights = access == Access::ReadWrite   ? GENERIC_READ | GENERIC_WRITE
                       : access == Access::WriteOnly ? GENERIC_WRITE
                                                     : GENERIC_READ;
  const Error error = Open(path, rights, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, file);
  // A folder is refused as a file one may not open; it is no file to be opened at all.
  if (error == ERROR_ACCESS_DENIED) {
    // Asked only after a refusal, so an ordinary open costs one call. A file that is truly denied
    // keeps ERROR_ACCESS_DENIED.
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return kIsFolder;
  }
  return error;
}

Error CreateNew(const std::string& path, Handle& file) {
  // CREATE_NEW refuses every name that stands, a link to nothing among them.
  return Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, file);
}

// True for whatever carries a reparse point, which includes junctions as well as symbolic links. A
// name that cannot be looked up gives false.
bool IsLink(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

Error CheckPlainFile(Handle file) {
  // Consoles, pipes and devices such as NUL are not of the disk type and are turned away, since
  // reading and writing here go by offset.
  return GetFileType(Native(file)) == FILE_TYPE_DISK ? 0 : ERROR_INVALID_FUNCTION;
}

Error Size(Handle file, std::int64_t& size) {
  LARGE_INTEGER bytes{};
  if (!GetFileSizeEx(Native(file), &bytes)) return static_cast<Error>(GetLastError());
  size = bytes.QuadPart;
  return 0;
}

Error ReadSome(Handle file, char* bytes, std::size_t count, std::int64_t offset, std::size_t& got) {
  // The handle was opened without FILE_FLAG_OVERLAPPED, so the call still waits for its result;
  // the structure only supplies the position, independent of the file pointer.
  OVERLAPPED at = At(offset);
  DWORD read = 0;
  got = 0;
  if (!ReadFile(Native(file), bytes, static_cast<DWORD>(std::min(count, kMostAtOnce)), &read,
                &at)) {
    const DWORD error = GetLastError();
    // Reading at or past the end is success with got at 0, which is how a caller recognises the
    // end. Fewer bytes than asked for is also success: a request for 3 GiB moves at most 1 GiB per
    // call.
    return error == ERROR_HANDLE_EOF ? 0 : static_cast<Error>(error);
  }
  got = read;
  return 0;
}

Error ReadStandardInput(char* bytes, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes,
                static_cast<DWORD>(std::min(count, kMostAtOnce)), &read, nullptr)) {
    const DWORD error = GetLastError();
    // When the writing program closes its end of a pipe, the read fails with ERROR_BROKEN_PIPE;
    // for the reader that is plain end of input, told as 0 bytes.
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : static_cast<Error>(error);
  }
  got = read;
  return 0;
}

Error WriteSome(Handle file, const char* bytes, std::size_t count, std::int64_t offset,
                std::size_t& put) {
  OVERLAPPED at = At(offset);
  DWORD written = 0;
  put = 0;
  if (!WriteFile(Native(file), bytes, static_cast<DWORD>(std::min(count, kMostAtOnce)), &written,
                 &at))
    return static_cast<Error>(GetLastError());
  // May be less than count, as one call is capped at kMostAtOnce. The caller goes on with the rest
  // at offset + put.
  put = written;
  return 0;
}

// Windows has no file-size limit per process.
bool WithinFileSizeLimit(std::int64_t) {
  return true;
}

Error AllocateOnDisk(Handle file, std::int64_t offset, std::int64_t count) {
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(Native(file), FileStandardInfo, &standard, sizeof standard))
    return 0;  // a file system that cannot tell
  // Setting an allocation below the file's length would cut the file, so nothing is set when
  // enough is already reserved. For offset 4096 and count 8192 the room needed is 12288 bytes.
  if (standard.AllocationSize.QuadPart >= offset + count) return 0;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = offset + count;
  if (SetFileInformationByHandle(Native(file), FileAllocationInfo, &allocation, sizeof allocation))
    return 0;
  const DWORD error = GetLastError();
  // Only a full disk is reported. Other failures count as success, so 0 does not promise that the
  // space is reserved.
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? static_cast<Error>(error)
                                                                     : 0;
}

Error FlushToDevice(Handle file) {
  if (FlushFileBuffers(Native(file))) return 0;
  const DWORD error = GetLastError();
  // A handle without write access refuses the flush; nothing can have been written through it.
  return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE ? 0
                                                                       : static_cast<Error>(error);
}

Error Close(Handle file) {
  return CloseHandle(Native(file)) ? 0 : static_cast<Error>(GetLastError());
}

namespace {

FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& information) {
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace

Error IdentityOf(Handle file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(Native(file), &information))
    return static_cast<Error>(GetLastError());
  identity = IdentityIn(information);
  return 0;
}

Error IdentityOfName(const std::string& path, FileIdentity& identity) {
  Handle file = 0;
  // Access 0 asks for the file's details alone, so the contents need not be readable.
  // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too, and a link is followed to its target.
  if (const Error error = Open(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, file);
      error != 0)
    return error;
  const Error error = IdentityOf(file, identity);
  Close(file);
  return error;
}

Error StampOfName(const std::string& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA found{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &found))
    return static_cast<Error>(GetLastError());
  const auto whole = [](DWORD high, DWORD low) {
    return static_cast<std::uint64_t>(high) << 32 | low;
  };
  // Taken from the name without opening the file. The identity holds volume 0 and the creation
  // time in place of a file index, so it can be compared with another stamp but not with what
  // IdentityOf gives. Times count units of 100 nanoseconds.
  stamp = {.identity = {0, whole(found.ftCreationTime.dwHighDateTime,
                                 found.ftCreationTime.dwLowDateTime)},
           .size = static_cast<std::int64_t>(whole(found.nFileSizeHigh, found.nFileSizeLow)),
           .written = static_cast<std::int64_t>(
               whole(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime))};
  return 0;
}

// A lock of the whole file's range, however far it grows; held by the handle.
Error TryLock(Handle file, bool exclusive, bool& taken) {
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  // Starts at offset 0 and covers 2^64 - 1 bytes. Windows enforces such locks, so reads or writes
  // through another handle can fail with ERROR_LOCK_VIOLATION.
  taken = LockFileEx(Native(file), flags, 0, MAXDWORD, MAXDWORD, &whole) != 0;
  if (taken) return 0;
  const DWORD error = GetLastError();
  // A lock held by someone else is no error: the result is 0 with taken false, so callers must
  // look at both.
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? 0 : static_cast<Error>(error);
}

// Gives 0 when the name is free, ERROR_FILE_EXISTS for a file, and kIsFolder or kLinkToNothing for
// places that are no file. Other codes, such as that of a missing folder on the way, mean the
// question could not be answered.
Error WhatStands(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<Error>(error);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    Handle target = 0;
    // The attributes above belong to the link, so the target is opened to learn its kind. A target
    // that cannot be opened, for whatever reason, counts as a link to nothing.
    const Error error = Open(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, target);
    if (error != 0) return kLinkToNothing;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool folder = GetFileInformationByHandle(Native(target), &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    Close(target);
    return folder ? kIsFolder : ERROR_FILE_EXISTS;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kIsFolder : ERROR_FILE_EXISTS;
}

// Names are compared by volume and file index, so different spellings, hard links and links to one
// file match. If either name cannot be opened or read, the answer is false.
bool SameFile(const std::string& one, const std::string& other) {
  BY_HANDLE_FILE_INFORMATION found[2]{};
  const std::string* names[2] = {&one, &other};
  for (int i = 0; i < 2; ++i) {
    Handle file = 0;
    if (Open(*names[i], 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, file) != 0) return false;
    const bool read = GetFileInformationByHandle(Native(file), &found[i]);
    Close(file);
    if (!read) return false;
  }
  return found[0].dwVolumeSerialNumber == found[1].dwVolumeSerialNumber &&
         found[0].nFileIndexHigh == found[1].nFileIndexHigh &&
         found[0].nFileIndexLow == found[1].nFileIndexLow;
}

std::string FolderOf(const std::string& path) {
  // The separator is kept so that NamesIn can simply add "*": "C:\data\a.txt" gives "C:\data\",
  // "C:a.txt" gives "C:", and "a.txt" gives an empty string, meaning the current folder.
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

Error NamesIn(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found{};
  const HANDLE listing = FindFirstFileW(Wide(folder + "*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return static_cast<Error>(GetLastError());
  do {
    const std::wstring wide = found.cFileName;
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), name.data(), length,
                        nullptr, nullptr);
    // Subfolders are listed along with files. Names are added behind whatever the vector already
    // holds.
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(listing, &found));
  // Read before FindClose, which could overwrite it. ERROR_NO_MORE_FILES is the normal end; with
  // another code, names may hold only part of the folder.
  const DWORD error = GetLastError();
  FindClose(listing);
  return error == ERROR_NO_MORE_FILES ? 0 : static_cast<Error>(error);
}

// A copy holds its temporary by its open handle: opening it to remove it asks for the file alone,
// which the copy's handle refuses, and which a kill gives up with the process.
Error CreateTemporaryBeside(const std::string& temporary, Handle& file) {
  return CreateNew(temporary, file);
}

// NTFS keeps no holes that a plain read can see: the whole rest is data.
Error NextData(Handle, std::int64_t from, std::int64_t size, std::int64_t& start,
               std::int64_t& end) {
  start = from;
  end = size;
  return 0;
}

Error SetSize(Handle file, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  // Works both ways: a smaller size cuts the file, a larger one extends it.
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(Native(file), FileEndOfFileInfo, &end, sizeof end)
             ? 0
             : static_cast<Error>(GetLastError());
}

// Windows keeps a file's rights with its folder's, which a new file there inherits.
Error CopyPermissions(Handle, Handle) {
  return 0;
}

Error NameWithoutReplacing(Handle, const std::string& temporary, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file that stands; the copy's own
  // handle lets it be moved while it is open.
  if (MoveFileExW(Wide(temporary).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<Error>(GetLastError());
}

// The move is written through to the disk (MOVEFILE_WRITE_THROUGH): the folder has nothing left.
Error FlushFolderOf(const std::string&) {
  return 0;
}

Error RemoveName(const std::string& path) {
  // For a symbolic link this deletes the link and leaves its target alone.
  return DeleteFileW(Wide(path).c_str()) ? 0 : static_cast<Error>(GetLastError());
}

Error RemoveLeftover(const std::string& path, bool& removed) {
  removed = false;
  // Shared with no one: a copy that has it open refuses this open. A link is opened as itself.
  const HANDLE file = CreateFileW(Wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A temporary still in use, already gone or not open to deletion is no failure: the result is
    // 0 and removed stays false.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND ||
                   error == ERROR_ACCESS_DENIED  // a folder
               ? 0
               : static_cast<Error>(error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  Error error =
      GetFileInformationByHandle(file, &information) ? 0 : static_cast<Error>(GetLastError());
  // Checked on the open handle rather than the name, so what is examined is exactly what gets
  // deleted.
  const DWORD no_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (error == 0 && (information.dwFileAttributes & no_file) == 0) {
    FILE_DISPOSITION_INFO disposition{};
    // This only marks the file; it goes when the handle is closed below.
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
      removed = true;
    } else {
      error = static_cast<Error>(GetLastError());
    }
  }
  CloseHandle(file);
  return error;
}

bool IsReadOnlyFileSystem(const std::string&) {
  // Write protection shows up here only when an operation fails with ERROR_WRITE_PROTECT, which
  // IsRefusal recognises.
  return false;
}

bool MayRead(const std::string& path) {
  // Mode 4 asks for reading, and mode 2 in MayWrite for writing. On Windows the check looks at
  // existence and the read-only attribute, not at access rights, so an open may still be refused
  // after true.
  return _waccess(Wide(path).c_str(), 4) == 0;
}

bool MayWrite(const std::string& path) {
  return _waccess(Wide(path).c_str(), 2) == 0;
}

}  // namespace files_platform
}  // namespace rt
