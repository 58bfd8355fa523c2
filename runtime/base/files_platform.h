#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
inline constexpr const char* kFileSizeLimitExceeded = "File size limit exceeded";
std::string OpenFailure(Error error, bool creating);
std::string AccessFailure(Error error);

Error Size(Handle file, std::int64_t& size);
// Up to count bytes at offset (from 0); got is 0 at or past the end of the file.
Error ReadSome(Handle file, char* bytes, std::size_t count, std::int64_t offset, std::size_t& got);
// Up to count bytes of standard input, from where it stands, as they come (no text mode); got is 0
// at its end.
Error ReadStandardInput(char* bytes, std::size_t count, std::size_t& got);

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
// What one look at a name tells of the file it leads to, to notice that it changed: which file,
// its size and when it was last written.
struct FileStamp {
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t written = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};
// One look, and no read: stat, or GetFileAttributesEx (whose identity is the creation time).
Error StampOfName(const std::string& path, FileStamp& stamp);
// Tries once, without waiting, to lock the whole open file: exclusive (the file must be open for
// writing) or shared. taken is false when another open file holds a lock that conflicts, in this
// process or another. Closing the file lets go of its lock.
Error TryLock(Handle file, bool exclusive, bool& taken);
// FlushFolderOf and RemoveName, below, serve the journal too.
// For CopyToNewFile, whose policy (runtime/base/files.cpp) is written once over these.

// 0 when nothing stands under the name; an error that AlreadyExists tells when a plain file does,
// through a link or not; for anything else (a folder, a link to nothing) the error that makes it
// no place for a copy.
Error WhatStands(const std::string& path);
// Whether two names lead to one file, through hard and symbolic links alike: its device and
// inode, or its volume and file index. False when either cannot be reached.
bool SameFile(const std::string& one, const std::string& other);
// The folder part of path, up to and with its last separator; empty for the current folder.
std::string FolderOf(const std::string& path);
// The names of what stands in the folder (empty: the current one), "." and ".." left out.
Error NamesIn(const std::string& folder, std::vector<std::string>& names);

// Makes the new plain file temporary, beside the file a copy is made to, for reading and
// writing, and holds it while it is open so that RemoveLeftover leaves it alone. AlreadyExists
// when the name stands, or is taken by another program before it could be held.
Error CreateTemporaryBeside(const std::string& temporary, Handle& file);
// The next stretch of data of the file at or after from, [start, end), below size; a file system
// that keeps no holes gives the whole rest. start is size when only a hole is left.
Error NextData(Handle file, std::int64_t from, std::int64_t size, std::int64_t& start,
               std::int64_t& end);
// Makes the file size bytes long, a hole or zero bytes at its end where it grows.
Error SetSize(Handle file, std::int64_t size);
// Gives to the permissions of from, where the system keeps them with the file.
Error CopyPermissions(Handle from, Handle to);
// Gives the open file, named temporary, the name to in its place, never replacing what stands
// under to (AlreadyExists then).
Error NameWithoutReplacing(Handle file, const std::string& temporary, const std::string& to);
// Makes a new or removed name in the folder of path last over a crash.
Error FlushFolderOf(const std::string& path);
Error RemoveName(const std::string& path);
// Removes the plain file under path, unless a copy holds it open (see CreateTemporaryBeside);
// anything else (a link, a folder) is left as it is. removed tells whether it was.
Error RemoveLeftover(const std::string& path, bool& removed);

// For telling what is wrong with a file whose open failed (app/file_problem.cpp).

// Whether the file system that holds the folder is mounted read-only; where the system tells that
// as a refusal (Windows), false.
bool IsReadOnlyFileSystem(const std::string& folder);
// Whether this process may read, or write, what stands under path, by its rights.
bool MayRead(const std::string& path);
bool MayWrite(const std::string& path);

}  // namespace rt::files_platform
