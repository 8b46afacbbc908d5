// A small HTTP server on 127.0.0.1 for the tests of the HTTP fetches: it answers each request on
// a thread of its own with the raw response a handler composes for the request's path, and
// closes the connection. A handler that returns HangResponse keeps the connection silent for ten
// seconds (or until the server stops), so that the client runs into its time limit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using TSocket = SOCKET;
inline void CloseSocket(TSocket S) { closesocket(S); }
constexpr TSocket NoSocket = INVALID_SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using TSocket = int;
inline void CloseSocket(TSocket S) { close(S); }
constexpr TSocket NoSocket = -1;
#endif

namespace httptest {

inline const std::string HangResponse = "<hang>";

// "HTTP/1.1 <Status>" with the extra header lines and the body.
inline std::string Response(int Status, const std::string& Body, const std::string& ExtraHeaders = "") {
  return "HTTP/1.1 " + std::to_string(Status) + " Status\r\nContent-Length: " + std::to_string(Body.size()) +
         "\r\nConnection: close\r\n" + ExtraHeaders + "\r\n" + Body;
}

inline std::string Redirect(const std::string& Location) {
  return Response(302, "", "Location: " + Location + "\r\n");
}

class TServer {
public:
  using THandler = std::function<std::string(const std::string& Path)>;

  explicit TServer(THandler Handler) : FHandler(std::move(Handler)) {
#ifdef _WIN32
    WSADATA Data;
    WSAStartup(MAKEWORD(2, 2), &Data);
#endif
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = 0;
    bind(FListener, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr);
    listen(FListener, 16);
    socklen_t Len = sizeof Addr;
    getsockname(FListener, reinterpret_cast<sockaddr*>(&Addr), &Len);
    FPort = ntohs(Addr.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TServer() {
    FStop = true;
    FThread.join();
    CloseSocket(FListener);
#ifdef _WIN32
    WSACleanup();
#endif
  }
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + std::to_string(FPort) + Path; }
  // The User-Agent header of the last request.
  std::string LastUserAgent() {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FUserAgent;
  }

private:
  bool Readable(TSocket S, int Ms) {
    fd_set Set;
    FD_ZERO(&Set);
    FD_SET(S, &Set);
    timeval Tv{0, Ms * 1000};
    return select(int(S + 1), &Set, nullptr, nullptr, &Tv) > 0;
  }

  void Serve() {
    while (!FStop) {
      if (!Readable(FListener, 50)) continue;
      TSocket Client = accept(FListener, nullptr, nullptr);
      if (Client == NoSocket) continue;
      Answer(Client);
      CloseSocket(Client);
    }
  }

  void Answer(TSocket Client) {
    std::string Request;
    char Buf[4096];
    while (Request.find("\r\n\r\n") == std::string::npos && !FStop) {
      if (!Readable(Client, 50)) continue;
      const int Got = int(recv(Client, Buf, sizeof Buf, 0));
      if (Got <= 0) return;
      Request.append(Buf, size_t(Got));
    }
    const size_t PathStart = Request.find(' ') + 1, PathEnd = Request.find(' ', PathStart);
    const std::string Path = Request.substr(PathStart, PathEnd - PathStart);
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      const size_t At = Request.find("User-Agent: ");
      FUserAgent = At == std::string::npos ? "" : Request.substr(At + 12, Request.find("\r\n", At) - At - 12);
    }
    const std::string Reply = FHandler(Path);
    if (Reply == HangResponse) {
      // Bounded, so that a client that fails to give up fails its test instead of hanging it.
      for (int i = 0; i < 500 && !FStop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    for (size_t Sent = 0; Sent < Reply.size();) {
      const int Put = int(send(Client, Reply.data() + Sent, int(Reply.size() - Sent), 0));
      if (Put <= 0) break;
      Sent += size_t(Put);
    }
  }

  THandler FHandler;
  TSocket FListener = NoSocket;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::mutex FMutex;
  std::string FUserAgent;
};

}  // namespace httptest
