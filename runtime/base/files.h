#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/files_platform.h"

// Byte-positioned access to files, by file number. Every failure is raised as rt::RuntimeError
// carrying the words of the error report:
//   "Bad file name or number"  a file number out of 1..kMaxFileNumber, or not open
//   "File already open"        opening under a number that is in use
//   "Bad record number"        a position of 0 or less, or one beyond the 64-bit range
//   "Path/File access error"   a refused read or write (a read-only file, for instance), or a
//                              name that is a directory or another thing than a plain file
//   "Disk full"                a write that wrote fewer bytes than asked
//   "File size limit exceeded" a write past the process's file-size limit (ulimit -f)
//   "Device I/O error"         the device failed
// and, for a failed open, the words that fit its cause: "File not found", "Path not found",
// "Permission denied", "Too many files", "Bad file name", "Disk full", "Device unavailable"; a
// cause without classic words gives the system's own description.
namespace rt {

// Which file an open file or a name is, to tell one file from another that took its name.
using FileIdentity = files_platform::FileIdentity;

// What one look at a name tells of its file, to notice a change without reading it.
using FileStamp = files_platform::FileStamp;
// The stamp of the file the name leads to; nothing when none can be told (no file stands there).
std::optional<FileStamp> StampOf(std::string_view path);

enum class LockKind : std::uint8_t { Shared, Exclusive };

// One call as the file table is about to make it: a read, a write, a reservation of room; or,
// with position 1 and count 0, an open (under the number to be used), a look at the open file
// (its size or identity, or whether a name still leads to it), a lock, a flush to the device;
// a removal or a folder's flush (number 0); or a block of a copy that CopyToNewFile is about to
// write (number 0, or that of the file copied).
struct FileAccess {
  enum class Kind : std::uint8_t {
    Read,
    Write,
    Reserve,
    Flush,
    Copy,
    Open,
    Stat,
    Lock,
    Remove,
    FolderFlush
  };
  Kind kind;
  int number;
  std::int64_t position;  // from 1
  std::size_t count;
};
using AccessHook = std::function<void(const FileAccess&)>;

// The open files, by number. Writes go to the system at once, one call for each WriteAt, so a
// failed write is raised by the WriteAt that made it. What is written reaches the device at
// Flush; closing does not flush.
//
// Reads come from a read buffer: a run of small reads near one another (the load's 680 fields)
// costs the system a read or two. The buffer holds what one look at the file saw: it is kept
// true by the writes made through this table, and dropped at every new look (Size, Identity,
// IsNamed, Lock) and at any write through another number, which may be the same file under
// another name. So the reads between two looks see the file as it stood at the first of them,
// and a read after a lock sees what the file holds under it.
class FileTable {
 public:
  static constexpr int kMaxFileNumber = 255;

  FileTable() = default;
  ~FileTable();  // closes what is still open, without raising
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The lowest file number not in use, from 1; "Too many files" when none is free.
  int NextFileNumber() const;

  // For reading and writing; a missing file is created empty. If that is refused, the file is
  // opened write-only, and if that is refused too, read-only. A file is only ever created new,
  // as a plain file in place of nothing: never through a link, so a link to a missing file is
  // an error that names the link.
  void OpenBinary(std::string_view name, int number);
  // For reading and writing only: a missing file is not created, a refusal is not worked around.
  void OpenForSave(std::string_view name, int number);
  // For reading only; the file is never created or written.
  void OpenReadOnly(std::string_view name, int number);
  // A new, empty plain file for reading and writing, in place of nothing: any name that stands
  // is refused ("File already exists"), a link included, so nothing is made at the far end of
  // a link nor opened that another has put there.
  void OpenNew(std::string_view name, int number);

  bool IsOpen(int number) const { return open_.contains(number); }

  // The number of bytes the open file holds now.
  std::int64_t Size(int number);

  // count bytes from position (counted from 1). What lies beyond the end of the file reads as
  // zero bytes, without an error.
  std::string ReadAt(int number, std::int64_t position, std::size_t count);
  // The bytes at position (counted from 1); a file shorter than that grows, with zero bytes in
  // any gap.
  void WriteAt(int number, std::int64_t position, std::string_view bytes);

  // Makes sure that writes to the count bytes from position can be made: they end within this
  // process's file-size limit ("File size limit exceeded" when not), and, where the file system
  // can tell, the disk holds room for them ("Disk full" when not); the file's size stays.
  void Reserve(int number, std::int64_t position, std::int64_t count);
  // Waits until everything written to the file is on its device.
  void Flush(int number);

