/*
 * TMemIniFile keeps a whole settings file in memory as a vector of sections, each a vector of
 * key/value entries, both in the order first seen. The constructor reads the file's bytes and
 * hands them to SetBytes, which parses them. Every read and write finds its section through Find,
 * which compares names with SameText. GetBytes turns the held sections back into text, and
 * UpdateFile writes that text over the file. Find returns pointers into FSections, so a pointer is
 * only good until the next push_back.
 */
#include "Platform/IniFile.h"

#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Runtime/SysString.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

String TrimBlanks(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlank(S[b])) ++b;
  while (e > b && IsBlank(S[e - 1])) --e;
  return String(S.substr(b, e - b));
}

std::filesystem::path PathOf(const String& FileName) { return std::filesystem::path(FileName); }

}  // namespace

TMemIniFile::TMemIniFile(const String& FileName) : FFileName(FileName) {
  // A missing file still keeps FFileName, so UpdateFile can create the file later.
  if (FileName.empty() || !FileExists(FileName)) return;
  std::ifstream In(PathOf(FileName), std::ios::binary);
  if (!In) return;
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  SetBytes(Bytes);
}

void TMemIniFile::SetBytes(std::string_view Bytes) {
  FSections.clear();
  if (Bytes.starts_with("\xEF\xBB\xBF")) Bytes.remove_prefix(3);
  const String Text = FromUtf8(Bytes);
  TSection* Current = nullptr;
  size_t Pos = 0;
  // The `<=` lets the last line be parsed even when no line break ends it. A text that ends in
  // "\n" yields one more empty line, which is skipped.
  while (Pos <= Text.size()) {
    size_t End = Text.find_first_of(u"\r\n", Pos);
    if (End == String::npos) End = Text.size();
    const String Line = TrimBlanks(std::u16string_view(Text).substr(Pos, End - Pos));
    // For CR LF, the CR ends the line and the LF then gives an empty line, which is skipped.
    Pos = End + 1;
    if (Line.empty() || Line[0] == u';') continue;
    if (Line[0] == u'[') {
      const size_t Close = Line.find(u']');
      // In "[Main]", Close is 5 and substr(1, 4) gives "Main". A header with no ']' takes the rest
      // of the line as its name.
      const String Name = TrimBlanks(std::u16string_view(Line).substr(1, Close == String::npos ? String::npos : Close - 1));
      // A repeated header reopens the earlier section, so its keys are merged into it.
      Current = Find(Name);
      if (!Current) {
        FSections.push_back({Name, {}});
        Current = &FSections.back();
      }
      continue;
    }
    const size_t Eq = Line.find(u'=');
    // Lines that come before any header, and lines without '=', are dropped.
    if (!Current || Eq == String::npos) continue;
    const String Key = TrimBlanks(std::u16string_view(Line).substr(0, Eq));
    if (Key.empty()) continue;
    // The first of two equal keys is the one the platform's reader finds.
    bool Seen = false;
    for (const TEntry& E : Current->Entries) Seen = Seen || SameText(E.Key, Key);
    // The value is everything after the first '=', so "a=b=c" gives key "a" and value "b=c".
    if (!Seen) Current->Entries.push_back({Key, TrimBlanks(std::u16string_view(Line).substr(Eq + 1))});
  }
}

// Comments and dropped lines are not kept. The output uses only CR LF and puts a blank line after
// each section.
std::string TMemIniFile::GetBytes() const {
  std::string Out;
  for (const TSection& S : FSections) {
    Out.append(1, '[').append(ToUtf8(S.Name)).append("]\r\n");
    for (const TEntry& E : S.Entries) Out.append(ToUtf8(E.Key)).append(1, '=').append(ToUtf8(E.Value)).append("\r\n");
    Out += "\r\n";
  }
  return Out;
}

const TMemIniFile::TSection* TMemIniFile::Find(const String& Section) const {
  for (const TSection& S : FSections)
    if (SameText(S.Name, Section)) return &S;
  return nullptr;
}

TMemIniFile::TSection* TMemIniFile::Find(const String& Section) {
  // The non-const overload reuses the const search, so both match names the same way.
  return const_cast<TSection*>(static_cast<const TMemIniFile*>(this)->Find(Section));
}

bool TMemIniFile::SectionExists(const String& Section) const { return Find(Section) != nullptr; }

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) const {
  if (const TSection* S = Find(Section))
    for (const TEntry& E : S->Entries)
      if (SameText(E.Key, Ident)) return true;
  return false;
}

int32_t TMemIniFile::KeyCount(const String& Section) const {
  const TSection* S = Find(Section);
  return S ? int32_t(S->Entries.size()) : 0;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  if (const TSection* S = Find(Section))
    for (const TEntry& E : S->Entries)
      if (SameText(E.Key, Ident)) return E.Value;
  return Default;
}

int32_t TMemIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) const {
  int32_t V;
  return TryStrToInt(ReadString(Section, Ident, String()), V) ? V : Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  // Breaks become blanks and the result is trimmed: "a\nb " is stored as "a b", the same value
  // SetBytes would read back.
  String Clean = Value;
  for (char16_t& C : Clean)
    if (C == u'\r' || C == u'\n') C = u' ';
  Clean = TrimBlanks(Clean);
  TSection* S = Find(Section);
  if (!S) {
    // A new section goes at the end, and so does a new key.
    FSections.push_back({Section, {}});
    S = &FSections.back();
  }
  for (TEntry& E : S->Entries)
    if (SameText(E.Key, Ident)) {
      E.Value = Clean;
      return;
    }
  S->Entries.push_back({Ident, Clean});
}

void TMemIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

void TMemIniFile::EraseSection(const String& Section) {
  // Both SetBytes and WriteString look a name up before adding it, so the first match here is the
  // only one.
  for (auto It = FSections.begin(); It != FSections.end(); ++It)
    if (SameText(It->Name, Section)) {
      FSections.erase(It);
      return;
    }
}

bool TMemIniFile::UpdateFile() const {
  // Replaced in one rename: the old file stays whole until the new one is complete.
  return !FFileName.empty() && WriteFileReplacing(FFileName, GetBytes());
}
