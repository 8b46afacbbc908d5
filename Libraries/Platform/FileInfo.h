// What a file says about itself and what a folder holds: the three file times, the read-only and
// hidden attributes, the size, whether another program holds the file, and folder listings for
// the listing and search services.
#pragma once

#include "Runtime/DateTime.h"
#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

// ---- Times ----
// A file time: 100-nanosecond intervals since 1 January 1601, universal time.
using TFileTime = int64_t;

struct TFileTimes {
  bool HasCreation = false;
  bool HasLastAccess = false;
  bool HasLastWrite = false;
  TFileTime Creation = 0;
  TFileTime LastAccess = 0;
  TFileTime LastWrite = 0;
};

// Reads the times of a file or folder without opening it for writing. A time the filesystem does
// not record (the creation time on some Linux filesystems) keeps its Has flag false. False when
// the file cannot be reached.
bool QueryFileTimes(const String& Path, TFileTimes& Times);
// Sets the times whose Has flag is set and leaves the others as they are, all in one step. False,
// with nothing set, when one of them cannot be set: Linux has no call that sets a creation time,
// so there a creation time always gives false. Windows counts a creation time as set only when it
// reads back (within 2 seconds): some filesystems accept one without keeping it.
bool SetFileTimes(const String& Path, const TFileTimes& Times);

// Between file times and local date-and-time values, by the system's time-zone rules. False for a
// value outside what the system converts.
bool FileTimeToLocalDateTime(TFileTime Time, TDateTime& Local);
bool LocalDateTimeToFileTime(TDateTime Local, TFileTime& Time);

// ---- Attributes ----
// Read-only: on Linux, no write permission bit set. Making a file writable adds the owner's
// write bit; making it read-only removes every write bit.
bool QueryFileReadOnly(const String& Path, bool& ReadOnly);
bool SetFileReadOnly(const String& Path, bool ReadOnly);
// Hidden: on Linux, a name that begins with "." (a root has none). Linux cannot hide a file
// without renaming it, which would change its path: there SetFileHidden only reports whether the
// file already is as asked.
bool QueryFileHidden(const String& Path, bool& Hidden);
bool SetFileHidden(const String& Path, bool Hidden);

// ---- Size ----
// The size in bytes, read from a handle opened for reading and closed again; with DenyWrite the
// handle denies others writing while it is open (Windows). False when the file cannot be opened.
bool QueryFileSize(const String& Path, bool DenyWrite, uint64_t& Size);

// ---- In use ----
// True when another program holds the file open or runs it. The test never creates, truncates or
// alters the file. Windows: the file cannot be opened for reading and writing with all sharing
// denied because of a sharing or lock violation. Linux: a write lease cannot be taken (the kernel
// grants one only when nobody else has the file open or runs it); where no lease can be taken at
// all (a file of another user, a filesystem without leases), a process of this user has the
// file open or runs it.
bool FileInUse(const String& Path);

// ---- Listings ----
// Entries are classified without following links: a symbolic link (a junction or other
// reparse point on Windows) says what it points to, and is never a directory itself.
enum class TDirEntryKind : uint8_t { File, Directory, LinkToFile, LinkToDirectory, Other };

struct TDirEntry {
  String Name;
  TDirEntryKind Kind = TDirEntryKind::Other;
};

// The entries of a folder (without "." and ".."), in the system's order. False when the folder
// cannot be read.
bool ListDirectory(const String& Dir, std::vector<TDirEntry>& Entries);
// Whether a tree walk may enter Dir, and an identity that tells one folder from another (two
// names of one folder give the same). Linux: folders of pseudo filesystems (/proc, /sys, ...)
// are not entered. Windows gives the identity 0, 0 (its walk never enters a reparse point, so a
// tree cannot loop there).
bool QueryWalkableDirectory(const String& Dir, uint64_t& Volume, uint64_t& Index);
// The folder a drive root "X:\" stands for: the root itself on Windows, the mount point of the
// drive on Linux (see the drive letters); empty when there is no such drive.
String DriveRootFolder(char16_t Letter);
