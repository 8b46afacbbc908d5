// TCrsFileManager: existence tests and fetches of documents over HTTP.
#include "UtilityLib/CrsFileManage.h"

#include "Platform/CodePage.h"
#include "Platform/FileSystem.h"
#include "Platform/Http.h"
#include "Platform/ProgramInfo.h"

namespace {

// Time limits of one request: the connection, and the whole request with its document.
constexpr int32_t WebConnectTimeoutMs = 15000;
constexpr int32_t WebTotalTimeoutMs = 120000;

constexpr int32_t StatusOk = 200, StatusUnauthorized = 401;

// The agent name of our requests: the application's title, its program name without extension.
String ApplicationTitle() {
  const String Title = ChangeFileExt(ExtractFileName(ProgramFilePath()), String());
  return Title.empty() ? String(u"Quendrick") : Title;
}

THttpRequest WebRequest(const String& Url) {
  THttpRequest Request;
  Request.Url = Url;
  Request.UserAgent = ApplicationTitle();
  Request.ConnectTimeoutMs = WebConnectTimeoutMs;
  Request.TotalTimeoutMs = WebTotalTimeoutMs;
  return Request;
}

}  // namespace

bool TCrsFileManager::Exists_Web(const String& sWeb) {
  THttpRequest Request = WebRequest(sWeb);
  Request.WantBody = false;
  Request.AutoProxyDiscovery = false;
  const THttpResult Answer = HttpGet(Request);
  return Answer.Answered && (Answer.Status == StatusOk || Answer.Status == StatusUnauthorized);
}

bool TCrsFileManager::Get_UrlFileContent(const String& sWebFile, String& sContent) {
  sContent.clear();
  THttpRequest Request = WebRequest(sWebFile);
  Request.Reload = true;
  const THttpResult Answer = HttpGet(Request);
  // The document is converted as a whole, so that no character is cut between two blocks.
  String Text;
  if (!Answer.Body.empty() && !CodePageToText(Answer.Body, SystemAnsiCodePage(), Text)) return false;
  sContent = std::move(Text);
  // An error page is not the document asked for.
  const bool Success = Answer.Answered && Answer.Status >= 200 && Answer.Status < 300;
  return Success && !sContent.empty();
}

bool TCrsFileManager::Get_UrlFileContent1(const String& sWebFile, TStringList* sContents) {
  if (!ProgramIsConsole() || !sContents) return false;
  sContents->Clear();
  String Content;
  if (!Get_UrlFileContent(sWebFile, Content)) return false;
  size_t From = 0;
  for (size_t At = Content.find(u'\n'); At != String::npos; At = Content.find(u'\n', From)) {
    sContents->Add(Content.substr(From, At - From));
    From = At + 1;
  }
  sContents->Add(Content.substr(From));
  return true;
}
