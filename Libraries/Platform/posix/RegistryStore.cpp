/*
 * Holds a registry tree in memory and converts it to and from a line-based text store. Each key
 * keeps its subkeys sorted for binary search and its values in insertion order, all matched
 * through CompareNames. The writer emits the header, then per key a bracketed path line followed
 * by value lines of name, type word and data; the parser reads that back, creating keys along each
 * path and adding values to the key named last. Escapes keep every field on one line and bring any
 * UTF-16 unit, even an unpaired surrogate, back unchanged.
 */
#include "Platform/posix/RegistryStore.h"

#include "Platform/Registry.h"
#include "Runtime/SysString.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view HeaderLine = "QuendrickRegistry 1";
constexpr char16_t PathSeparator = u'\\';

// All key and value name matching goes through this one comparison, so the order FindSubKey and
// AddSubKey rely on agrees with their equality test.
int32_t CompareNames(const String& A, const String& B) { return AnsiCompareText(A, B); }

// ---- Text escapes ----
// Names and strings are UTF-8. "%XXXX" stands for the UTF-16 unit XXXX: the writer uses it for
// "%", '"', control characters and unpaired surrogates, so every line stays one line of text.


void AppendEscaped(std::string& Out, const String& Text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t C = Text[i];
    // A valid surrogate pair becomes one UTF-8 character: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (IsHighSurrogate(C) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      AppendUtf8(Out, 0x10000 + ((char32_t(C) - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00));
      ++i;
    } else if (C < 0x20 || C == 0x7F || C == u'%' || C == u'"' || IsHighSurrogate(C) || IsLowSurrogate(C)) {
      Out += '%';
      for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Hex[(C >> Shift) & 15];
    } else {
      AppendUtf8(Out, C);
    }
  }
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Decodes one strict UTF-8 sequence at Text[i]; false for a malformed one.
bool DecodeUtf8(std::string_view Text, size_t& i, char32_t& Cp) {
  const auto B0 = uint8_t(Text[i]);
  size_t Len;
  char32_t Min;
  if (B0 < 0x80) {
    Cp = B0;
    ++i;
    return true;
  }
  // Lead bytes C0, C1 and above F4 never start a valid sequence; Len and the Min that catches
  // overlong forms follow from the lead byte.
  if (B0 >= 0xC2 && B0 <= 0xDF) Len = 2, Min = 0x80, Cp = B0 & 0x1F;
  else if (B0 >= 0xE0 && B0 <= 0xEF) Len = 3, Min = 0x800, Cp = B0 & 0x0F;
  else if (B0 >= 0xF0 && B0 <= 0xF4) Len = 4, Min = 0x10000, Cp = B0 & 0x07;
  else return false;
  if (i + Len > Text.size()) return false;
  for (size_t k = 1; k < Len; ++k) {
    const auto B = uint8_t(Text[i + k]);
    if ((B & 0xC0) != 0x80) return false;
    Cp = (Cp << 6) | (B & 0x3F);
  }
  // E.g. E2 82 AC builds 0x2, 0x82, then 0x20AC, which is at least 0x800 and no surrogate, so it
  // is accepted.
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return false;
  i += Len;
  return true;
}

// Decodes escaped text from Text[i] up to (not including) the first unescaped Stop character,
// or to the end when Stop is 0. Raw control characters are refused.
bool DecodeEscaped(std::string_view Text, size_t& i, char Stop, String& Out) {
  Out.clear();
  while (i < Text.size() && (Stop == 0 || Text[i] != Stop)) {
    const char C = Text[i];
    // With Stop '"' the loop ends at a quote before this check, so a raw quote is refused only
    // where it is not the Stop, as inside a key path.
    if (uint8_t(C) < 0x20 || C == 0x7F || C == '"') return false;
    if (C == '%') {
      if (i + 5 > Text.size()) return false;
      int Unit = 0;
      for (size_t k = 1; k <= 4; ++k) {
        const int D = HexDigit(Text[i + k]);
        if (D < 0) return false;
        Unit = Unit * 16 + D;
      }
      // The unit goes in as it is, so %D800 gives back an unpaired surrogate and %0000 a null.
      Out += char16_t(Unit);
      i += 5;
      continue;
    }
    char32_t Cp;
    if (!DecodeUtf8(Text, i, Cp)) return false;
    AppendCodePoint(Out, Cp);
  }
  return Stop == 0 || i < Text.size();
}

