// The registry of the Linux build: one store file per root key (RegistryStore.h).
//
// HKEY_CURRENT_USER lives in the user's configuration folder, the other roots in the machine's
// registry folder; both can be moved by environment variables (README). Readers take the file
// as it is: it is only ever replaced whole, by rename, so they see the old or the new tree and
// never a half-written one. Writers hold an exclusive flock on the root's lock file across
// read, change, write of a temporary file, fsync and rename, so two processes never lose each
// other's values and a crash leaves the previous file in place.
#include "Platform/Registry.h"

#include "Platform/posix/RegistryStore.h"
#include "Runtime/SysString.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QK_MACHINE_REGISTRY_DIR
#define QK_MACHINE_REGISTRY_DIR "/etc/quendrick/registry"
#endif

namespace {

const char* const RootFileNames[RegRootKeyCount] = {
    "HKEY_CLASSES_ROOT",   "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

struct TRootFile {
  std::string Folder;
  std::string Path;  // Folder/NAME.registry
  bool Machine = false;
};

std::string EnvFolder(const char* Name) {
  const char* V = std::getenv(Name);
  return V && V[0] == '/' ? std::string(V) : std::string();
}

std::string HomeFolder() {
  if (const char* H = std::getenv("HOME"); H && H[0] == '/') return H;
  passwd Pw, *Found = nullptr;
  char Buf[4096];
  if (getpwuid_r(geteuid(), &Pw, Buf, sizeof Buf, &Found) == 0 && Found && Found->pw_dir) return Found->pw_dir;
  return {};
}

std::string UserFolder() {
  std::string F = EnvFolder("QUENDRICK_REGISTRY_DIR");
  if (!F.empty()) return F;
  std::string Config = EnvFolder("XDG_CONFIG_HOME");
  if (Config.empty()) {
    const std::string Home = HomeFolder();
    if (Home.empty()) return {};
    Config = Home + "/.config";
  }
  return Config + "/quendrick/registry";
}

std::string MachineFolder() {
  std::string F = EnvFolder("QUENDRICK_MACHINE_REGISTRY_DIR");
  return F.empty() ? std::string(QK_MACHINE_REGISTRY_DIR) : F;
}

bool RootFileOf(TRegRootKey Root, TRootFile& File) {
  const uint32_t Index = Root ^ RegRootKeyFirst;
  if (Index >= RegRootKeyCount) return false;
  File.Machine = Root != HKEY_CURRENT_USER;
  File.Folder = File.Machine ? MachineFolder() : UserFolder();
  if (File.Folder.empty()) return false;
  File.Path = File.Folder + "/" + RootFileNames[Index] + ".registry";
  return true;
}

TRegStatus StatusOfErrno(int Error) {
  switch (Error) {
    case EACCES:
    case EPERM:
    case EROFS: return TRegStatus::AccessDenied;
    default: return TRegStatus::Failed;
  }
}

class TFd {
public:
  explicit TFd(int Fd = -1) : FFd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  int Get() const { return FFd; }
  int Release() {
    int Fd = FFd;
    FFd = -1;
    return Fd;
  }

private:
  int FFd;
};

// What identifies one version of a store file: it is only ever replaced by rename.
struct TFileStamp {
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  timespec MTime{}, CTime{};
  bool operator==(const TFileStamp& O) const {
    return Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTime.tv_sec == O.MTime.tv_sec &&
           MTime.tv_nsec == O.MTime.tv_nsec && CTime.tv_sec == O.CTime.tv_sec && CTime.tv_nsec == O.CTime.tv_nsec;
  }
};

TFileStamp StampOf(const struct stat& St) { return {St.st_dev, St.st_ino, St.st_size, St.st_mtim, St.st_ctim}; }

// Parsed trees of the files read last, so that a walk over many keys reads each file once.
struct TCacheEntry {
  TFileStamp Stamp;
  std::shared_ptr<const TRegStoreKey> Tree;
};
std::mutex CacheLock;
std::map<std::string, TCacheEntry> Cache;

bool ReadAll(int Fd, size_t Size, std::string& Text) {
  Text.resize(Size);
  size_t Done = 0;
  while (Done < Size) {
    ssize_t n = read(Fd, Text.data() + Done, Size - Done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Done += size_t(n);
  }
  return true;
}

// Reads the tree of a store file; a missing file is an empty tree. Fresh skips the cache and so
// gives a tree of the caller's own, which it may change.
TRegStatus LoadTree(const std::string& Path, std::shared_ptr<const TRegStoreKey>& Tree, bool Fresh = false) {
  TFd Fd(open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (Fd.Get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return StatusOfErrno(errno);
    Tree = std::make_shared<TRegStoreKey>();
    return TRegStatus::Ok;
  }
  struct stat St;
  if (fstat(Fd.Get(), &St) != 0) return StatusOfErrno(errno);
  if (!S_ISREG(St.st_mode) || size_t(St.st_size) > RegMaxStoreFileSize) return TRegStatus::StoreDamaged;
  const TFileStamp Stamp = StampOf(St);
  if (!Fresh) {
    std::lock_guard<std::mutex> G(CacheLock);
    auto It = Cache.find(Path);
    if (It != Cache.end() && It->second.Stamp == Stamp) {
      Tree = It->second.Tree;
      return TRegStatus::Ok;
    }
  }
  std::string Text;
  if (!ReadAll(Fd.Get(), size_t(St.st_size), Text)) return TRegStatus::Failed;
  auto Parsed = std::make_shared<TRegStoreKey>();
  size_t ErrorLine;
  if (!ParseRegistryStore(Text, *Parsed, ErrorLine)) return TRegStatus::StoreDamaged;
  Tree = Parsed;
  std::lock_guard<std::mutex> G(CacheLock);
  Cache[Path] = {Stamp, Parsed};
  return TRegStatus::Ok;
}

TRegStatus ReadTree(TRegRootKey Root, std::shared_ptr<const TRegStoreKey>& Tree) {
  TRootFile File;
  if (!RootFileOf(Root, File)) return TRegStatus::InvalidRoot;
  return LoadTree(File.Path, Tree);
}

bool MakeFolders(const std::string& Folder, mode_t Mode) {
  for (size_t Pos = 1; Pos <= Folder.size(); ++Pos) {
    if (Pos < Folder.size() && Folder[Pos] != '/') continue;
    const std::string Part = Folder.substr(0, Pos);
    if (mkdir(Part.c_str(), Mode) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int Fd, const std::string& Text) {
  size_t Done = 0;
  while (Done < Text.size()) {
    ssize_t n = write(Fd, Text.data() + Done, Text.size() - Done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Done += size_t(n);
  }
  return true;
}

// Replaces the store file with Text: a temporary file beside it, flushed, then renamed over it.
TRegStatus ReplaceFile(const TRootFile& File, const std::string& Text) {
  const std::string Temp = File.Path + ".tmp";
  unlink(Temp.c_str());  // left by a writer that crashed; we hold the lock
  TFd Fd(open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, File.Machine ? 0644 : 0600));
  if (Fd.Get() < 0) return StatusOfErrno(errno);
  if (!WriteAll(Fd.Get(), Text) || fsync(Fd.Get()) != 0 || close(Fd.Release()) != 0 ||
      rename(Temp.c_str(), File.Path.c_str()) != 0) {
    const int Error = errno;
    unlink(Temp.c_str());
    return StatusOfErrno(Error);
  }
  TFd Dir(open(File.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Dir.Get() >= 0) fsync(Dir.Get());  // the rename itself reaches the disk
  return TRegStatus::Ok;
}

// Runs Change on the root's current tree under the root's write lock and stores the result.
// When Change fails or reports that nothing changed (Changed false), the file stays as it is.
template <class F>
TRegStatus ModifyTree(TRegRootKey Root, F&& Change) {
  TRootFile File;
  if (!RootFileOf(Root, File)) return TRegStatus::InvalidRoot;
  if (!MakeFolders(File.Folder, File.Machine ? 0755 : 0700)) return StatusOfErrno(errno);
  TFd Lock(open((File.Path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, File.Machine ? 0644 : 0600));
  if (Lock.Get() < 0) return StatusOfErrno(errno);
  while (flock(Lock.Get(), LOCK_EX) != 0)
    if (errno != EINTR) return TRegStatus::Failed;

  std::shared_ptr<const TRegStoreKey> Current;
  if (TRegStatus S = LoadTree(File.Path, Current, true); S != TRegStatus::Ok) return S;
  // A fresh load is this call's own copy: nobody else holds it yet.
  auto Tree = std::const_pointer_cast<TRegStoreKey>(Current);
  bool Changed = true;
  if (TRegStatus S = Change(*Tree, Changed); S != TRegStatus::Ok || !Changed) return S;
  const std::string Text = SerializeRegistryStore(*Tree);
  if (Text.size() > RegMaxStoreFileSize) return TRegStatus::Failed;
  if (TRegStatus S = ReplaceFile(File, Text); S != TRegStatus::Ok) return S;
  struct stat St;
  std::lock_guard<std::mutex> G(CacheLock);
  if (stat(File.Path.c_str(), &St) == 0) Cache[File.Path] = {StampOf(St), Tree};
  else Cache.erase(File.Path);
  return TRegStatus::Ok;  // closing the lock file releases the lock
}


}  // namespace

TRegStatus RegistryKeyExists(TRegRootKey Root, const String& Path) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names)) return TRegStatus::InvalidName;
  std::shared_ptr<const TRegStoreKey> Tree;
  if (TRegStatus S = ReadTree(Root, Tree); S != TRegStatus::Ok) return S;
  return FindRegStoreKey(*Tree, Names) ? TRegStatus::Ok : TRegStatus::KeyNotFound;
}

TRegStatus RegistryCreateKey(TRegRootKey Root, const String& Path) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names)) return TRegStatus::InvalidName;
  return ModifyTree(Root, [&](TRegStoreKey& Tree, bool& Changed) {
    Changed = !FindRegStoreKey(Tree, Names);
    TRegStoreKey* Key = &Tree;
    for (const String& N : Names) Key = &Key->AddSubKey(N);
    return TRegStatus::Ok;
  });
}

TRegStatus RegistryDeleteKey(TRegRootKey Root, const String& Path) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names) || Names.empty()) return TRegStatus::InvalidName;
  return ModifyTree(Root, [&](TRegStoreKey& Tree, bool&) {
    const String Last = Names.back();
    Names.pop_back();
    TRegStoreKey* Parent = FindRegStoreKey(Tree, Names);
    return Parent && Parent->DeleteSubKey(Last) ? TRegStatus::Ok : TRegStatus::KeyNotFound;
  });
}

