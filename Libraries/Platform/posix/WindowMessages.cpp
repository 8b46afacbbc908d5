#include "Platform/WindowMessages.h"

#include "Runtime/SysString.h"

#include <map>
#include <mutex>

// Without a window system to ask, the process keeps its own table of names, handing out the
// identifiers in the same range and with the same case-blind matching as the system's atoms.
namespace {

struct TMessageTable {
  std::mutex Lock;
  std::map<String, uint32_t> Ids;  // by upper-cased name
  uint32_t Next = FirstRegisteredMessage;
};

TMessageTable& Table() {
  static TMessageTable T;
  return T;
}

}  // namespace

uint32_t RegisterNamedWindowMessage(const String& Name) {
  if (Name.empty()) return 0;
  String Key = AnsiUpperCase(Name);
  TMessageTable& T = Table();
  std::lock_guard<std::mutex> Guard(T.Lock);
  auto It = T.Ids.find(Key);
  if (It != T.Ids.end()) return It->second;
  if (T.Next > LastRegisteredMessage) return 0;
  uint32_t Id = T.Next++;
  T.Ids.emplace(std::move(Key), Id);
  return Id;
}