// A quoted string at Text[i]: '"', escaped text, '"'.
bool DecodeQuoted(std::string_view Text, size_t& i, String& Out) {
  if (i >= Text.size() || Text[i] != '"') return false;
  ++i;
  if (!DecodeEscaped(Text, i, '"', Out)) return false;
  ++i;  // the closing quote
  return true;
}

bool DecodeHexBytes(std::string_view Text, std::vector<uint8_t>& Bytes) {
  // Two digits per byte, either case: "0a1B" gives 0A 1B; empty text gives no bytes.
  if (Text.size() % 2 != 0) return false;
  Bytes.resize(Text.size() / 2);
  for (size_t k = 0; k < Bytes.size(); ++k) {
    const int Hi = HexDigit(Text[2 * k]), Lo = HexDigit(Text[2 * k + 1]);
    if (Hi < 0 || Lo < 0) return false;
    Bytes[k] = uint8_t(Hi * 16 + Lo);
  }
  return true;
}

bool ParseTypeNumber(std::string_view Text, uint32_t& Type) {
  // Ten digits cannot overflow the 64-bit sum but can exceed 32 bits, as 4294967296 does, which
  // the check below refuses.
  if (Text.empty() || Text.size() > 10) return false;
  uint64_t V = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return false;
    V = V * 10 + uint64_t(C - '0');
  }
  if (V > UINT32_MAX) return false;
  Type = uint32_t(V);
  return true;
}

// UTF-16 units low byte first plus a null unit: "A" gives 41 00 00 00, the form IsStoredText looks
// for when writing.
std::vector<uint8_t> StringBytes(const String& Text) {
  std::vector<uint8_t> Bytes;
  Bytes.reserve(Text.size() * 2 + 2);
  for (char16_t C : Text) {
    Bytes.push_back(uint8_t(C & 0xFF));
    Bytes.push_back(uint8_t(C >> 8));
  }
  Bytes.push_back(0);
  Bytes.push_back(0);
  return Bytes;
}

// "name"=type:data, or @=type:data for the default value.
bool ParseValueLine(std::string_view Line, TRegStoreKey& Key) {
  size_t i = 0;
  String Name;
  // The default value has the empty name; a quoted "" name reaches the same value.
  if (Line[0] == '@') i = 1;
  else if (!DecodeQuoted(Line, i, Name)) return false;
  // A second line for a name already in this key fails the whole parse instead of overwriting.
  if (!ValidRegValueName(Name) || Key.FindValue(Name)) return false;  // one value of a name
  if (i >= Line.size() || Line[i] != '=') return false;
  ++i;
  const size_t Colon = Line.find(':', i);
  if (Colon == std::string_view::npos) return false;
  const std::string_view TypeText = Line.substr(i, Colon - i);
  const std::string_view Data = Line.substr(Colon + 1);
  uint32_t Type;
  std::vector<uint8_t> Bytes;
  if (TypeText == "sz" || TypeText == "expand_sz") {
    Type = TypeText == "sz" ? rdtString : rdtExpandString;
    size_t k = 0;
    String Text;
    if (!DecodeQuoted(Data, k, Text) || k != Data.size()) return false;
    Bytes = StringBytes(Text);
  } else if (TypeText == "dword") {
    std::vector<uint8_t> BigEndian;
    // The text is the number big-endian; reversing gives the stored little-endian bytes: 0000012c
    // becomes 2C 01 00 00, i.e. 300.
    if (Data.size() != 8 || !DecodeHexBytes(Data, BigEndian)) return false;
    Type = rdtDWord;
    Bytes.assign(BigEndian.rbegin(), BigEndian.rend());
  } else if (TypeText == "binary") {
    Type = rdtBinary;
    if (!DecodeHexBytes(Data, Bytes)) return false;
  } else if (TypeText.size() > 5 && TypeText.substr(0, 4) == "hex(" && TypeText.back() == ')') {
    if (!ParseTypeNumber(TypeText.substr(4, TypeText.size() - 5), Type)) return false;
    if (!DecodeHexBytes(Data, Bytes)) return false;
  } else {
    return false;
  }
  Key.SetValue(Name, Type, std::move(Bytes));
  return true;
}

