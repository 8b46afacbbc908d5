// HTTP GET against a server of the test's own on 127.0.0.1: status codes, documents, redirects
// that stay on http and https and those that leave them, the agent name and the time limit.
#include "Platform/Http.h"

#include "HttpTestServer.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

using namespace httptest;

namespace {

std::string Route(const std::string& Path) {
  if (Path == "/ok") return Response(200, "the document");
  if (Path == "/auth") return Response(401, "who are you");
  if (Path == "/missing") return Response(404, "not here");
  if (Path == "/broken") return Response(500, "oops");
  if (Path == "/empty") return Response(200, "");
  if (Path == "/to-ok") return Redirect("/ok");
  if (Path == "/to-ftp") return Redirect("ftp://127.0.0.1/secret");
  if (Path == "/to-file") return Redirect("file:///etc/passwd");
  if (Path == "/loop") return Redirect("/loop");
  if (Path == "/hang") return HangResponse;
  return Response(404, "");
}

THttpRequest Request(const std::string& Url) {
  THttpRequest R;
  R.Url = FromUtf8(Url);
  R.UserAgent = u"QkAgent";
  R.ConnectTimeoutMs = 5000;
  R.TotalTimeoutMs = 20000;
  return R;
}

}  // namespace

TEST(HttpGet, AnswersWithTheServersStatusAndDocument) {
  TServer Server(Route);
  const struct {
    const char* Path;
    int32_t Status;
    const char* Body;
  } Cases[] = {
      {"/ok", 200, "the document"}, {"/auth", 401, "who are you"}, {"/missing", 404, "not here"},
      {"/broken", 500, "oops"},     {"/empty", 200, ""},           {"/to-ok", 200, "the document"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    const THttpResult R = HttpGet(Request(Server.Url(C.Path)));
    EXPECT_TRUE(R.Answered);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_EQ(R.Body, C.Body);
  }
  EXPECT_EQ(Server.LastUserAgent(), "QkAgent");
}

TEST(HttpGet, StatusOnlyRequestsStillGiveTheStatus) {
  TServer Server(Route);
  for (const char* Path : {"/ok", "/auth", "/missing"}) {
    SCOPED_TRACE(Path);
    THttpRequest Req = Request(Server.Url(Path));
    Req.WantBody = false;
    const THttpResult R = HttpGet(Req);
    EXPECT_TRUE(R.Answered);
    EXPECT_GE(R.Status, 200);
    EXPECT_TRUE(R.Body.empty());
  }
}

TEST(HttpGet, RefusesOtherSchemesAlsoBehindARedirect) {
  TServer Server(Route);
  for (const char* Path : {"/to-ftp", "/to-file", "/loop"}) {
    SCOPED_TRACE(Path);
    EXPECT_FALSE(HttpGet(Request(Server.Url(Path))).Answered);
  }
  for (const char* Url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)", "", "http://", " http://x/"}) {
    SCOPED_TRACE(Url);
    EXPECT_FALSE(HttpGet(Request(Url)).Answered);
  }
}

TEST(HttpGet, TheSchemeCheckTakesHttpAndHttpsInAnyLetterCase) {
  const struct {
    const char16_t* Url;
    bool Allowed;
  } Cases[] = {
      {u"http://a/", true},  {u"HTTPS://a/", true}, {u"Http://a", true},     {u"https:/a", false},
      {u"ftp://a/", false}, {u"file:///x", false}, {u"-http://a", false},   {u"http://", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(HttpSchemeAllowed(C.Url), C.Allowed) << ToUtf8(C.Url);
}

TEST(HttpGet, GivesUpWhenTheServerStaysSilent) {
  TServer Server(Route);
  THttpRequest Req = Request(Server.Url("/hang"));
  Req.TotalTimeoutMs = 700;
  const THttpResult R = HttpGet(Req);
  EXPECT_FALSE(R.Answered);
}

TEST(HttpGet, AConnectionRefusedIsNoAnswer) {
  int Port = 0;
  {
    TServer Server(Route);  // a port that was just free and is closed again
    const std::string U = Server.Url("/");
    Port = std::stoi(U.substr(U.rfind(':') + 1));
  }
  EXPECT_FALSE(HttpGet(Request("http://127.0.0.1:" + std::to_string(Port) + "/ok")).Answered);
}
