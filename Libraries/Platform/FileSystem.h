// Files and folders: path names, existence, folder creation, the standard folders of the user,
// short path names and the version numbers a program file carries.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>

// True when a file can be written in Dir. The probe creates the file ProbeName there, only as a
// new file, and removes it again. An existing file of that name is never opened, truncated or
// altered: the probe then creates a name beside it ("ProbeName.<process>-<n>"). Nothing is left
// behind.
bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName);
// The root of the system's drive: "C:\" on Windows, "/" on Linux.
extern const char16_t* const SystemRootFolder;

// ---- Path names ----
// The separator this system writes between the names of a path: "\" on Windows, "/" on Linux.
// Windows also takes "/" as a separator and ":" as the end of a drive ("C:").
extern const char16_t PathDelim;
bool IsPathDelimiter(char16_t C);
bool IsDriveDelimiter(char16_t C);

// The part after the last separator ("C:\a\b.txt" gives "b.txt").
String ExtractFileName(const String& Path);
// The part up to and including the last separator ("C:\a\").
String ExtractFilePath(const String& Path);
// The folder without its trailing separator, except where that separator is the root itself:
// "C:\a\b" gives "C:\a", "C:\a" gives "C:\", "/a" gives "/", a bare name gives "".
String ExtractFileDir(const String& Path);
// The extension of the file name with its dot (".txt"), or empty.
String ExtractFileExt(const String& Path);
// Path with its extension replaced by Ext (which carries its dot; empty removes it).
String ChangeFileExt(const String& Path, const String& Ext);
String IncludeTrailingPathDelimiter(const String& Path);
String ExcludeTrailingPathDelimiter(const String& Path);  // removes one trailing separator

// The full path of Path: relative to the current folder when it is not absolute, "." and ".."
// resolved by name (links are not followed). Empty for an empty Path.
String ExpandFileName(const String& Path);

// ---- Existence and creation ----
bool FileExists(const String& Path);       // a file, not a folder
bool DirectoryExists(const String& Path);  // a folder
// Creates one folder whose parent exists; false when it cannot (or already exists).
bool CreateDir(const String& Path);

// ---- Standard folders ----
// The folder for temporary files, with its trailing separator (Linux: $TMPDIR, else "/tmp/").
bool QueryTempDirectory(String& Dir);
// The user's folder of application data, without a trailing separator (Windows: the roaming
// application-data folder; Linux: $XDG_DATA_HOME, else ~/.local/share).
bool QueryUserAppDataDirectory(String& Dir);
// The user's home folder, without a trailing separator (Windows: %USERPROFILE%, else the shell's
// profile folder; Linux: $HOME, else the account's home).
bool QueryUserHomeDirectory(String& Dir);

// ---- Names and versions that only Windows files have ----
// The short (8.3) form of an existing path. Linux has no short names: always false.
bool QueryShortPathName(const String& Path, String& ShortPath);
// The file version of the fixed version information in a program file's version resource: its
// most and least significant 32 bits. False when the file carries none; always on Linux, whose
// ELF programs have no version resource.
bool QueryFileVersion(const String& Path, uint32_t& VersionMS, uint32_t& VersionLS);
