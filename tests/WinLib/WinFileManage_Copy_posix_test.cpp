// TWinFileManager on Linux: deletes and wipes never go through a link; the trash is the
// freedesktop.org home trash.
#include "FileTestSupport.h"

#include "Platform/FileSystem.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <regex>
#include <set>

using namespace filetest;

// The tree holds a link to a folder outside, a link to a file outside, and a loop link back to
// tree itself. DelDir must remove all of it, the loop included, while the outside file keeps its
// contents.
TEST(DelDirPosix, ALinkOutOfTheTreeIsRemovedAndWhatItPointsToSurvives) {
  TTempFolder Outside;
  TTempFolder T;
  fs::create_directories(Outside.Path() / "keep");
  WriteFile(Outside / u"keep/file", "outside");
  fs::create_directories(T.Path() / "tree" / "sub");
  fs::create_directory_symlink(Outside.Path(), T.Path() / "tree" / "sub" / "out");
  fs::create_symlink(Outside.Path() / "keep" / "file", T.Path() / "tree" / "filelink");
  fs::create_directory_symlink(T.Path() / "tree", T.Path() / "tree" / "sub" / "loop");

  EXPECT_TRUE(WinFileManager->DelDir(T / u"tree"));
  // symlink_status is used so that a link left behind would still count as existing even when it
  // dangles.
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path() / "tree")));
  EXPECT_EQ(ReadFile(Outside / u"keep/file"), "outside");

  // A link named as the folder to delete goes itself; its target stays whole.
  fs::create_directory_symlink(Outside.Path(), T.Path() / "dirlink");
  // ClearDir on a link is expected to fail rather than empty the folder behind it.
  EXPECT_FALSE(WinFileManager->ClearDir(T / u"dirlink"));
  EXPECT_TRUE(WinFileManager->DelDir(T / u"dirlink"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path() / "dirlink")));
  EXPECT_EQ(ReadFile(Outside / u"keep/file"), "outside");
}

// Both wipe variants must fail on a link, and the target's bytes stay unchanged.
TEST(WipeFilePosix, ALinkIsNeverFollowed) {
  TTempFolder T;
  WriteFile(T / u"target", "precious");
  fs::create_symlink(T.Path() / "target", T.Path() / "link");
  EXPECT_FALSE(WinFileManager->WipeFile(T / u"link"));
  EXPECT_FALSE(WinFileManager->WipeFileEx(T / u"link"));
  EXPECT_EQ(ReadFile(T / u"target"), "precious");
}

// ---- The trash ----

