// Temporary folders and files for the file-service tests: everything a test creates lies in its
// own folder below the system's temporary folder, removed with all it holds.
#pragma once

#include "Runtime/SysString.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace filetest {

namespace fs = std::filesystem;

inline String Unique(const char16_t* Prefix) {
  static std::mt19937_64 Gen(std::random_device{}() ^
                             uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return Prefix + IntToHex(int64_t(Gen() >> 8), 12);
}

class TTempFolder {
public:
  TTempFolder() : FPath(fs::temp_directory_path() / fs::path(Unique(u"qk-files2-"))) { fs::create_directories(FPath); }
  ~TTempFolder() {
    std::error_code Ignored;
    // Read-only files and folders must not stop the clean-up.
    for (auto It = fs::recursive_directory_iterator(FPath, Ignored); It != fs::recursive_directory_iterator();
         It.increment(Ignored))
      if (!It->is_symlink()) fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(FPath, Ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const fs::path& Path() const { return FPath; }
  String Str() const { return FPath.u16string(); }
  String operator/(const String& Name) const { return (FPath / fs::path(Name)).u16string(); }

private:
  fs::path FPath;
};

inline void WriteFile(const String& Path, const std::string& Bytes) {
  std::ofstream Out{fs::path(Path), std::ios::binary};
  Out << Bytes;
}

inline std::string ReadFile(const String& Path) {
  std::ifstream In{fs::path(Path), std::ios::binary};
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace filetest