TRegStatus RegistryListSubKeys(TRegRootKey Root, const String& Path, std::vector<String>& SubNames) {
  SubNames.clear();
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names)) return TRegStatus::InvalidName;
  std::shared_ptr<const TRegStoreKey> Tree;
  if (TRegStatus S = ReadTree(Root, Tree); S != TRegStatus::Ok) return S;
  const TRegStoreKey* Key = FindRegStoreKey(*Tree, Names);
  if (!Key) return TRegStatus::KeyNotFound;
  for (const auto& Sub : Key->SubKeys) SubNames.push_back(Sub->Name);
  return TRegStatus::Ok;
}

TRegStatus RegistryReadValue(TRegRootKey Root, const String& Path, const String& Name, TRegValueData& Value) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names) || !ValidRegValueName(Name)) return TRegStatus::InvalidName;
  std::shared_ptr<const TRegStoreKey> Tree;
  if (TRegStatus S = ReadTree(Root, Tree); S != TRegStatus::Ok) return S;
  const TRegStoreKey* Key = FindRegStoreKey(*Tree, Names);
  if (!Key) return TRegStatus::KeyNotFound;
  const TRegStoreValue* V = Key->FindValue(Name);
  if (!V) return TRegStatus::ValueNotFound;
  Value.Type = V->Type;
  Value.Bytes = V->Bytes;
  return TRegStatus::Ok;
}

