/*
 * Turns a face name into the path of a font file, or an empty String when none exists. An
 * environment variable holding a path overrides the lookup. Otherwise the name is matched against
 * the table of files in the Windows fonts folder, with the default file as the fallback.
 */
#include "Platform/Fonts.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Face names (lower case) and their files in the Windows fonts folder.
struct TFace {
  const wchar_t* Name;
  const wchar_t* File;
};
constexpr TFace Faces[] = {
    {L"tahoma", L"tahoma.ttf"},          {L"arial", L"arial.ttf"},
    {L"courier new", L"cour.ttf"},       {L"times new roman", L"times.ttf"},
    {L"verdana", L"verdana.ttf"},        {L"dejavu sans", L"DejaVuSans.ttf"},
    {L"dejavu sans mono", L"DejaVuSansMono.ttf"},
};
constexpr const wchar_t* DefaultFile = L"tahoma.ttf";

bool IsFile(const std::wstring& Path) {
  std::error_code Error;
  return std::filesystem::is_regular_file(std::filesystem::path(Path), Error);
}

String ToString(const std::wstring& S) { return String(reinterpret_cast<const char16_t*>(S.data()), S.size()); }

std::wstring FontsFolder() {
  wchar_t Buf[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(Buf, MAX_PATH);
  // Zero means failure, and MAX_PATH or more means the buffer was too short. Both give an empty
  // folder, so the lookup returns empty.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(Buf, n) + L"\\Fonts\\";
}

}  // namespace

String FindFontFile(const String& FaceName) {
  wchar_t Forced[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"QUENDRICK_FONT_FILE", Forced, MAX_PATH);
  // A value too long for the buffer returns the size it needs, so it is ignored and the table
  // lookup runs.
  if (n > 0 && n < MAX_PATH) {
    const std::wstring Path(Forced, n);
    return IsFile(Path) ? ToString(Path) : String();
  }
  const std::wstring Folder = FontsFolder();
  if (Folder.empty()) return {};
  std::wstring Lower(reinterpret_cast<const wchar_t*>(FaceName.data()), FaceName.size());
  for (wchar_t& c : Lower)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  for (const TFace& F : Faces)
    if (Lower == F.Name && IsFile(Folder + F.File)) return ToString(Folder + F.File);
  return IsFile(Folder + DefaultFile) ? ToString(Folder + DefaultFile) : String();
}
