/*
 * Path rules and standard folders for POSIX. "/" is the only delimiter and there are no drives.
 * Paths are made absolute against the current folder, with "." and ".." resolved as text. Temp,
 * home and data folders come from TMPDIR, HOME or the password database, and XDG_DATA_HOME.
 * Queries that exist only for Windows files fail with cleared outputs, and the writability probe
 * touches only a file it creates itself.
 */
#include "Platform/FileSystem.h"

#include "Runtime/SysString.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool CurrentFolder(std::string& Dir) {
  std::vector<char> Buf(PATH_MAX);
  if (!getcwd(Buf.data(), Buf.size())) return false;
  Dir = Buf.data();
  // "/" becomes empty so that joining gives "/name" rather than "//name".
  if (Dir == "/") Dir.clear();  // joined with "/" + name
  return true;
}

}  // namespace

bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName) {
  std::string Base = ToUtf8(Dir);
  if (!Base.empty() && Base.back() != '/') Base += '/';
  Base += ToUtf8(ProbeName);
  // Only a file this probe creates itself (exclusively) is written and removed. A file that
  // already has the probe's name is never opened: the probe takes a name beside it instead.
  for (int Attempt = 0; Attempt < 8; ++Attempt) {
    std::string Path = Base;
    // Later attempts use "<name>.<pid>-<attempt>".
    if (Attempt > 0) {
      Path += '.';
      Path += std::to_string(getpid());
      Path += '-';
      Path += std::to_string(Attempt);
    }
    const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd >= 0) {
      close(Fd);
      unlink(Path.c_str());
      return true;
    }
    // Any error other than a taken name, such as EACCES or EROFS, means not writable; eight taken
    // names also give false.
    if (errno != EEXIST) return false;
  }
  return false;
}

const char16_t* const SystemRootFolder = u"/";

// ---- Path names ----

const char16_t PathDelim = u'/';
bool IsPathDelimiter(char16_t C) { return C == u'/'; }
bool IsDriveDelimiter(char16_t) { return false; }

String ExpandFileName(const String& Path) {
  if (Path.empty()) return {};
  std::string P = ToUtf8(Path);
  // A relative path is joined to the current folder; if that cannot be read, the result is empty.
  if (P[0] != '/') {
    std::string Cwd;
    if (!CurrentFolder(Cwd)) return {};
    P = Cwd + "/" + P;
  }
  // Resolve "." and ".." by name, as the path reads; a trailing "/" stays.
  std::vector<std::string> Parts;
  size_t Start = 0;
  // The <= also takes the piece after the last slash. "/a/./b/../c/" keeps a and c and gives
  // "/a/c/"; a ".." at the top is dropped, so "/.." gives "/".
  while (Start <= P.size()) {
    size_t End = P.find('/', Start);
    if (End == std::string::npos) End = P.size();
    const std::string Part = P.substr(Start, End - Start);
    if (Part == "..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != ".") {
      Parts.push_back(Part);
    }
    Start = End + 1;
  }
  std::string R;
  for (const std::string& Part : Parts) R += "/" + Part;
  // Nothing left gives "/", and a trailing "/" of the input is kept.
  if (R.empty() || (P.back() == '/' && R.back() != '/')) R += '/';
  return FromUtf8(R);
}

// ---- Existence and creation ----

bool FileExists(const String& Path) {
  struct stat St;
  // stat follows links, and anything that exists but is not a folder counts as a file, devices and
  // FIFOs included.
  return !Path.empty() && stat(ToUtf8(Path).c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const String& Path) {
  struct stat St;
  return !Path.empty() && stat(ToUtf8(Path).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// 0777 is reduced by the umask, and the parent must already exist.
bool CreateDir(const String& Path) { return !Path.empty() && mkdir(ToUtf8(Path).c_str(), 0777) == 0; }

// ---- Standard folders ----

bool QueryTempDirectory(String& Dir) {
  const char* T = std::getenv("TMPDIR");
  // TMPDIR counts only when absolute, and the result always ends in "/".
  std::string D = T && T[0] == '/' ? T : "/tmp";
  if (D.back() != '/') D += '/';
  Dir = FromUtf8(D);
  return true;
}

bool QueryUserHomeDirectory(String& Dir) {
  Dir.clear();
  std::string Home;
  // HOME counts only when absolute; otherwise the password entry of the effective user is used.
  if (const char* H = std::getenv("HOME"); H && H[0] == '/') {
    Home = H;
  } else {
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1, in which case 16384 bytes are used.
    std::vector<char> Buf(size_t(Size > 0 ? Size : 16384));
    passwd Pw, *Found = nullptr;
    if (getpwuid_r(geteuid(), &Pw, Buf.data(), Buf.size(), &Found) != 0 || !Found || !Found->pw_dir) return false;
    Home = Found->pw_dir;
  }
  while (Home.size() > 1 && Home.back() == '/') Home.pop_back();
  Dir = FromUtf8(Home);
  return true;
}

bool QueryUserAppDataDirectory(String& Dir) {
  Dir.clear();
  if (const char* X = std::getenv("XDG_DATA_HOME"); X && X[0] == '/') {
    Dir = ExcludeTrailingPathDelimiter(FromUtf8(X));
    return true;
  }
  String Home;
  if (!QueryUserHomeDirectory(Home)) return false;
  // A home of "/" gives "/.local/share" rather than "//.local/share".
  Dir = (Home == u"/" ? String() : Home) + u"/.local/share";
  return true;
}

// ---- Names and versions that only Windows files have ----

bool QueryShortPathName(const String&, String& ShortPath) {
  ShortPath.clear();
  return false;
}

bool QueryFileVersion(const String&, uint32_t& VersionMS, uint32_t& VersionLS) {
  VersionMS = VersionLS = 0;
  return false;
}
