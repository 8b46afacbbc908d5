#include "Platform/Http.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

#ifndef INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY
#define INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY 4
#endif

namespace {

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// Closes an internet handle on every way out.
class TNetHandle {
public:
  explicit TNetHandle(HINTERNET H = nullptr) : FH(H) {}
  TNetHandle(const TNetHandle&) = delete;
  TNetHandle& operator=(const TNetHandle&) = delete;
  ~TNetHandle() { Reset(); }
  HINTERNET Get() const { return FH; }
  void Reset(HINTERNET H = nullptr) {
    if (FH) InternetCloseHandle(FH);
    FH = H;
  }

private:
  HINTERNET FH;
};

bool IsRedirect(DWORD Status) {
  return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

// The Location of a redirect, resolved against the address that answered.
bool RedirectTarget(HINTERNET Request, const String& Base, String& Target) {
  DWORD Bytes = 0;
  HttpQueryInfoW(Request, HTTP_QUERY_LOCATION, nullptr, &Bytes, nullptr);
  if (Bytes == 0) return false;
  std::vector<wchar_t> Location(Bytes / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(Request, HTTP_QUERY_LOCATION, Location.data(), &Bytes, nullptr)) return false;
  DWORD Length = 0;
  InternetCombineUrlW(W(Base), Location.data(), nullptr, &Length, ICU_NO_ENCODE);
  if (Length == 0) return false;
  std::vector<wchar_t> Combined(Length + 1, L'\0');
  Length = DWORD(Combined.size());
  if (!InternetCombineUrlW(W(Base), Location.data(), Combined.data(), &Length, ICU_NO_ENCODE)) return false;
  Target.assign(reinterpret_cast<const char16_t*>(Combined.data()), Length);
  return true;
}

}  // namespace

THttpResult HttpGet(const THttpRequest& Request) {
  THttpResult Result;
  if (!HttpSchemeAllowed(Request.Url)) return Result;
  const ULONGLONG Start = GetTickCount64();
  const auto TimeLeft = [&]() -> int64_t { return int64_t(Request.TotalTimeoutMs) - int64_t(GetTickCount64() - Start); };

  TNetHandle Session(InternetOpenW(W(Request.UserAgent),
                                   Request.AutoProxyDiscovery ? INTERNET_OPEN_TYPE_PRECONFIG
                                                              : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                   nullptr, nullptr, 0));
  if (!Session.Get()) return Result;
  DWORD Connect = DWORD(Request.ConnectTimeoutMs), Transfer = DWORD(Request.TotalTimeoutMs);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &Connect, sizeof Connect);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_SEND_TIMEOUT, &Transfer, sizeof Transfer);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &Transfer, sizeof Transfer);

  // Redirects are followed here, not by WinInet, so that each target's scheme is checked first.
  // Certificate checks stay on: none of the INTERNET_FLAG_IGNORE_CERT_* flags is given.
  const DWORD Flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                      (Request.Reload ? INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE : 0);
  String Url = Request.Url;
  TNetHandle Answer;
  DWORD Status = 0;
  for (int32_t Hops = 0;; ++Hops) {
    Answer.Reset(InternetOpenUrlW(Session.Get(), W(Url), nullptr, 0, Flags, 0));
    if (!Answer.Get() || TimeLeft() <= 0) return Result;
    DWORD Size = sizeof Status;
    if (!HttpQueryInfoW(Answer.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &Status, &Size, nullptr))
      return Result;
    if (!IsRedirect(Status)) break;
    String Next;
    if (Hops >= HttpMaxRedirects || !RedirectTarget(Answer.Get(), Url, Next) || !HttpSchemeAllowed(Next))
      return Result;
    Url = Next;
  }

  if (Request.WantBody) {
    char Block[2048];
    for (;;) {
      DWORD Got = 0;
      if (!InternetReadFile(Answer.Get(), Block, sizeof Block, &Got)) return Result;
      if (Got == 0) break;
      Result.Body.append(Block, Got);
      if (TimeLeft() <= 0) return Result;
    }
  }
  Result.Answered = true;
  Result.Status = int32_t(Status);
  return Result;
}
