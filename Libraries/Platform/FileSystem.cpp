// The path-name functions, the same in both builds; only the separators differ (IsPathDelimiter,
// IsDriveDelimiter in posix/ and win32/).
#include "Platform/FileSystem.h"

namespace {

bool IsNameEnd(char16_t C) { return IsPathDelimiter(C) || IsDriveDelimiter(C); }

// The index of the last separator or drive delimiter, or npos.
size_t LastDelimiter(const String& Path) {
  for (size_t i = Path.size(); i-- > 0;)
    if (IsNameEnd(Path[i])) return i;
  return String::npos;
}

// The index of the extension's dot within the file name, or npos.
size_t ExtensionDot(const String& Path) {
  for (size_t i = Path.size(); i-- > 0;) {
    if (Path[i] == u'.') return i;
    if (IsNameEnd(Path[i])) break;
  }
  return String::npos;
}

}  // namespace

String ExtractFileName(const String& Path) {
  const size_t i = LastDelimiter(Path);
  return i == String::npos ? Path : Path.substr(i + 1);
}

String ExtractFilePath(const String& Path) {
  const size_t i = LastDelimiter(Path);
  return i == String::npos ? String() : Path.substr(0, i + 1);
}

String ExtractFileDir(const String& Path) {
  size_t i = LastDelimiter(Path);
  if (i == String::npos) return {};
  // Keep the separator of a root ("/", "C:\", the "\\" of a network name).
  if (i > 0 && IsPathDelimiter(Path[i]) && !IsNameEnd(Path[i - 1])) return Path.substr(0, i);
  return Path.substr(0, i + 1);
}

String ExtractFileExt(const String& Path) {
  const size_t i = ExtensionDot(Path);
  return i == String::npos ? String() : Path.substr(i);
}

String ChangeFileExt(const String& Path, const String& Ext) {
  const size_t i = ExtensionDot(Path);
  return (i == String::npos ? Path : Path.substr(0, i)) + Ext;
}

String IncludeTrailingPathDelimiter(const String& Path) {
  if (!Path.empty() && IsPathDelimiter(Path.back())) return Path;
  return Path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& Path) {
  if (!Path.empty() && IsPathDelimiter(Path.back())) return Path.substr(0, Path.size() - 1);
  return Path;
}
