// A small program for the process tests:
//   QkTestChild exit N          ends with exit code N
//   QkTestChild write N         writes N bytes of "0123456789" repeated, then ends
//   QkTestChild text T...       writes its arguments joined by "|" (bytes as given), then ends
//   QkTestChild stdin           reads standard input to its end and writes "read=<bytes>"
//   QkTestChild touch F T...    writes its arguments after F joined by "|" into the file F
//   QkTestChild sleep S         ends after S seconds (for tests that end it themselves)
//   QkTestChild hold F S        opens the file F for reading, creates F.ready, ends after S seconds
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string Mode = argv[1];
  if (Mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (Mode == "write" && argc == 3) {
    const long n = std::atol(argv[2]);
    std::string Out;
    for (long i = 0; i < n; ++i) Out += char('0' + i % 10);
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
  }
  if (Mode == "text") {
    std::string Out;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) Out += '|';
      Out += argv[i];
    }
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
  }
  if (Mode == "touch" && argc >= 3) {
    std::string Out;
    for (int i = 3; i < argc; ++i) {
      if (i > 3) Out += '|';
      Out += argv[i];
    }
    std::FILE* F = std::fopen(argv[2], "wb");
    if (!F) return 101;
    std::fwrite(Out.data(), 1, Out.size(), F);
    std::fclose(F);
    return 0;
  }
  if (Mode == "sleep" && argc == 3) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atol(argv[2])));
    return 0;
  }
  if (Mode == "hold" && argc == 4) {
    std::FILE* F = std::fopen(argv[2], "rb");
    if (!F) return 101;
    std::FILE* Ready = std::fopen((std::string(argv[2]) + ".ready").c_str(), "wb");
    if (!Ready) return 102;
    std::fclose(Ready);
    std::this_thread::sleep_for(std::chrono::seconds(std::atol(argv[3])));
    std::fclose(F);
    return 0;
  }
  if (Mode == "stdin") {
    long n = 0;
    while (std::fgetc(stdin) != EOF) ++n;
    std::printf("read=%ld", n);
    return 0;
  }
  return 100;
}
