// TCrsFileManager's web operations against a server of the test's own on 127.0.0.1.
#include "UtilityLib/CrsFileManage.h"

#include "../Platform/HttpTestServer.h"
#include "Platform/CodePage.h"
#include "Platform/FileSystem.h"
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

using namespace httptest;

namespace {

// More than one read block of text whose characters take several bytes in UTF-8: a block
// boundary falls inside a character.
std::string LongUtf8Text() {
  // The string grows from 1 byte in 5-byte steps, so it stops at 5001 bytes. In each step a 2-byte
  // and a 3-byte character leave three of every five byte offsets inside a character.
  std::string T = "a";
  while (T.size() < 5000) T += "\xC3\xA9\xE2\x82\xAC";  // é €
  return T;
}

// Maps a request path to a canned reply, and any other path gets a 404. One redirect goes to the
// server's own /ok and the other to a file address.
std::string Route(const std::string& Path) {
  if (Path == "/ok") return Response(200, "fine");
  if (Path == "/auth") return Response(401, "");
  if (Path == "/missing") return Response(404, "no such page");
  if (Path == "/broken") return Response(500, "oops");
  if (Path == "/to-ok") return Redirect("/ok");
  if (Path == "/to-file") return Redirect("file:///etc/passwd");
  // CR LF body: only the LF may split it.
  if (Path == "/lines") return Response(200, "a\r\nb");
  // The trailing LF must yield a final empty line.
  if (Path == "/trailing") return Response(200, "one\ntwo\n");
  if (Path == "/empty") return Response(200, "");
  if (Path == "/long") return Response(200, LongUtf8Text());
  return Response(404, "");
}

// Builds an absolute address on the test server, converted from UTF-8.
String Url(const TServer& Server, const char* Path) { return FromUtf8(Server.Url(Path)); }

// Copies the list into a vector so that a whole list can be compared in one EXPECT_EQ.
std::vector<String> Lines(const TStringList& L) {
  std::vector<String> Out;
  for (int32_t i = 0; i < L.Count(); ++i) Out.push_back(L.Strings(i));
  return Out;
}

}  // namespace

// 401 counts as existing, 404 and 500 do not. A redirect is followed to /ok, and the one to a file
// address is refused.
TEST(CrsFileManageWeb, ExistsWebTakes200And401Only) {
  TServer Server(Route);
  const struct {
    const char* Path;
    bool Exists;
  } Cases[] = {{"/ok", true},      {"/auth", true},    {"/missing", false},
               {"/broken", false}, {"/to-ok", true},   {"/to-file", false}};
  for (const auto& C : Cases) EXPECT_EQ(CrsFileManager->Exists_Web(Url(Server, C.Path)), C.Exists) << C.Path;
  // The agent name is the application's title: the program's name.
  EXPECT_EQ(FromUtf8(Server.LastUserAgent()), ChangeFileExt(ExtractFileName(ProgramFilePath()), u""));
  // Refused without any server: another scheme, and text that is no address.
  EXPECT_FALSE(CrsFileManager->Exists_Web(u"file:///etc/passwd"));
  EXPECT_FALSE(CrsFileManager->Exists_Web(u"not an address"));
}

TEST(CrsFileManageWeb, GetUrlFileContentGivesTheDocumentAndRefusesErrorPages) {
  TServer Server(Route);
  // Starts as "old" so the test shows that the content is replaced.
  String Content = u"old";
  EXPECT_TRUE(CrsFileManager->Get_UrlFileContent(Url(Server, "/to-ok"), Content));
  EXPECT_EQ(Content, u"fine");
  EXPECT_FALSE(CrsFileManager->Get_UrlFileContent(Url(Server, "/missing"), Content));
  // An empty body counts as failure, and Content is emptied, as the next line shows.
  EXPECT_FALSE(CrsFileManager->Get_UrlFileContent(Url(Server, "/empty"), Content));
  EXPECT_TRUE(Content.empty());
  EXPECT_FALSE(CrsFileManager->Get_UrlFileContent(Url(Server, "/to-file"), Content));
  EXPECT_TRUE(Content.empty());
}

TEST(CrsFileManageWeb, TextIsConvertedAsAWholeWithoutSplitCharacters) {
  const std::string Bytes = LongUtf8Text();
  String Expected;
  // The whole byte string converted in one call. Reading in blocks must give exactly this.
  ASSERT_TRUE(CodePageToText(Bytes, SystemAnsiCodePage(), Expected));
  TServer Server(Route);
  String Content;
  ASSERT_TRUE(CrsFileManager->Get_UrlFileContent(Url(Server, "/long"), Content));
  EXPECT_EQ(Content, Expected);
  // Only where the system code page is UTF-8 is the text valid as it stands, so a replacement
  // character there would mean a character was cut at a block boundary.
  if (SystemAnsiCodePage() == CodePageUtf8) {
    EXPECT_EQ(Content.find(u'\uFFFD'), String::npos);
  }
}

TEST(CrsFileManageWeb, LinesSplitAtLineFeedsOnly) {
  TServer Server(Route);
  TStringList L;
  // A stale entry, to show that the list is cleared before it is filled.
  L.Add(u"stale");
  ASSERT_TRUE(CrsFileManager->Get_UrlFileContent1(Url(Server, "/lines"), &L));
  // The CR stays on "a" because only LF splits.
  EXPECT_EQ(Lines(L), (std::vector<String>{u"a\r", u"b"}));
  ASSERT_TRUE(CrsFileManager->Get_UrlFileContent1(Url(Server, "/trailing"), &L));
  EXPECT_EQ(Lines(L), (std::vector<String>{u"one", u"two", u""}));
  // A failed fetch still leaves the list empty, as the next line checks.
  EXPECT_FALSE(CrsFileManager->Get_UrlFileContent1(Url(Server, "/missing"), &L));
  EXPECT_EQ(L.Count(), 0);
  // A null list is refused even for a good page.
  EXPECT_FALSE(CrsFileManager->Get_UrlFileContent1(Url(Server, "/ok"), nullptr));
}