namespace {

// Turns a path into the String type that the file manager and the file helpers take.
String Str(const fs::path& P) { return P.u16string(); }

// Each byte depends only on its index, so the same Size always gives the same bytes and a copy can
// be compared against a fresh call; index 8 gives 8*131+1 = 1049, masked to 0x19.
std::string Pattern(size_t Size) {
  std::string S(Size, '\0');
  for (size_t i = 0; i < Size; ++i) S[i] = char((i * 131 + i / 7) & 0xFF);
  return S;
}

// A folder on another filesystem than the temporary folder (a memory filesystem), when the
// machine has one that can be written.
class TOtherFilesystemFolder {
public:
  // mkdtemp rewrites XXXXXX in place, so the template must be a writable array. The folder is kept
  // only when both stat calls succeed and the device numbers differ; otherwise it is removed and
  // Usable() is false.
  explicit TOtherFilesystemFolder(const fs::path& Than) {
    char Template[] = "/dev/shm/qk-trash-XXXXXX";
    struct stat A {}, B {};
    if (!mkdtemp(Template)) return;
    FPath = Template;
    if (stat(Template, &A) != 0 || stat(Than.c_str(), &B) != 0 || A.st_dev == B.st_dev) Remove();
  }
  ~TOtherFilesystemFolder() { Remove(); }
  TOtherFilesystemFolder(const TOtherFilesystemFolder&) = delete;
  TOtherFilesystemFolder& operator=(const TOtherFilesystemFolder&) = delete;
  bool Usable() const { return !FPath.empty(); }
  const fs::path& Path() const { return FPath; }

private:
  // Clearing FPath after removal lets the destructor call this again without touching anything.
  void Remove() {
    std::error_code Ignored;
    if (!FPath.empty()) fs::remove_all(FPath, Ignored);
    FPath.clear();
  }
  fs::path FPath;
};

// A folder with a file, a subfolder with a read-only file, a read-only subfolder and a link to
// Outside.
void MakeTree(const fs::path& Root, const fs::path& Outside) {
  fs::create_directories(Root / "sub");
  fs::create_directories(Root / "locked");
  WriteFile(Str(Root / "top.txt"), "top");
  WriteFile(Str(Root / "sub" / "inner.bin"), Pattern(100003));
  WriteFile(Str(Root / "locked" / "kept.txt"), "kept");
  // A read-only file and a 0555 folder check that modes survive a move, and the folder's contents
  // cannot be removed without first changing its mode.
  fs::permissions(Root / "sub" / "inner.bin", fs::perms(0444));
  fs::permissions(Root / "locked", fs::perms(0555));
  fs::create_directory_symlink(Outside, Root / "out");
}

// Checks contents, the exact permission bits, and that out is still a link with the same target
// and not a copy of the outside folder; << Root names the tree in any failure.
void ExpectTree(const fs::path& Root, const fs::path& Outside) {
  EXPECT_EQ(ReadFile(Str(Root / "top.txt")), "top") << Root;
  EXPECT_EQ(ReadFile(Str(Root / "sub" / "inner.bin")), Pattern(100003)) << Root;
  EXPECT_EQ(fs::status(Root / "sub" / "inner.bin").permissions(), fs::perms(0444)) << Root;
  EXPECT_EQ(ReadFile(Str(Root / "locked" / "kept.txt")), "kept") << Root;
  EXPECT_EQ(fs::status(Root / "locked").permissions(), fs::perms(0555)) << Root;
  EXPECT_TRUE(fs::is_symlink(Root / "out")) << Root;
  EXPECT_EQ(fs::read_symlink(Root / "out"), Outside) << Root;
}

// Each test has a home and a data folder of its own: the user's real trash is never touched.
class TrashPosix : public ::testing::Test {
protected:
  // Saves HOME and XDG_DATA_HOME, then points both into this fixture's Home, so the trash the
  // tests inspect is data/Trash there.
  void SetUp() override {
    for (const char* V : {"HOME", "XDG_DATA_HOME"})
      if (const char* Old = std::getenv(V)) FSaved[V] = Old;
    setenv("HOME", (Home.Path() / "home").c_str(), 1);
    SetDataHome(Home.Path() / "data");
  }
  // Restores each variable to its saved value, or unsets it if it was unset before, so later tests
  // see the environment as it was.
  void TearDown() override {
    for (const char* V : {"HOME", "XDG_DATA_HOME"}) {
      auto It = FSaved.find(V);
      if (It == FSaved.end()) unsetenv(V);
      else setenv(V, It->second.c_str(), 1);
    }
  }
  // Static so that a test can move the data home in the middle of its run.
  static void SetDataHome(const fs::path& P) { setenv("XDG_DATA_HOME", P.c_str(), 1); }
  fs::path Trash() const { return Home.Path() / "data" / "Trash"; }
  fs::path TrashedFile(const std::string& Name) const { return Trash() / "files" / Name; }
  std::string Record(const std::string& Name) const { return ReadFile(Str(Trash() / "info" / (Name + ".trashinfo"))); }
  // Lists entry names in files/ or info/. With the error_code overload a missing folder yields the
  // end iterator, so the result is an empty set.
  std::set<std::string> Names(const char* Sub) const {
    std::set<std::string> R;
    std::error_code E;
    for (const auto& Entry : fs::directory_iterator(Trash() / Sub, E)) R.insert(Entry.path().filename().string());
    return R;
  }

