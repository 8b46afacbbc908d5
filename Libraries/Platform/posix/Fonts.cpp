#include "Platform/Fonts.h"

#include "Runtime/SysString.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* DejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// Face names (lower case) and their files; Tahoma and the unknown faces are drawn with DejaVu
// Sans, whose shapes and widths are close to it.
struct TFace {
  const char* Name;
  const char* File;
};
constexpr TFace Faces[] = {
    {"dejavu sans", "DejaVuSans.ttf"},
    {"dejavu sans mono", "DejaVuSansMono.ttf"},
    {"dejavu serif", "DejaVuSerif.ttf"},
    {"courier new", "DejaVuSansMono.ttf"},
    {"times new roman", "DejaVuSerif.ttf"},
};
constexpr const char* DefaultFile = "DejaVuSans.ttf";

bool IsFile(const std::string& Path) {
  std::error_code Error;
  return std::filesystem::is_regular_file(Path, Error);
}

}  // namespace

String FindFontFile(const String& FaceName) {
  if (const char* Forced = std::getenv("QUENDRICK_FONT_FILE"); Forced && *Forced)
    return IsFile(Forced) ? FromUtf8(Forced) : String();
  std::string Lower = ToUtf8(FaceName);
  for (char& c : Lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const TFace& F : Faces)
    if (Lower == F.Name && IsFile(std::string(DejaVuDir) + F.File)) return FromUtf8(std::string(DejaVuDir) + F.File);
  const std::string Default = std::string(DejaVuDir) + DefaultFile;
  return IsFile(Default) ? FromUtf8(Default) : String();
}
