// The freedesktop.org registration points: desktop entries, mimeapps.list and the shared MIME
// database, XDG autostart, the user's desktop folder and the file manager's D-Bus interface.
// Every file written here is the user's own; each is written whole and renamed into place.
#include "Platform/DesktopShell.h"

#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* OwnPrefix = "quendrick-";
constexpr const char* OwnMimePrefix = "application/x-quendrick-";
constexpr const char* DefaultsGroup = "[Default Applications]";
constexpr const char* AddedGroup = "[Added Associations]";

std::string Home() {
  const char* H = std::getenv("HOME");
  return H && H[0] == '/' ? std::string(H) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else HOME and the default.
std::string BaseFolder(const char* Variable, const char* BelowHome) {
  const char* V = std::getenv(Variable);
  if (V && V[0] == '/') return V;
  const std::string H = Home();
  return H.empty() ? std::string() : H + "/" + BelowHome;
}

std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::vector<std::string> DataDirs() {
  const char* V = std::getenv("XDG_DATA_DIRS");
  std::string List = V && V[0] ? V : "/usr/local/share:/usr/share";
  std::vector<std::string> Dirs;
  std::stringstream S(List);
  for (std::string D; std::getline(S, D, ':');)
    if (!D.empty() && D[0] == '/') Dirs.push_back(D);
  return Dirs;
}

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Writes the whole file beside its place and renames it there, so a reader never sees half.
bool WriteText(const std::string& Path, const std::string& Text, mode_t Mode = 0644) {
  std::error_code Ec;
  fs::create_directories(fs::path(Path).parent_path(), Ec);
  const std::string Temp = Path + ".tmp-" + std::to_string(getpid());
  {
    std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
    if (!(Out << Text) || !Out.flush()) {
      std::remove(Temp.c_str());
      return false;
    }
  }
  chmod(Temp.c_str(), Mode);
  if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
    std::remove(Temp.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> L;
  std::stringstream S(Text);
  for (std::string Line; std::getline(S, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    L.push_back(Line);
  }
  return L;
}

// ---- Desktop Entry values ----

// A string value: backslash, line breaks and tabs escaped, a leading blank kept as "\s".
std::string EscapeValue(const std::string& V) {
  std::string R;
  for (size_t i = 0; i < V.size(); ++i) {
    const char C = V[i];
    if (C == '\\') R += "\\\\";
    else if (C == '\n') R += "\\n";
    else if (C == '\t') R += "\\t";
    else if (C == '\r') R += "\\r";
    else if (C == ' ' && i == 0) R += "\\s";
    else R += C;
  }
  return R;
}

std::string UnescapeValue(const std::string& V) {
  std::string R;
  for (size_t i = 0; i < V.size(); ++i) {
    if (V[i] != '\\' || i + 1 == V.size()) {
      R += V[i];
      continue;
    }
    const char C = V[++i];
    R += C == 'n' ? '\n' : C == 't' ? '\t' : C == 'r' ? '\r' : C == 's' ? ' ' : C;
  }
  return R;
}

// One argument of an Exec line: always in double quotes, with '"', '`', '$' and '\' escaped,
// and '%' doubled so that it is never a field code. The line is escaped as a value afterwards.
std::string ExecArgument(const std::string& Arg) {
  std::string R = "\"";
  for (char C : Arg) {
    if (C == '"' || C == '`' || C == '$' || C == '\\') R += '\\';
    if (C == '%') R += '%';
    R += C;
  }
  return R + "\"";
}

// The name part of our own desktop file IDs: letters, digits, '_' and '-' only.
std::string IdName(const std::string& Name) {
  std::string R;
  for (unsigned char C : Name) R += std::isalnum(C) || C == '_' || C == '-' ? char(C) : '_';
  return R.empty() ? std::string("program") : R;
}

std::string BaseName(const String& File) { return ToUtf8(ChangeFileExt(ExtractFileName(File), String())); }

std::string ProgramId(const String& ExeFile) { return OwnPrefix + IdName(BaseName(ExeFile)) + ".desktop"; }

std::string ApplicationEntry(const std::string& Name, const std::string& Exec, const std::string& Extra) {
  return "[Desktop Entry]\nType=Application\nName=" + EscapeValue(Name) + "\nExec=" + EscapeValue(Exec) + "\n" + Extra;
}

// The [Desktop Entry] group's keys of a desktop file (unlocalised keys only).
std::vector<std::pair<std::string, std::string>> EntryKeys(const std::string& Path) {
  std::vector<std::pair<std::string, std::string>> Keys;
  bool InEntry = false;
  for (const std::string& L : Lines(ReadText(Path))) {
    if (!L.empty() && L[0] == '[') {
      InEntry = L == "[Desktop Entry]";
      continue;
    }
    const size_t Eq = L.find('=');
    if (!InEntry || L.empty() || L[0] == '#' || Eq == std::string::npos) continue;
    std::string K = L.substr(0, Eq);
    while (!K.empty() && K.back() == ' ') K.pop_back();
    size_t VStart = Eq + 1;
    while (VStart < L.size() && L[VStart] == ' ') ++VStart;
    Keys.emplace_back(K, UnescapeValue(L.substr(VStart)));
  }
  return Keys;
}

std::string KeyOf(const std::vector<std::pair<std::string, std::string>>& Keys, const std::string& K) {
  for (const auto& [Key, Value] : Keys)
    if (Key == K) return Value;
  return {};
}

// ---- MIME types ----

std::string Lower(const std::string& S) {
  std::string R = S;
  for (char& C : R) C = char(std::tolower(static_cast<unsigned char>(C)));
  return R;
}

// The MIME type the shared database gives "*.ext" ("50:text/plain:*.txt" lines of globs2).
std::string GlobType(const std::string& Ext) {
  std::vector<std::string> Folders{DataHome()};
  for (const std::string& D : DataDirs()) Folders.push_back(D);
  const std::string Glob = "*." + Lower(Ext);
  for (const std::string& F : Folders) {
    if (F.empty()) continue;
    for (const std::string& L : Lines(ReadText(F + "/mime/globs2"))) {
      if (L.empty() || L[0] == '#') continue;
      const size_t A = L.find(':'), B = A == std::string::npos ? A : L.find(':', A + 1);
      if (B == std::string::npos) continue;
      const size_t C = L.find(':', B + 1);
      if (Lower(L.substr(B + 1, C == std::string::npos ? std::string::npos : C - B - 1)) == Glob)
        return L.substr(A + 1, B - A - 1);
    }
  }
  return {};
}

// The MIME type of the extension, defined in the user's database when it has none yet.
std::string EnsureMimeType(const std::string& Ext) {
  std::string Type = GlobType(Ext);
  if (!Type.empty()) return Type;
  const std::string Data = DataHome();
  if (Data.empty()) return {};
  Type = OwnMimePrefix + Lower(Ext);
  const std::string Package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + Type + "\">\n"
      "    <comment>" + Ext + " file</comment>\n"
      "    <glob pattern=\"*." + Lower(Ext) + "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  if (!WriteText(Data + "/mime/packages/" + OwnPrefix + Lower(Ext) + ".xml", Package)) return {};
  int Error = 0;
  posix_detail::TSpawnOptions O;
  O.SearchPath = true;
  O.NullStdIn = true;
  if (auto Pid = posix_detail::Spawn("update-mime-database", {"update-mime-database", Data + "/mime"}, O, Error))
    posix_detail::WaitForExit(*Pid);
  return Type;  // mimeapps.list names the type even where the database could not be rebuilt
}

// ---- mimeapps.list ----

std::string MimeAppsPath() {
  const std::string C = ConfigHome();
  return C.empty() ? std::string() : C + "/mimeapps.list";
}

// Sets (or, with an empty Value, removes) Key in Group of the file's lines.
void SetListKey(std::vector<std::string>& L, const std::string& Group, const std::string& Key,
                const std::string& Value) {
  size_t G = 0;
  while (G < L.size() && L[G] != Group) ++G;
  if (G == L.size()) {
    if (Value.empty()) return;
    if (!L.empty() && !L.back().empty()) L.push_back("");
    L.push_back(Group);
    G = L.size() - 1;
  }
  size_t End = G + 1;
  while (End < L.size() && !(L[End].size() && L[End][0] == '[')) ++End;
  for (size_t i = G + 1; i < End; ++i) {
    if (L[i].rfind(Key + "=", 0) != 0) continue;
    if (Value.empty()) L.erase(L.begin() + std::ptrdiff_t(i));
    else L[i] = Key + "=" + Value;
    return;
  }
  if (!Value.empty()) L.insert(L.begin() + std::ptrdiff_t(End), Key + "=" + Value);
}

std::string ListKey(const std::vector<std::string>& L, const std::string& Group, const std::string& Key) {
  bool In = false;
  for (const std::string& Line : L) {
    if (!Line.empty() && Line[0] == '[') In = Line == Group;
    else if (In && Line.rfind(Key + "=", 0) == 0) return Line.substr(Key.size() + 1);
  }
  return {};
}

std::string FirstItem(const std::string& List) { return List.substr(0, List.find(';')); }

bool WriteLines(const std::string& Path, const std::vector<std::string>& L) {
  std::string Text;
  for (const std::string& Line : L) Text += Line + "\n";
  return WriteText(Path, Text);
}

// The desktop entry that opens files of the type with the program.
bool WriteProgramEntry(const String& ExeFile, const std::string& Type) {
  const std::string Data = DataHome();
  if (Data.empty()) return false;
  const std::string Exec = ExecArgument(ToUtf8(ExeFile)) + " %f";
  return WriteText(Data + "/applications/" + ProgramId(ExeFile),
                   ApplicationEntry(BaseName(ExeFile), Exec, "NoDisplay=true\nMimeType=" + Type + ";\n"));
}

String FromU8(const std::string& S) { return FromUtf8(S); }

}  // namespace

const bool DesktopRegistrationNeedsAdministrator = false;

bool DesktopAssociateFileType(const String& Ext, const String& ExeFile) {
  return DesktopAssociateForUser(Ext, Ext, ExeFile, true);
}

bool DesktopAssociateForUser(const String& Ext, const String&, const String& ExeFile, bool SetDefault) {
  const std::string Type = EnsureMimeType(ToUtf8(Ext));
  const std::string Apps = MimeAppsPath();
  if (Type.empty() || Apps.empty() || !WriteProgramEntry(ExeFile, Type)) return false;
  if (!SetDefault) return true;
  std::vector<std::string> L = Lines(ReadText(Apps));
  const std::string Id = ProgramId(ExeFile);
  SetListKey(L, DefaultsGroup, Type, Id);
  std::string Added = ListKey(L, AddedGroup, Type);
  if ((";" + Added).find(";" + Id + ";") == std::string::npos) Added = Id + ";" + Added;
  SetListKey(L, AddedGroup, Type, Added);
  return WriteLines(Apps, L);
}

bool DesktopUserDefaultIs(const String& Ext, const String&, const String& ExeFile) {
  const std::string Type = GlobType(ToUtf8(Ext));
  if (Type.empty()) return false;
  return FirstItem(ListKey(Lines(ReadText(MimeAppsPath())), DefaultsGroup, Type)) == ProgramId(ExeFile);
}

bool DesktopUnassociateForUser(const String& Ext, const String&, const String& ExeFile) {
  const std::string Type = GlobType(ToUtf8(Ext));
  const std::string Apps = MimeAppsPath();
  if (Type.empty() || Apps.empty()) return true;  // nothing registered
  std::vector<std::string> L = Lines(ReadText(Apps));
  if (FirstItem(ListKey(L, DefaultsGroup, Type)) != ProgramId(ExeFile)) return true;
  SetListKey(L, DefaultsGroup, Type, "");
  // Also out of the added associations, which xdg-mime falls back to.
  std::string Kept;
  std::stringstream Items(ListKey(L, AddedGroup, Type));
  for (std::string Item; std::getline(Items, Item, ';');)
    if (!Item.empty() && Item != ProgramId(ExeFile)) Kept += Item + ";";
  SetListKey(L, AddedGroup, Type, Kept);
  return WriteLines(Apps, L);
}

String DesktopOpenCommand(const String& Ext) {
  const std::string Type = GlobType(ToUtf8(Ext));
  if (Type.empty()) return {};
  // xdg-mime knows every place a default can be set (the user's, the system's, the desktop's).
  String Out;
  ProcessRunAndCapture(u"xdg-mime query default " + QuoteCommandLineArg(FromU8(Type)), 4096,
                       [&](const String& T) { Out += T; });
  const std::string Id = ToUtf8(Trim(Out));
  if (Id.empty() || Id.find('/') != std::string::npos) return {};
  std::vector<std::string> Folders{DataHome()};
  for (const std::string& D : DataDirs()) Folders.push_back(D);
  for (const std::string& F : Folders) {
    const std::string Path = F + "/applications/" + Id;
    if (!F.empty() && fs::exists(Path)) return FromU8(KeyOf(EntryKeys(Path), "Exec"));
  }
  return {};
}

bool DesktopAddContextMenuEntry(const String&, const String&) { return false; }

bool DesktopRegisterAutostart(const String& ExeFile) {
  const std::string Config = ConfigHome();
  if (Config.empty()) return false;
  return WriteText(Config + "/autostart/" + ProgramId(ExeFile),
                   ApplicationEntry(BaseName(ExeFile), ExecArgument(ToUtf8(ExeFile)), "X-GNOME-Autostart-enabled=true\n"));
}

namespace {

// The user's desktop folder as xdg-user-dirs records it ($HOME/Desktop when it records none).
std::string DesktopFolder() {
  const std::string H = Home();
  std::string Folder = H.empty() ? std::string() : H + "/Desktop";
  for (const std::string& L : Lines(ReadText(ConfigHome() + "/user-dirs.dirs"))) {
    if (L.rfind("XDG_DESKTOP_DIR=\"", 0) != 0 || L.size() < 19 || L.back() != '"') continue;
    std::string V = L.substr(17, L.size() - 18);
    if (V.rfind("$HOME", 0) == 0) V = H.empty() ? std::string() : H + V.substr(5);
    if (!V.empty() && V[0] == '/') Folder = V;
  }
  return Folder;
}

}  // namespace

bool DesktopAddShortcut(const String& File, const String& Arguments) {
  const std::string Desktop = DesktopFolder();
  if (Desktop.empty() || !fs::is_directory(Desktop)) return false;  // never the current folder
  // The arguments as the program would get them on Windows (its command-line rules), each
  // quoted again for the Exec line. The first word of a split line is the program: a stand-in.
  std::string Exec = ExecArgument(ToUtf8(File));
  const std::vector<String> Args = SplitCommandLine(u"x " + Arguments);
  for (size_t i = 1; i < Args.size(); ++i) Exec += " " + ExecArgument(ToUtf8(Args[i]));
  const std::string Entry = ApplicationEntry(BaseName(File), Exec, "Path=" + EscapeValue(ToUtf8(ExtractFileDir(File))) + "\n");
  return WriteText(Desktop + "/" + IdName(BaseName(File)) + ".desktop", Entry, 0755);
}

// Shell links are a Windows format; the desktop entries that stand for shortcuts here are not
// read as links.
bool DesktopShortcutTarget(const String&, String& Target) {
  Target.clear();
  return false;
}

bool DesktopAddProgramGroup(const String& Name) {
  const std::string Data = DataHome();
  if (Data.empty()) return false;
  const std::string N = ToUtf8(Name);
  std::error_code Ec;
  fs::create_directories(Data + "/applications/" + N, Ec);
  if (!fs::is_directory(Data + "/applications/" + N)) return false;
  const std::string Directory = Data + "/desktop-directories/" + OwnPrefix + IdName(N) + ".directory";
  if (fs::exists(Directory)) return true;
  return WriteText(Directory, "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(N) + "\n");
}

void DesktopShowFileProperties(const String& File) {
  // file:// URI of the path, every byte outside the unreserved set percent-encoded.
  std::string Uri = "file://";
  static const char Hex[] = "0123456789ABCDEF";
  for (unsigned char C : ToUtf8(ExpandFileName(File))) {
    if (std::isalnum(C) || C == '/' || C == '-' || C == '_' || C == '.' || C == '~') Uri += char(C);
    else Uri += {'%', Hex[C >> 4], Hex[C & 15]};
  }
  posix_detail::TSpawnOptions O;
  O.SearchPath = true;
  O.NullStdIn = true;
  int Error = 0;
  auto Pid = posix_detail::Spawn("dbus-send",
                                 {"dbus-send", "--session", "--dest=org.freedesktop.FileManager1",
                                  "--type=method_call", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1.ShowItemProperties", "array:string:" + Uri,
                                  "string:"},
                                 O, Error);
  if (Pid && !posix_detail::WaitForHandOff(*Pid, 5000)) return;  // reaped in the background
}

void DesktopInstalledApplications(std::vector<String>& Out) {
  Out.clear();
  std::vector<std::string> Folders{DataHome()};
  for (const std::string& D : DataDirs()) Folders.push_back(D);
  std::set<std::string> Seen;  // a desktop file ID found earlier hides later ones
  for (const std::string& F : Folders) {
    const fs::path Apps = F + "/applications";
    std::error_code Ec;
    if (F.empty() || !fs::is_directory(Apps, Ec)) continue;
    std::vector<fs::path> Files;
    for (auto It = fs::recursive_directory_iterator(Apps, fs::directory_options::skip_permission_denied, Ec);
         !Ec && It != fs::recursive_directory_iterator(); It.increment(Ec))
      if (It->path().extension() == ".desktop") Files.push_back(It->path());
    std::sort(Files.begin(), Files.end());
    for (const fs::path& P : Files) {
      std::string Id = fs::relative(P, Apps, Ec).string();
      for (char& C : Id)
        if (C == '/') C = '-';
      if (!Seen.insert(Id).second) continue;
      const auto Keys = EntryKeys(P.string());
      if (KeyOf(Keys, "Type") != "Application" || KeyOf(Keys, "Hidden") == "true" ||
          KeyOf(Keys, "NoDisplay") == "true" || KeyOf(Keys, "Name").empty())
        continue;
      Out.push_back(FromU8(KeyOf(Keys, "Name") + " : " + KeyOf(Keys, "Exec")));
    }
  }
}

bool QueryRemovableWriteProtect() { return false; }
bool SetRemovableWriteProtect(bool) { return false; }
