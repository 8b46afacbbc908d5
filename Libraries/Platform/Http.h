// HTTP GET requests: the status code and, when wanted, the document. Only http and https
// addresses are fetched, also where a server redirects to another address; certificates are
// checked; the connection and the whole request have time limits. The machine's proxy settings
// apply.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <string_view>

struct THttpRequest {
  String Url;
  String UserAgent;
  int32_t ConnectTimeoutMs = 15000;
  int32_t TotalTimeoutMs = 60000;  // the whole request, redirects and document included
  bool WantBody = true;            // false: only the status code is wanted
  bool Reload = false;             // never a cached copy
  bool AutoProxyDiscovery = true;  // Windows: the preconfigured settings may discover a proxy
};

struct THttpResult {
  bool Answered = false;  // a server gave a final answer (its status code is in Status)
  int32_t Status = 0;
  AnsiString Body;        // the document's bytes as the server sent them (WantBody only)
};

// Follows at most this many redirects.
inline constexpr int32_t HttpMaxRedirects = 10;

// True for an address whose scheme is http or https (letter case aside).
bool HttpSchemeAllowed(std::u16string_view Url);

// Sends a GET request for Request.Url. An address of another scheme, a redirect to one, a
// failed connection, a certificate that does not verify and a run out of time give a result that
// is not Answered; Body then holds what had arrived.
THttpResult HttpGet(const THttpRequest& Request);