  // Locks the whole open file against our other writers: Exclusive (the file open for writing)
  // or Shared. Waits up to `patience` while another open file holds a lock that conflicts, and
  // returns false if it still does. Programs that take no lock are not held back. Closing the
  // file lets go of its lock.
  bool Lock(int number, LockKind kind, std::chrono::milliseconds patience);

  FileIdentity Identity(int number);
  // Whether name leads now to the file open under number: false once another file took the
  // name (by a rename over it, say) or none stands under it.
  bool IsNamed(int number, std::string_view name);

  void Close(int number);
  // Closes every open file, all of them even if one fails; then raises the first failure.
  void CloseAllFiles();

  // CopyToNewFile (below) of the file open under number, read through its handle, so that the
  // copy is of the very file that is open (and locked), whatever its name leads to now.
  bool CopyToNewFile(int number, std::string_view to);
  // Removes the name (a link itself, never what it leads to), and makes that last over a crash.
  void RemoveFile(std::string_view path);
  // Makes a name made in the folder of path last over a crash.
  void FlushFolderOf(std::string_view path);

  // Called with every access after its number and position have been checked and before it is
  // made. A hook that throws stops the access; tests use that to fail a chosen write, or record
  // the order of access.
  void SetAccessHook(AccessHook hook) { hook_ = std::move(hook); }
  const AccessHook& access_hook() const { return hook_; }

 private:
  // Raises what makes the name or the number no place for an open.
  void CheckOpening(std::string_view name, int number) const;
  void Open(std::string_view name, int number,
            std::initializer_list<files_platform::Access> attempts, bool create_missing = false);
  // An open file: the system's handle, and the bytes of its last read of a stretch of the file.
  struct Opened {
    files_platform::Handle handle = 0;
    std::unique_ptr<char[]> buffer;  // a stretch's room, made at the first read
    std::int64_t buffer_start = 0;   // from 0
    std::size_t buffer_length = 0;   // less than a stretch only where the file ended
    bool buffered = false;
  };
  files_platform::Handle Find(int number) const;
  Opened& FindOpen(int number);
  // The handle, with what was buffered of the file dropped: for a new look at it.
  files_platform::Handle Look(int number);
  void Tell(FileAccess::Kind kind, int number) const {
    if (hook_) hook_({kind, number, 1, 0});
  }

  std::map<int, Opened> open_;
  AccessHook hook_;
};

// The nap after the tries-th try (from 0) at a lock that another holds, with `left` of the
// patience: 1 ms, doubling up to 50 ms, never past what is left, so that a wait ends at most
// one try after its patience.
std::chrono::steady_clock::duration LockNap(int tries, std::chrono::steady_clock::duration left);

// Copies the file whole to a new file named to, flushed to its device, unless a file of that
// name already stands: then nothing is done, and false returned (raised as kSameFileNoCopy when
// that name is the file itself, by a hard or symbolic link). Anything else under the name (a
// folder, a link to nothing) is left as it is, and raised as an error. The copy first takes a
// temporary name beside to and takes the name to only when complete, so no half copy ever stands
// under it, and an existing file is never replaced. A failure is raised with the words of its
// cause, and leaves no new file behind. The hook, if any, is called before each block is written.
bool CopyToNewFile(std::string_view from, std::string_view to, const AccessHook& hook = {});
inline constexpr const char* kSameFileNoCopy = "it is another name of the file itself";

// Standard input read to its end, byte for byte; nullopt, having read one byte past `most`, when
// it holds more. A failed read is raised with the words of its cause.
std::optional<std::string> ReadStandardInput(std::size_t most);

// The name the file of path stands under, once every symbolic link of the name itself is
// followed: each name that leads to one file through links gives one answer, so that what is
// kept beside the file is found whichever name it is reached by. A path that is no link, or
// that leads nowhere, is given back as it is.
std::string RealNameOf(std::string_view path);
// The temporary of a copy is named "tolvek-copy-" and six letters or digits, then ".tmp": 22
// bytes whatever the copy's own name, so that it fits wherever that does, one of the longest
// length included; and a name that only a copy of ours makes.
bool IsCopyTemporaryName(std::string_view name);
// Removes from the folder of to the temporaries of copies that were cut short (by a kill, or a
// power cut), and gives their names. A copy that is being made holds its temporary, which stays;
// so does anything else that is no plain file of that name, a link among them. It never stops a
// backup: a folder that cannot be read, or a file that cannot be removed, is left as it is, and
// the copy that follows tells what stops it, if anything does.
std::vector<std::string> RemoveLeftoverCopies(std::string_view to);

}  // namespace rt
