// The Linux registry store's file reader: any bytes are read or refused without harm, and a
// file it accepted, written back, reads again to the same tree (the same text once more).
#include "Platform/posix/RegistryStore.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // An odd first byte puts the header line in front, so that short runs reach the body too.
  std::string Text;
  if (Size > 0 && (Data[0] & 1)) Text = "QuendrickRegistry 1\n";
  Text.append(reinterpret_cast<const char*>(Data), Size);
  TRegStoreKey Root;
  size_t ErrorLine;
  if (!ParseRegistryStore(Text, Root, ErrorLine)) return 0;
  const std::string Written = SerializeRegistryStore(Root);
  TRegStoreKey Again;
  if (!ParseRegistryStore(Written, Again, ErrorLine)) std::abort();
  if (SerializeRegistryStore(Again) != Written) std::abort();
  return 0;
}