  // The record's original path (as written) when it is well formed with a deletion date within a
  // minute of now.
  static std::optional<std::string> RecordedPath(const std::string& Text) {
    // The whole text must match: the header, then the Path line, then the DeletionDate line, each
    // ended by a newline and nothing after.
    static const std::regex Form(
        "\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)\n");
    std::smatch M;
    if (!std::regex_match(Text, M, Form)) return std::nullopt;
    // The date is read as local time; tm_isdst = -1 lets mktime decide daylight saving itself.
    struct tm Local {};
    Local.tm_year = std::stoi(M[2]) - 1900;
    Local.tm_mon = std::stoi(M[3]) - 1;
    Local.tm_mday = std::stoi(M[4]);
    Local.tm_hour = std::stoi(M[5]);
    Local.tm_min = std::stoi(M[6]);
    Local.tm_sec = std::stoi(M[7]);
    Local.tm_isdst = -1;
    // A date more than 60 seconds before or after now rejects the record.
    if (std::abs(std::difftime(mktime(&Local), time(nullptr))) > 60) return std::nullopt;
    // Returns the Path value still percent-encoded, exactly as written.
    return M[1].str();
  }

  TTempFolder Home;
  TTempFolder T;

private:
  std::map<std::string, std::string> FSaved;
};

}  // namespace

TEST_F(TrashPosix, AFileGoesToTheHomeTrashWithItsRecord) {
  const std::string Name = "a b%\xC3\xBC.txt";  // a blank, a per cent sign and a u with umlaut
  fs::create_directories(T.Path() / "dir one");
  WriteFile(Str(T.Path() / "dir one" / Name), "data");
  EXPECT_TRUE(WinFileManager->TrashFile(Str(T.Path() / "dir one" / Name)));
  EXPECT_FALSE(fs::exists(T.Path() / "dir one" / Name));
  EXPECT_EQ(ReadFile(Str(TrashedFile(Name))), "data");
  // The name is encoded byte by byte: the blank becomes %20, the per cent sign becomes %25 and the
  // two UTF-8 bytes of the u with umlaut become %C3%BC, while the slash stays as it is.
  EXPECT_EQ(RecordedPath(Record(Name)), T.Path().string() + "/dir%20one/a%20b%25%C3%BC.txt") << Record(Name);
  // The trash is made for the user alone.
  EXPECT_EQ(fs::status(Trash()).permissions(), fs::perms::owner_all);
  // Exactly one record exists, named after the entry with .trashinfo appended.
  EXPECT_EQ(Names("info"), std::set<std::string>{Name + ".trashinfo"});
}

TEST_F(TrashPosix, EntriesOfTheSameNameAreAllKept) {
  fs::create_directories(T.Path() / "one");
  fs::create_directories(T.Path() / "two");
  WriteFile(T / u"one/same.txt", "first");
  WriteFile(T / u"two/same.txt", "second");
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"one/same.txt"));
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"two/same.txt"));
  EXPECT_EQ(ReadFile(Str(TrashedFile("same.txt"))), "first");
  // The second entry of the same name gets .2 appended after the whole name, extension included.
  EXPECT_EQ(ReadFile(Str(TrashedFile("same.txt.2"))), "second");
  EXPECT_EQ(RecordedPath(Record("same.txt")), T.Path().string() + "/one/same.txt");
  EXPECT_EQ(RecordedPath(Record("same.txt.2")), T.Path().string() + "/two/same.txt");

  // An entry left in files/ without a record keeps its name too.
  WriteFile(Str(TrashedFile("stray.txt")), "stray");
  WriteFile(T / u"stray.txt", "mine");
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"stray.txt"));
  // A name already present in files/ counts as taken even without a record, so the stray entry is
  // untouched and the new one becomes stray.txt.2.
  EXPECT_EQ(ReadFile(Str(TrashedFile("stray.txt"))), "stray");
  EXPECT_EQ(ReadFile(Str(TrashedFile("stray.txt.2"))), "mine");
  EXPECT_FALSE(fs::exists(Trash() / "info" / "stray.txt.trashinfo"));
  EXPECT_TRUE(RecordedPath(Record("stray.txt.2")));
}

