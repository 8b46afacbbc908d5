/*
 * HttpGet makes one GET through libcurl's easy interface. It allows only http and https, redirects
 * included, up to HttpMaxRedirects hops, with peer and host verification and the request's own
 * timeouts. WriteBody collects the body into the result. When the caller wants no body, the
 * transfer is cut at the first body bytes and still counts as answered once a status arrived.
 */
#include "Platform/Http.h"

#include "Runtime/SysString.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// libcurl's global set-up is not thread-safe: once per process.
void GlobalInit() {
  static std::once_flag Once;
  // call_once runs the set-up exactly once, even when several threads make their first request
  // together.
  std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TEasyDeleter {
  void operator()(CURL* C) const { curl_easy_cleanup(C); }
};

// Passed to curl as WRITEDATA and handed back to WriteBody on each call.
struct TSink {
  bool WantBody = true;
  AnsiString* Body = nullptr;
};

size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
  auto* Sink = static_cast<TSink*>(User);
  // Without a wanted body the transfer stops at the first byte of the document: the status is known.
  if (!Sink->WantBody) return 0;
  // curl does not end the data with a zero, so the length is given explicitly.
  Sink->Body->append(Data, Size * Count);
  return Size * Count;
}

}  // namespace

THttpResult HttpGet(const THttpRequest& Request) {
  THttpResult Result;
  // A URL whose scheme HttpSchemeAllowed rejects gets the default result without touching curl.
  if (!HttpSchemeAllowed(Request.Url)) return Result;
  GlobalInit();
  std::unique_ptr<CURL, TEasyDeleter> Curl(curl_easy_init());
  if (!Curl) return Result;
  CURL* C = Curl.get();
  const std::string Url = ToUtf8(Request.Url), Agent = ToUtf8(Request.UserAgent);
  TSink Sink{Request.WantBody, &Result.Body};
  curl_easy_setopt(C, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(C, CURLOPT_USERAGENT, Agent.c_str());
  curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(C, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(C, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(C, CURLOPT_MAXREDIRS, long(HttpMaxRedirects));
  curl_easy_setopt(C, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(C, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(C, CURLOPT_CONNECTTIMEOUT_MS, long(Request.ConnectTimeoutMs));
  curl_easy_setopt(C, CURLOPT_TIMEOUT_MS, long(Request.TotalTimeoutMs));
  curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: callers may run threads
  curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(C, CURLOPT_WRITEDATA, &Sink);
  struct curl_slist* Headers = nullptr;
  // Reload asks caches on the way, HTTP/1.0 ones included, for a fresh copy.
  if (Request.Reload) {
    Headers = curl_slist_append(Headers, "Cache-Control: no-cache");
    Headers = curl_slist_append(Headers, "Pragma: no-cache");
    curl_easy_setopt(C, CURLOPT_HTTPHEADER, Headers);
  }
  const CURLcode Code = curl_easy_perform(C);
  long Status = 0;
  curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Status);
  // Freed only after the transfer, since curl reads the list during perform; an empty list is a
  // null pointer.
  curl_slist_free_all(Headers);
  // curl reports CURLE_WRITE_ERROR when WriteBody takes fewer bytes than given. That counts as
  // answered only when no body was wanted, and a status of 0 means no response came.
  Result.Answered = Status > 0 && (Code == CURLE_OK || (Code == CURLE_WRITE_ERROR && !Request.WantBody));
  Result.Status = Result.Answered ? int32_t(Status) : 0;
  return Result;
}
