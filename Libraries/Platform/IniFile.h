// Settings files in the private-profile form: named sections ("[Name]") of "Key=Value" lines.
// The whole file is read into memory when the object is made and written back whole by
// UpdateFile, through a temporary file beside it that is renamed over it, so a failed save leaves
// the old file as it was. Section and key names compare without regard to ASCII case; blanks
// around names and values are dropped, as the platform's reader drops them. The file is UTF-8 (a
// byte-order mark is skipped); lines may end in CR LF or LF.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMemIniFile {
public:
  // Reads FileName when it exists; a missing or unreadable file gives an empty settings file.
  explicit TMemIniFile(const String& FileName);
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const String& FileName() const { return FFileName; }

  // Replaces everything held with the settings of a file's bytes / gives the file's text.
  void SetBytes(std::string_view Bytes);
  std::string GetBytes() const;

  bool SectionExists(const String& Section) const;
  bool ValueExists(const String& Section, const String& Ident) const;
  // The number of keys in the section (0 when it is missing).
  int32_t KeyCount(const String& Section) const;
  String ReadString(const String& Section, const String& Ident, const String& Default) const;
  // A value that is not a 32-bit integer gives Default.
  int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default) const;
  // Adds the section or key as needed. Line breaks in a value, which the file cannot hold, become
  // blanks.
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int32_t Value);
  void EraseSection(const String& Section);

  // Writes the file back; true when it holds what this object holds.
  bool UpdateFile() const;

private:
  struct TEntry {
    String Key, Value;
  };
  struct TSection {
    String Name;
    std::vector<TEntry> Entries;
  };
  String FFileName;
  std::vector<TSection> FSections;

  const TSection* Find(const String& Section) const;
  TSection* Find(const String& Section);
};