TRegStatus RegistryWriteValue(TRegRootKey Root, const String& Path, const String& Name, uint32_t Type,
                              const uint8_t* Bytes, size_t Size) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names) || !ValidRegValueName(Name)) return TRegStatus::InvalidName;
  std::vector<uint8_t> Data(Bytes, Bytes + Size);
  return ModifyTree(Root, [&](TRegStoreKey& Tree, bool&) {
    TRegStoreKey* Key = FindRegStoreKey(Tree, Names);
    if (!Key) return TRegStatus::KeyNotFound;
    Key->SetValue(Name, Type, std::move(Data));
    return TRegStatus::Ok;
  });
}

TRegStatus RegistryDeleteValue(TRegRootKey Root, const String& Path, const String& Name) {
  std::vector<String> Names;
  if (!SplitRegPath(Path, Names) || !ValidRegValueName(Name)) return TRegStatus::InvalidName;
  return ModifyTree(Root, [&](TRegStoreKey& Tree, bool&) {
    TRegStoreKey* Key = FindRegStoreKey(Tree, Names);
    if (!Key) return TRegStatus::KeyNotFound;
    return Key->DeleteValue(Name) ? TRegStatus::Ok : TRegStatus::ValueNotFound;
  });
}

void NotifyAssociationsChanged() {}