TEST_F(TrashPosix, ANameTooLongForItsRecordIsShortenedBetweenCharacters) {
  std::string Name;
  // Every character is two bytes, so a cut at an odd byte count would split one.
  for (int i = 0; i < 127; ++i) Name += "\xC3\xBC";  // 254 bytes, two to each character
  WriteFile(Str(T.Path() / Name), "long");
  EXPECT_TRUE(WinFileManager->TrashFile(Str(T.Path() / Name)));
  EXPECT_FALSE(fs::exists(T.Path() / Name));
  const std::set<std::string> Files = Names("files");
  ASSERT_EQ(Files.size(), 1u);
  const std::string Entry = *Files.begin();
  // 244 bytes is 122 whole characters; with the 10 bytes of .trashinfo the record's name is 254
  // bytes.
  EXPECT_EQ(Entry, Name.substr(0, 244));
  EXPECT_EQ(ReadFile(Str(TrashedFile(Entry))), "long");
  std::string Encoded;
  for (int i = 0; i < 127; ++i) Encoded += "%C3%BC";
  // The record still holds the full original name, all 127 characters encoded.
  EXPECT_EQ(RecordedPath(Record(Entry)), T.Path().string() + "/" + Encoded);
}

TEST_F(TrashPosix, AFolderGoesWholeAndItsLinksStayLinks) {
  TTempFolder Outside;
  WriteFile(Outside / u"file", "outside");
  MakeTree(T.Path() / "tree", Outside.Path());
  // The trailing slash still names the folder, and the entry is called tree.
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"tree/"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path() / "tree")));
  ExpectTree(TrashedFile("tree"), Outside.Path());
  EXPECT_EQ(ReadFile(Outside / u"file"), "outside");
  EXPECT_EQ(RecordedPath(Record("tree")), T.Path().string() + "/tree");

  // A link goes as itself, and what it points to stays.
  fs::create_directory_symlink(Outside.Path(), T.Path() / "link");
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"link"));
  // is_symlink looks at the entry itself, so the link moved and not the folder it points to.
  EXPECT_TRUE(fs::is_symlink(TrashedFile("link")));
  EXPECT_EQ(ReadFile(Outside / u"file"), "outside");
}

TEST_F(TrashPosix, WithoutATrashNothingIsDeleted) {
  TTempFolder Outside;
  WriteFile(T / u"a.txt", "a");
  MakeTree(T.Path() / "tree", Outside.Path());
  WriteFile(Home / u"plain-file", "not a folder");
  // XDG_DATA_HOME lies below a regular file, so no trash folder can be made there and TrashFile
  // must fail before removing anything.
  SetDataHome(Home.Path() / "plain-file" / "data");  // no trash can be made there
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"a.txt"));
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree"));
  EXPECT_EQ(ReadFile(T / u"a.txt"), "a");
  ExpectTree(T.Path() / "tree", Outside.Path());

  // Nor is the trash, or a folder that holds it, put into itself.
  SetDataHome(Home.Path() / "data");
  ASSERT_TRUE(WinFileManager->TrashFile(T / u"a.txt"));
  // The trash, a part of it and the folder that holds it are all refused, and the earlier trashed
  // a.txt keeps its entry and record.
  EXPECT_FALSE(WinFileManager->TrashFile(Str(Trash())));
  EXPECT_FALSE(WinFileManager->TrashFile(Str(Trash() / "info")));
  EXPECT_FALSE(WinFileManager->TrashFile(Str(Home.Path() / "data")));
  EXPECT_EQ(ReadFile(Str(TrashedFile("a.txt"))), "a");
  EXPECT_TRUE(RecordedPath(Record("a.txt")));
}

