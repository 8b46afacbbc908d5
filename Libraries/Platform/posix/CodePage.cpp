#include "Platform/CodePage.h"

#include "Runtime/SysString.h"

#include <MarisaDict.hpp>
#include <Lexicon.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef QK_OPENCC_DATADIR
#define QK_OPENCC_DATADIR "/usr/share/opencc"
#endif

namespace {

// ---- code pages through iconv ----------------------------------------------------------------

struct TCharsetName {
  uint32_t CodePage;
  const char* Name;
};

// Windows code-page numbers and the iconv names of the same character sets. Numbers not listed
// are tried as "CP<number>", which glibc knows for most IBM and Windows pages.
constexpr TCharsetName CharsetNames[] = {
    {936, "GBK"},          {950, "CP950"},        {932, "CP932"},        {949, "CP949"},
    {54936, "GB18030"},    {20127, "ASCII"},      {20866, "KOI8-R"},     {21866, "KOI8-U"},
    {20932, "EUC-JP"},     {51949, "EUC-KR"},     {51932, "EUC-JP"},     {52936, "HZ"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {10000, "MACINTOSH"},
};

// The other way: a locale's character set name to its Windows number.
struct TCodesetNumber {
  const char* Codeset;
  uint32_t CodePage;
};
constexpr TCodesetNumber CodesetNumbers[] = {
    {"UTF-8", 65001},       {"UTF8", 65001},        {"ANSI_X3.4-1968", 20127}, {"ASCII", 20127},
    {"US-ASCII", 20127},    {"GBK", 936},           {"GB2312", 936},           {"EUC-CN", 936},
    {"GB18030", 54936},     {"BIG5", 950},          {"BIG5-HKSCS", 950},       {"CP950", 950},
    {"SHIFT_JIS", 932},     {"SJIS", 932},          {"CP932", 932},            {"EUC-JP", 20932},
    {"EUC-KR", 949},        {"CP949", 949},         {"KOI8-R", 20866},         {"KOI8-U", 21866},
    {"ISO-8859-1", 28591},  {"ISO-8859-2", 28592},  {"ISO-8859-3", 28593},     {"ISO-8859-4", 28594},
    {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},  {"ISO-8859-7", 28597},     {"ISO-8859-8", 28598},
    {"ISO-8859-9", 28599},  {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605},    {"CP1251", 1251},
    {"CP1252", 1252},       {"CP1255", 1255},       {"CP1256", 1256},          {"TIS-620", 874},
};

uint32_t ResolveCodePage(uint32_t CodePage) {
  // 0 and 3 are Windows' "the ANSI code page" and "the thread's ANSI code page".
  return (CodePage == 0 || CodePage == 3) ? SystemAnsiCodePage() : CodePage;
}

std::string CharsetName(uint32_t CodePage) {
  for (const auto& n : CharsetNames)
    if (n.CodePage == CodePage) return n.Name;
  return "CP" + std::to_string(CodePage);
}

// An iconv descriptor that closes itself. Descriptors keep shift state, so each conversion
// opens its own: that keeps the conversions safe to call from any thread.
class TIconv {
public:
  TIconv(const std::string& To, const std::string& From) : FCd(iconv_open(To.c_str(), From.c_str())) {}
  ~TIconv() {
    if (Ok()) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return FCd; }

private:
  iconv_t FCd;
};

// Bytes that Windows' tables give a character of their own and iconv's leave undefined: the
// unused positions of 1252 and 1251 stand for the C1 control of the same number, and in 932 the
// single bytes 0x80, 0xA0 and 0xFD to 0xFF for U+0080 and the private-use U+F8F0 to U+F8F3.
// Both directions map them, so bytes read and written again come back unchanged.
struct TOneToOneByte {
  uint32_t CodePage;
  uint8_t Byte;
  char16_t Char;
};
constexpr TOneToOneByte OneToOneBytes[] = {
    {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090},
    {1252, 0x9D, 0x009D}, {1251, 0x98, 0x0098}, {932, 0x80, 0x0080},  {932, 0xA0, 0xF8F0},
    {932, 0xFD, 0xF8F1},  {932, 0xFE, 0xF8F2},  {932, 0xFF, 0xF8F3},
};

const TOneToOneByte* FindByByte(uint32_t CodePage, uint8_t Byte) {
  for (const auto& b : OneToOneBytes)
    if (b.CodePage == CodePage && b.Byte == Byte) return &b;
  return nullptr;
}

const TOneToOneByte* FindByChar(uint32_t CodePage, char16_t Char) {
  for (const auto& b : OneToOneBytes)
    if (b.CodePage == CodePage && b.Char == Char) return &b;
  return nullptr;
}

// Runs the conversion to the end. At a unit iconv rejects, Reject appends what stands for it
// and returns how many input bytes that consumed (0: the default, Replacement for SkipUnit
// bytes). From UTF-16 a unit is one code unit, so a character outside the basic plane that the
// code page lacks gives two default characters, as WideCharToMultiByte writes it.
template <class TReject>
bool RunIconv(TIconv& Cd, const char* In, size_t InLen, std::string& Out, std::string_view Replacement,
              size_t SkipUnit, TReject Reject) {
  Out.clear();
  std::vector<char> Buf(InLen * 4 + 16);
  char* Src = const_cast<char*>(In);  // iconv's signature; the input is not written
  size_t SrcLeft = InLen;
  auto Convert = [&](char** From, size_t* FromLeft) {
    char* Dst = Buf.data();
    size_t DstLeft = Buf.size();
    size_t r = iconv(Cd.Get(), From, FromLeft, &Dst, &DstLeft);
    Out.append(Buf.data(), Buf.size() - DstLeft);
    return r;
  };
  while (SrcLeft > 0) {
    if (Convert(&Src, &SrcLeft) != size_t(-1) || errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) return false;
    if (const size_t Used = Reject(Src, SrcLeft, Out)) {
      Src += Used;
      SrcLeft -= Used;
      continue;
    }
    Out.append(Replacement);
    const size_t Skip = std::min(SkipUnit, SrcLeft);
    Src += Skip;
    SrcLeft -= Skip;
  }
  Convert(nullptr, nullptr);  // the closing shift sequence of stateful encodings
  return true;
}

// ---- Chinese script mapping through OpenCC's character dictionaries ---------------------------

using TCharMap = std::unordered_map<char32_t, char32_t>;

// Decodes one UTF-8 character that makes up the whole of S; 0 when S is not exactly one.
char32_t OneCodePoint(const std::string& S) {
  String W = FromUtf8(S);
  if (W.size() == 1) return W[0];
  if (W.size() == 2 && W[0] >= 0xD800 && W[0] <= 0xDBFF && W[1] >= 0xDC00 && W[1] <= 0xDFFF)
    return 0x10000 + ((char32_t(W[0]) - 0xD800) << 10) + (char32_t(W[1]) - 0xDC00);
  return 0;
}

// Loads a character dictionary into a map; the first candidate of an entry is its mapping, as
// a locale's one-to-one mapping gives one character per character.
bool LoadCharacterDictionary(const char* FileName, TCharMap& Map) {
  std::string Path = std::string(QK_OPENCC_DATADIR) + "/" + FileName;
  FILE* Fp = std::fopen(Path.c_str(), "rb");
  if (!Fp) return false;
  try {
    opencc::MarisaDictPtr Dict = opencc::MarisaDict::NewFromFile(Fp);
    std::fclose(Fp);
    Fp = nullptr;
    for (const auto& Entry : *Dict->GetLexicon()) {
      char32_t Key = OneCodePoint(Entry->Key());
      char32_t Value = Entry->NumValues() > 0 ? OneCodePoint(Entry->GetDefault()) : 0;
      if (Key && Value && Key != Value) Map.emplace(Key, Value);
    }
  } catch (...) {
    if (Fp) std::fclose(Fp);
    Map.clear();
    return false;
  }
  return !Map.empty();
}

struct TChineseMaps {
  TCharMap ToTraditional, ToSimplified;
  bool Loaded = false;
};

const TChineseMaps& ChineseMaps() {
  static TChineseMaps Maps;
  static std::once_flag Once;
  std::call_once(Once, [] {
    Maps.Loaded = LoadCharacterDictionary("STCharacters.ocd2", Maps.ToTraditional) &&
                  LoadCharacterDictionary("TSCharacters.ocd2", Maps.ToSimplified);
  });
  return Maps;
}

}  // namespace

uint32_t SystemAnsiCodePage() {
  // The character set of the locale the environment asks for (LC_ALL, LC_CTYPE, LANG), read
  // without changing the process's own locale.
  static const uint32_t CodePage = [] {
    std::string Name;
    if (locale_t Loc = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
      Name = nl_langinfo_l(CODESET, Loc);
      freelocale(Loc);
    } else {
      Name = nl_langinfo(CODESET);  // the environment names no usable locale: the current one
    }
    for (char& c : Name) c = char(std::toupper(uint8_t(c)));
    for (const auto& n : CodesetNumbers)
      if (Name == n.Codeset) return n.CodePage;
    if (Name.rfind("CP", 0) == 0 && Name.size() > 2 && Name.size() <= 7) {
      uint32_t v = 0;
      for (size_t i = 2; i < Name.size(); ++i) {
        if (Name[i] < '0' || Name[i] > '9') return CodePageUtf8;
        v = v * 10 + uint32_t(Name[i] - '0');
      }
      return v;
    }
    return CodePageUtf8;  // an unknown character set: UTF-8 loses no character
  }();
  return CodePage;
}

bool CodePageToText(std::string_view Bytes, uint32_t CodePage, String& Text) {
  CodePage = ResolveCodePage(CodePage);
  Text.clear();
  if (CodePage == CodePageUtf8) {
    Text = FromUtf8(Bytes);
    return true;
  }
  TIconv Cd("UTF-16LE", CharsetName(CodePage));
  if (!Cd.Ok()) return false;
  if (Bytes.empty()) return true;
  std::string Out;
  auto OneToOne = [CodePage](const char* At, size_t, std::string& To) -> size_t {
    const TOneToOneByte* b = FindByByte(CodePage, uint8_t(*At));
    if (!b) return 0;
    To += char(b->Char & 0xFF);  // UTF-16LE
    To += char(b->Char >> 8);
    return 1;
  };
  if (!RunIconv(Cd, Bytes.data(), Bytes.size(), Out, "\xFD\xFF", 1, OneToOne)) return false;
  Text.resize(Out.size() / 2);
  for (size_t i = 0; i < Text.size(); ++i)
    Text[i] = char16_t(uint8_t(Out[2 * i]) | (uint8_t(Out[2 * i + 1]) << 8));
  return true;
}

bool TextToCodePage(std::u16string_view Text, uint32_t CodePage, AnsiString& Bytes) {
  CodePage = ResolveCodePage(CodePage);
  Bytes.clear();
  if (CodePage == CodePageUtf8) {
    Bytes = ToUtf8(Text);  // an unpaired surrogate becomes U+FFFD, as Windows writes it
    return true;
  }
  TIconv Cd(CharsetName(CodePage), "UTF-16LE");
  if (!Cd.Ok()) return false;
  if (Text.empty()) return true;
  std::string In(Text.size() * 2, '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    In[2 * i] = char(Text[i] & 0xFF);
    In[2 * i + 1] = char(Text[i] >> 8);
  }
  auto OneToOne = [CodePage](const char* At, size_t Left, std::string& To) -> size_t {
    if (Left < 2) return 0;
    const TOneToOneByte* b = FindByChar(CodePage, char16_t(uint8_t(At[0]) | (uint8_t(At[1]) << 8)));
    if (!b) return 0;
    To += char(b->Byte);
    return 2;
  };
  return RunIconv(Cd, In.data(), In.size(), Bytes, "?", 2, OneToOne);
}

bool MapChineseScript(std::u16string_view Text, TChineseScript Target, String& Mapped) {
  Mapped.clear();
  const TChineseMaps& Maps = ChineseMaps();
  if (!Maps.Loaded) return false;
  const TCharMap& Map = Target == TChineseScript::Traditional ? Maps.ToTraditional : Maps.ToSimplified;
  Mapped.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t C = Text[i];
    if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00);
      ++i;
    }
    auto It = Map.find(C);
    AppendCodePoint(Mapped, It != Map.end() ? It->second : C);
  }
  return true;
}

bool ChineseScriptMappingAvailable() { return ChineseMaps().Loaded; }
