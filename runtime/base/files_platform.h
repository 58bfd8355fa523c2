#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the file table needs of the system, one source per platform (files_posix.cpp,
// files_win32.cpp). Each call returns 0 or the system's error: errno on POSIX systems, the
// thread's last error on Windows; the predicates and the two Failure functions below read it.
namespace rt::files_platform {

// An open file: a descriptor on POSIX systems, a HANDLE on Windows.
using Handle = std::intptr_t;
using Error = int;

enum class Access : std::uint8_t { ReadWrite, WriteOnly, ReadOnly };

// Opens a file that stands; anything but a plain file opens, and is told by CheckPlainFile.
Error OpenExisting(const std::string& path, Access access, Handle& file);
// Makes a new, empty plain file for reading and writing in place of nothing: any name that
// stands is refused (AlreadyExists), a link to a missing file included, so nothing is ever made
// at the far end of a link.
Error CreateNew(const std::string& path, Handle& file);
bool IsLink(const std::string& path);
// 0 when the open file is a plain file, ready for blocking reads and writes.
Error CheckPlainFile(Handle file);

bool IsMissing(Error error);      // no file of that name (its folder may be missing too)
bool AlreadyExists(Error error);  // from CreateNew
bool IsRefusal(Error error);      // refused for lack of rights, which a narrower access may get

// The words of the file table's error report (runtime/base/files.h) for a failed open, and for
// a failed access to an open file.
std::string OpenFailure(Error error, bool creating);
std::string AccessFailure(Error error);

Error Size(Handle file, std::int64_t& size);
// Up to count bytes at offset (from 0); got is 0 at or past the end of the file.
Error ReadSome(Handle file, char* bytes, std::size_t count, std::int64_t offset, std::size_t& got);
// Up to count bytes at offset; put is 0 when nothing could be written.
Error WriteSome(Handle file, const char* bytes, std::size_t count, std::int64_t offset,
                std::size_t& put);

// Whether a file may reach this end under the process's file-size limit, where there is one.
bool WithinFileSizeLimit(std::int64_t end);
// Allocates the byte range on the disk, keeping the file's size, so that writes into it cannot
// find the disk full. A file system that cannot do it says nothing either way.
Error AllocateOnDisk(Handle file, std::int64_t offset, std::int64_t count);
// Waits until what was written is on the device; a file that cannot be flushed, or has not been
// opened for writing, has nothing to lose and gives 0.
Error FlushToDevice(Handle file);
Error Close(Handle file);

// For a save's lock, its checks and its journal.

// Which file it is: its device and inode, or its volume and file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
Error IdentityOf(Handle file, FileIdentity& identity);
// Of the file that the name leads to now, through links as an open does.
Error IdentityOfName(const std::string& path, FileIdentity& identity);
// Tries once, without waiting, to lock the whole open file: exclusive (the file must be open for
// writing) or shared. taken is false when another open file holds a lock that conflicts, in this
// process or another. Closing the file lets go of its lock.
Error TryLock(Handle file, bool exclusive, bool& taken);
// Makes a new or removed name in the folder of path last over a crash.
Error FlushFolderOf(const std::string& path);
Error RemoveName(const std::string& path);

}  // namespace rt::files_platform
