// Quoting and splitting are inverse: the arguments of any command line survive a round trip.
// (The program name, first, follows simpler rules of its own and is left out.)
#include "FuzzSupport.h"
#include "Platform/Process.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<String> Args = SplitCommandLine(FuzzText(Data, Size));
  String Joined = u"program";
  for (size_t i = 1; i < Args.size(); ++i) Joined += u' ' + QuoteCommandLineArg(Args[i]);
  std::vector<String> Again = SplitCommandLine(Joined);
  Again.erase(Again.begin());
  if (Args.size() > 1 && !std::equal(Again.begin(), Again.end(), Args.begin() + 1, Args.end())) std::abort();
  return 0;
}
