// Any format text either formats or raises EConvertError; it never reads past the arguments.
#include "FuzzSupport.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String Fmt = FuzzText(Data, Size);
  const String Text = u"text";
  try {
    Format(Fmt, {int32_t(-7), Text, 2.5, int64_t(1) << 40, u'c', uint32_t(3)});
  } catch (const EConvertError&) {
  }
  return 0;
}
