// The runtime's text forms: UTF-8 both ways, integer and float texts, string-list texts.
#include "FuzzSupport.h"
#include "Runtime/Classes.h"
#include "Runtime/SysString.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Decoding any bytes and encoding the result again is stable.
  const String Decoded = FromUtf8(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (FromUtf8(ToUtf8(Decoded)) != Decoded) std::abort();

  const String Text = FuzzText(Data, Size);
  int32_t I;
  int64_t L;
  double D;
  TryStrToInt(Text, I);
  TryStrToInt64(Text, L);
  TryStrToFloat(Text, D);

  // A list read from any comma text writes a comma text that reads back the same list.
  TStringList List;
  List.SetCommaText(Text);
  TStringList Again;
  Again.SetCommaText(List.CommaText());
  if (Again.Count() != List.Count()) std::abort();
  for (int32_t i = 0; i < List.Count(); ++i)
    if (Again[i] != List[i]) std::abort();
  List.SetText(Text);
  return 0;
}
