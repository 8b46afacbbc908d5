#include "Platform/Http.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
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
  // Forgets the handle without closing it (it was closed elsewhere).
  void Release() { FH = nullptr; }

private:
  HINTERNET FH;
};

// Holds the whole request to its time limit: WinInet's own timeouts cover single waits only (and
// not every WinInet honours them), so when the time is up the session is closed from here, which
// makes the pending call return with an error.
class TWatchdog {
public:
  TWatchdog(HINTERNET Session, int32_t TimeoutMs)
      : FThread([this, Session, TimeoutMs] {
          std::unique_lock<std::mutex> Lock(FMutex);
          if (!FWake.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [this] { return FFinished; })) {
            InternetCloseHandle(Session);
            FFired = true;
          }
        }) {}
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;
  ~TWatchdog() { Finish(); }
  // Stops the watch; true when the time had run out and the session was closed.
  bool Finish() {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FFinished = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
    return FFired;
  }

private:
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FFinished = false;
  bool FFired = false;
  std::thread FThread;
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


bool Fetch(HINTERNET Session, TNetHandle& Connection, TNetHandle& Answer, const THttpRequest& Request,
           THttpResult& Result, const std::function<int64_t()>& TimeLeft);

// Sends a GET request for Url (http or https) on a connection of its own. The send and receive
// time limits are set on the connection, where every WinInet takes them over into the request.
bool OpenUrl(HINTERNET Session, const String& Url, DWORD Flags, int64_t TimeLeftMs, TNetHandle& Connection,
             TNetHandle& Answer) {
  URL_COMPONENTSW Parts{};
  Parts.dwStructSize = sizeof Parts;
  Parts.dwHostNameLength = Parts.dwUrlPathLength = Parts.dwExtraInfoLength = DWORD(-1);
  if (!InternetCrackUrlW(W(Url), DWORD(Url.size()), 0, &Parts)) return false;
  if (Parts.nScheme != INTERNET_SCHEME_HTTP && Parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  const std::wstring Host(Parts.lpszHostName, Parts.dwHostNameLength);
  std::wstring Object(Parts.lpszUrlPath, Parts.dwUrlPathLength);
  Object.append(Parts.lpszExtraInfo, Parts.dwExtraInfoLength);
  if (Object.empty()) Object = L"/";
  Answer.Reset();
  Connection.Reset(InternetConnectW(Session, Host.c_str(), Parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!Connection.Get()) return false;
  DWORD Limit = DWORD(TimeLeftMs > 0 ? TimeLeftMs : 1);
  InternetSetOptionW(Connection.Get(), INTERNET_OPTION_SEND_TIMEOUT, &Limit, sizeof Limit);
  InternetSetOptionW(Connection.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &Limit, sizeof Limit);
  const DWORD Secure = Parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
  Answer.Reset(HttpOpenRequestW(Connection.Get(), L"GET", Object.c_str(), nullptr, nullptr, nullptr, Flags | Secure, 0));
  if (!Answer.Get()) return false;
  InternetSetOptionW(Answer.Get(), INTERNET_OPTION_SEND_TIMEOUT, &Limit, sizeof Limit);
  InternetSetOptionW(Answer.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &Limit, sizeof Limit);
  return HttpSendRequestW(Answer.Get(), nullptr, 0, nullptr, 0);
}

}  // namespace

THttpResult HttpGet(const THttpRequest& Request) {
  THttpResult Result;
  if (!HttpSchemeAllowed(Request.Url)) return Result;
  const ULONGLONG Start = GetTickCount64();
  const std::function<int64_t()> TimeLeft = [&]() -> int64_t { return int64_t(Request.TotalTimeoutMs) - int64_t(GetTickCount64() - Start); };

  TNetHandle Session(InternetOpenW(W(Request.UserAgent),
                                   Request.AutoProxyDiscovery ? INTERNET_OPEN_TYPE_PRECONFIG
                                                              : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                   nullptr, nullptr, 0));
  if (!Session.Get()) return Result;
  DWORD Connect = DWORD(Request.ConnectTimeoutMs), Transfer = DWORD(Request.TotalTimeoutMs);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &Connect, sizeof Connect);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_SEND_TIMEOUT, &Transfer, sizeof Transfer);
  InternetSetOptionW(Session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &Transfer, sizeof Transfer);

  TNetHandle Connection, Answer;
  TWatchdog Watchdog(Session.Get(), Request.TotalTimeoutMs);
  const bool Done = Fetch(Session.Get(), Connection, Answer, Request, Result, TimeLeft);
  if (Watchdog.Finish()) {
    // The session and with it the request were closed when the time ran out.
    Answer.Release();
    Connection.Release();
    Session.Release();
    Result.Answered = false;
    Result.Status = 0;
    return Result;
  }
  if (!Done) {
    Result.Answered = false;
    Result.Status = 0;
  }
  return Result;
}

namespace {

bool Fetch(HINTERNET Session, TNetHandle& Connection, TNetHandle& Answer, const THttpRequest& Request,
           THttpResult& Result, const std::function<int64_t()>& TimeLeft) {
  // Redirects are followed here, not by WinInet, so that each target's scheme is checked first.
  // Certificate checks stay on: none of the INTERNET_FLAG_IGNORE_CERT_* flags is given.
  const DWORD Flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                      (Request.Reload ? INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE : 0);
  String Url = Request.Url;
  DWORD Status = 0;
  for (int32_t Hops = 0;; ++Hops) {
    if (!OpenUrl(Session, Url, Flags, TimeLeft(), Connection, Answer) || TimeLeft() <= 0) return false;
    DWORD Size = sizeof Status;
    if (!HttpQueryInfoW(Answer.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &Status, &Size, nullptr))
      return false;
    if (!IsRedirect(Status)) break;
    String Next;
    if (Hops >= HttpMaxRedirects || !RedirectTarget(Answer.Get(), Url, Next) || !HttpSchemeAllowed(Next))
      return false;
    Url = Next;
  }

  if (Request.WantBody) {
    char Block[2048];
    for (;;) {
      DWORD Got = 0;
      if (!InternetReadFile(Answer.Get(), Block, sizeof Block, &Got)) return false;
      if (Got == 0) break;
      Result.Body.append(Block, Got);
      if (TimeLeft() <= 0) return false;
    }
  }
  Result.Answered = true;
  Result.Status = int32_t(Status);
  return true;
}

}  // namespace