// ---- Writing ----

void AppendHex(std::string& Out, const uint8_t* Bytes, size_t Size) {
  static constexpr char Hex[] = "0123456789abcdef";
  for (size_t k = 0; k < Size; ++k) {
    Out += Hex[Bytes[k] >> 4];
    Out += Hex[Bytes[k] & 15];
  }
}

// A string value that reads back to the same bytes: UTF-16 units and one terminating null.
bool IsStoredText(const TRegStoreValue& V) {
  // Only then does dropping the final null unit and re-encoding give back the same bytes.
  const size_t n = V.Bytes.size();
  return (V.Type == rdtString || V.Type == rdtExpandString) && n >= 2 && n % 2 == 0 && V.Bytes[n - 1] == 0 &&
         V.Bytes[n - 2] == 0;
}

void AppendValue(std::string& Out, const TRegStoreValue& V) {
  if (V.Name.empty()) {
    Out += '@';
  } else {
    Out += '"';
    AppendEscaped(Out, V.Name);
    Out += '"';
  }
  Out += '=';
  if (IsStoredText(V)) {
    String Text;
    // Stops before the last unit: 6 bytes give units at 0 and 2, dropping the terminator; inner
    // nulls stay and are escaped as %0000.
    for (size_t k = 0; k + 2 < V.Bytes.size(); k += 2) Text += char16_t(V.Bytes[k] | (V.Bytes[k + 1] << 8));
    Out += V.Type == rdtString ? "sz:\"" : "expand_sz:\"";
    AppendEscaped(Out, Text);
    Out += '"';
  } else if (V.Type == rdtDWord && V.Bytes.size() == 4) {
    const uint8_t BigEndian[4] = {V.Bytes[3], V.Bytes[2], V.Bytes[1], V.Bytes[0]};
    Out += "dword:";
    AppendHex(Out, BigEndian, 4);
  } else {
    // A string type that fails IsStoredText also lands here, as hex(n) with its decimal type
    // number, and reads back to the same type and bytes.
    Out += V.Type == rdtBinary ? std::string("binary:") : "hex(" + std::to_string(V.Type) + "):";
    AppendHex(Out, V.Bytes.data(), V.Bytes.size());
  }
  Out += '\n';
}

void AppendKey(std::string& Out, const TRegStoreKey& Key, const String& Path) {
  Out += '[';
  AppendEscaped(Out, Path);
  Out += "]\n";
  for (const TRegStoreValue& V : Key.Values) AppendValue(Out, V);
  // Every key writes its header even without values, so empty keys survive a reload; subkey paths
  // join names with a backslash.
  for (const auto& Sub : Key.SubKeys) AppendKey(Out, *Sub, Path.empty() ? Sub->Name : Path + PathSeparator + Sub->Name);
}

}  // namespace

// ---- The tree ----

TRegStoreKey* TRegStoreKey::FindSubKey(const String& SubName) const {
  auto It = std::lower_bound(SubKeys.begin(), SubKeys.end(), SubName,
                             [](const auto& K, const String& N) { return CompareNames(K->Name, N) < 0; });
  return It != SubKeys.end() && CompareNames((*It)->Name, SubName) == 0 ? It->get() : nullptr;
}

TRegStoreKey& TRegStoreKey::AddSubKey(const String& SubName) {
  auto It = std::lower_bound(SubKeys.begin(), SubKeys.end(), SubName,
                             [](const auto& K, const String& N) { return CompareNames(K->Name, N) < 0; });
  // An existing key of that name is returned as it is, so adding a path twice creates nothing new
  // and SubKeys stays sorted.
  if (It != SubKeys.end() && CompareNames((*It)->Name, SubName) == 0) return **It;
  auto Key = std::make_unique<TRegStoreKey>();
  Key->Name = SubName;
  return **SubKeys.insert(It, std::move(Key));
}

bool TRegStoreKey::DeleteSubKey(const String& SubName) {
  for (auto It = SubKeys.begin(); It != SubKeys.end(); ++It)
    if (CompareNames((*It)->Name, SubName) == 0) {
      SubKeys.erase(It);
      return true;
    }
  return false;
}

