#include "Platform/CodePage.h"

#include <windows.h>

#include <climits>
#include <mutex>

namespace {

// A real code page, or one of the pseudo pages CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP that
// the conversion functions accept but IsValidCodePage does not.
bool Convertible(uint32_t CodePage) { return CodePage <= CP_THREAD_ACP || IsValidCodePage(CodePage); }

const wchar_t* Wide(std::u16string_view S) { return reinterpret_cast<const wchar_t*>(S.data()); }

bool LocaleMap(std::u16string_view Text, DWORD Flags, String& Mapped) {
  Mapped.clear();
  if (Text.empty()) return true;
  if (Text.size() > size_t(INT_MAX)) return false;
  int n = LCMapStringW(LOCALE_USER_DEFAULT, Flags, Wide(Text), int(Text.size()), nullptr, 0);
  if (n <= 0) return false;
  Mapped.resize(size_t(n));
  n = LCMapStringW(LOCALE_USER_DEFAULT, Flags, Wide(Text), int(Text.size()),
                   reinterpret_cast<wchar_t*>(Mapped.data()), n);
  if (n <= 0) {
    Mapped.clear();
    return false;
  }
  Mapped.resize(size_t(n));
  return true;
}

}  // namespace

uint32_t SystemAnsiCodePage() { return GetACP(); }

bool CodePageToText(std::string_view Bytes, uint32_t CodePage, String& Text) {
  Text.clear();
  if (!Convertible(CodePage)) return false;
  if (Bytes.empty()) return true;
  if (Bytes.size() > size_t(INT_MAX)) return false;
  int n = MultiByteToWideChar(CodePage, 0, Bytes.data(), int(Bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  Text.resize(size_t(n));
  n = MultiByteToWideChar(CodePage, 0, Bytes.data(), int(Bytes.size()), reinterpret_cast<wchar_t*>(Text.data()), n);
  if (n <= 0) {
    Text.clear();
    return false;
  }
  Text.resize(size_t(n));
  return true;
}

bool TextToCodePage(std::u16string_view Text, uint32_t CodePage, AnsiString& Bytes) {
  Bytes.clear();
  if (!Convertible(CodePage)) return false;
  if (Text.empty()) return true;
  if (Text.size() > size_t(INT_MAX)) return false;
  int n = WideCharToMultiByte(CodePage, 0, Wide(Text), int(Text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  Bytes.resize(size_t(n));
  n = WideCharToMultiByte(CodePage, 0, Wide(Text), int(Text.size()), Bytes.data(), n, nullptr, nullptr);
  if (n <= 0) {
    Bytes.clear();
    return false;
  }
  Bytes.resize(size_t(n));
  return true;
}

bool ChineseScriptMappingAvailable() {
  // Wine, for one, accepts LCMAP_SIMPLIFIED_CHINESE and LCMAP_TRADITIONAL_CHINESE but returns
  // the text unchanged. A mapping that maps nothing would pass unconverted characters off as
  // converted, so try one well-known pair each way (U+56FD and U+570B, "country") once.
  static bool Available = false;
  static std::once_flag Once;
  std::call_once(Once, [] {
    String Trad, Simp;
    Available = LocaleMap(u"\u56FD", LCMAP_TRADITIONAL_CHINESE, Trad) && Trad == u"\u570B" &&
                LocaleMap(u"\u570B", LCMAP_SIMPLIFIED_CHINESE, Simp) && Simp == u"\u56FD";
  });
  return Available;
}

bool MapChineseScript(std::u16string_view Text, TChineseScript Target, String& Mapped) {
  Mapped.clear();
  if (!ChineseScriptMappingAvailable()) return false;
  return LocaleMap(Text, Target == TChineseScript::Traditional ? LCMAP_TRADITIONAL_CHINESE : LCMAP_SIMPLIFIED_CHINESE,
                   Mapped);
}