TEST_F(TrashPosix, FromAnotherFilesystemItIsCopiedCheckedAndThenDeleted) {
  // Other lies on a different device than Home, so TrashFile cannot simply rename the item into
  // the trash.
  TOtherFilesystemFolder Other(Home.Path());
  if (!Other.Usable()) GTEST_SKIP() << "no second filesystem to write to";
  TTempFolder Outside;
  const fs::path File = Other.Path() / "file.bin";
  WriteFile(Str(File), Pattern(200003));
  fs::permissions(File, fs::perms(0640));
  // The modification time is taken before trashing, to compare it with the trashed copy's.
  const auto Written = fs::last_write_time(File);
  MakeTree(Other.Path() / "tree", Outside.Path());

  EXPECT_TRUE(WinFileManager->TrashFile(Str(File)));
  EXPECT_FALSE(fs::exists(File));
  EXPECT_EQ(ReadFile(Str(TrashedFile("file.bin"))), Pattern(200003));
  // The copy keeps mode 0640 and the exact modification time as well as the bytes.
  EXPECT_EQ(fs::status(TrashedFile("file.bin")).permissions(), fs::perms(0640));
  EXPECT_EQ(fs::last_write_time(TrashedFile("file.bin")), Written);
  EXPECT_EQ(RecordedPath(Record("file.bin")), File.string());

  EXPECT_TRUE(WinFileManager->TrashFile(Str(Other.Path() / "tree")));
  EXPECT_FALSE(fs::exists(Other.Path() / "tree"));
  ExpectTree(TrashedFile("tree"), Outside.Path());

  // Something that cannot be carried across (a socket) stops the whole move: the original stays
  // whole, and the trash keeps neither a part of the copy nor its record.
  fs::create_directories(Other.Path() / "with socket");
  WriteFile(Str(Other.Path() / "with socket" / "a.txt"), "a");
  // A Unix socket made by bind stays in the folder as a socket file after close.
  const int Sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(Sock, 0);
  sockaddr_un Addr{};
  Addr.sun_family = AF_UNIX;
  const std::string SockPath = (Other.Path() / "with socket" / "sock").string();
  // The path must leave room for a terminating zero in sun_path; Addr was zeroed, so the copy ends
  // with one.
  ASSERT_LT(SockPath.size(), sizeof Addr.sun_path);
  SockPath.copy(Addr.sun_path, SockPath.size());
  ASSERT_EQ(bind(Sock, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0);
  close(Sock);
  EXPECT_FALSE(WinFileManager->TrashFile(Str(Other.Path() / "with socket")));
  EXPECT_EQ(ReadFile(Str(Other.Path() / "with socket" / "a.txt")), "a");
  EXPECT_TRUE(fs::is_socket(Other.Path() / "with socket" / "sock"));
  // files/ and info/ still hold only the two earlier entries: no part of with socket and no record
  // for it.
  EXPECT_EQ(Names("files"), (std::set<std::string>{"file.bin", "tree"}));
  EXPECT_EQ(Names("info"), (std::set<std::string>{"file.bin.trashinfo", "tree.trashinfo"}));
}

// With a second argument TrashFile moves into that folder instead of the home trash; bin is not
// made beforehand, so the call has to create it.
TEST(TrashFileIntoPosix, AcrossFilesystemsAndThroughLinks) {
  TTempFolder T;
  TTempFolder Outside;
  WriteFile(Outside / u"file", "outside");
  TOtherFilesystemFolder Other(T.Path());
  // The cross-filesystem part runs only when /dev/shm lies on another device; the rest runs either
  // way.
  if (Other.Usable()) {
    MakeTree(Other.Path() / "tree", Outside.Path());
    EXPECT_TRUE(WinFileManager->TrashFile(Str(Other.Path() / "tree"), T / u"bin"));
    EXPECT_FALSE(fs::exists(Other.Path() / "tree"));
    ExpectTree(T.Path() / "bin" / "tree", Outside.Path());
  }

  // A link moves as itself.
  fs::create_directory_symlink(Outside.Path(), T.Path() / "link");
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"link", T / u"bin"));
  EXPECT_EQ(fs::read_symlink(T.Path() / "bin" / "link"), Outside.Path());
  EXPECT_EQ(ReadFile(Outside / u"file"), "outside");

  // A folder is not moved into itself by way of a link to it, nor is anything made in it.
  MakeTree(T.Path() / "tree", Outside.Path());
  fs::create_directory_symlink(T.Path() / "tree", T.Path() / "alias");
  // alias/sub resolves to tree/sub, inside the folder being moved, so both calls must fail.
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree", T / u"alias/sub"));
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree", T / u"alias/new/deeper"));
  // The failed call must not have created the missing folders of alias/new/deeper, which would lie
  // inside tree.
  EXPECT_FALSE(fs::exists(T.Path() / "tree" / "new"));
  ExpectTree(T.Path() / "tree", Outside.Path());
}