const TRegStoreValue* TRegStoreKey::FindValue(const String& ValueName) const {
  for (const TRegStoreValue& V : Values)
    if (CompareNames(V.Name, ValueName) == 0) return &V;
  return nullptr;
}

void TRegStoreKey::SetValue(const String& ValueName, uint32_t Type, std::vector<uint8_t> Bytes) {
  for (TRegStoreValue& V : Values)
    if (CompareNames(V.Name, ValueName) == 0) {
      V.Type = Type;
      V.Bytes = std::move(Bytes);
      return;
    }
  // An existing value keeps its place in Values; a new one goes at the end, so written order
  // follows first insertion.
  Values.push_back({ValueName, Type, std::move(Bytes)});
}

bool TRegStoreKey::DeleteValue(const String& ValueName) {
  for (auto It = Values.begin(); It != Values.end(); ++It)
    if (CompareNames(It->Name, ValueName) == 0) {
      Values.erase(It);
      return true;
    }
  return false;
}

bool SplitRegPath(const String& Path, std::vector<String>& Names) {
  Names.clear();
  if (Path.empty()) return true;
  size_t Start = 0;
  for (;;) {
    const size_t End = std::min(Path.find(PathSeparator, Start), Path.size());
    // Empty parts from a leading, trailing or doubled separator, an overlong part, or more than
    // RegMaxKeyDepth parts refuse the path: "A\B" gives {A, B}, "A\" fails.
    if (End == Start || End - Start > RegMaxKeyNameLength || Names.size() == RegMaxKeyDepth) return false;
    Names.push_back(Path.substr(Start, End - Start));
    if (End == Path.size()) return true;
    Start = End + 1;
  }
}

bool ValidRegValueName(const String& Name) { return Name.size() <= RegMaxValueNameLength; }

TRegStoreKey* FindRegStoreKey(const TRegStoreKey& Root, const std::vector<String>& Names) {
  // The cast lets the same lookup serve writers; a caller changing the result must have passed a
  // tree it may change.
  auto* Key = const_cast<TRegStoreKey*>(&Root);
  for (const String& N : Names)
    if (!(Key = Key->FindSubKey(N))) return nullptr;
  return Key;
}

bool ParseRegistryStore(std::string_view Text, TRegStoreKey& Root, size_t& ErrorLine) {
  ErrorLine = 0;
  if (Text.size() > RegMaxStoreFileSize) return false;
  bool SawHeader = false;
  TRegStoreKey* Current = &Root;
  size_t LineNo = 0;
  for (size_t Pos = 0; Pos < Text.size();) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    ++LineNo;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    // Blank and comment lines are skipped even before the header, so a text with nothing else, or
    // an empty one, parses as an empty tree.
    if (Line.empty() || Line[0] == ';' || Line[0] == '#') continue;
    // Set before each check, so on failure ErrorLine is the line that failed; on success it is
    // reset to 0.
    ErrorLine = LineNo;
    if (!SawHeader) {
      if (Line != HeaderLine) return false;
      SawHeader = true;
      continue;
    }
    if (Line[0] == '[') {
      if (Line.back() != ']' || Line.size() < 2) return false;
      std::string_view Inner = Line.substr(1, Line.size() - 2);
      size_t i = 0;
      String Path;
      std::vector<String> Names;
      if (!DecodeEscaped(Inner, i, 0, Path) || !SplitRegPath(Path, Names)) return false;
      // Each header restarts from the root and creates any missing keys on its path; "[]" selects
      // the root, and a repeated header returns to the same key.
      Current = &Root;
      for (const String& N : Names) Current = &Current->AddSubKey(N);
    } else if (Line[0] == '@' || Line[0] == '"') {
      if (!ParseValueLine(Line, *Current)) return false;
    } else {
      return false;
    }
  }
  ErrorLine = 0;
  return true;
}

std::string SerializeRegistryStore(const TRegStoreKey& Root) {
  std::string Out(HeaderLine);
  Out += '\n';
  // The root's header is written only when it has values, since values before any header already
  // go to the root.
  if (!Root.Values.empty()) {
    Out += "[]\n";
    for (const TRegStoreValue& V : Root.Values) AppendValue(Out, V);
  }
  for (const auto& Sub : Root.SubKeys) AppendKey(Out, *Sub, Sub->Name);
  return Out;
}
