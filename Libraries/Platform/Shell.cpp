/*
 * Percent-encodes text one UTF-8 byte at a time.
 */
#include "Platform/Shell.h"

#include "Runtime/SysString.h"

String PercentEncode(std::u16string_view Text, std::u16string_view AlsoKeep) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  String Out;
  for (unsigned char B : ToUtf8(Text)) {
    const bool Unreserved = (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') ||
                            (B >= '0' && B <= '9') || B == '-' || B == '.' || B == '_' || B == '~';
    // The B < 0x80 test keeps the bytes of a multibyte character encoded, whatever AlsoKeep holds.
    // For example, "é" becomes %C3%A9.
    if (Unreserved || (B < 0x80 && AlsoKeep.find(char16_t(B)) != std::u16string_view::npos)) {
      Out += char16_t(B);
    } else {
      Out += u'%';
      // B >> 4 takes the high hex digit and B & 15 the low one, so a space (0x20) gives %20.
      Out += char16_t(Hex[B >> 4]);
      Out += char16_t(Hex[B & 15]);
    }
  }
  return Out;
}
