#include "UtilityLib/StringManage.h"

#include "Platform/CodePage.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <algorithm>
#include <cmath>
#include <vector>

TStringManager* StringManager = nullptr;

namespace {

constexpr size_t MaxNumberRuns = 256;  // the capacity of the array forms of DivideStringNum

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSign(char16_t c) { return c == u'+' || c == u'-'; }
bool IsNumChar(char16_t c) { return IsDigit(c) || IsSign(c) || c == u'.'; }
bool IsNumChar_e(char16_t c) { return IsNumChar(c) || c == u'e'; }
bool IsLetterA2Z(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool Contains(const String& Set, char16_t c) { return Set.find(c) != String::npos; }

// Whether the one-character text Ch is c (a text of another length equals no character).
bool IsTheChar(const String& Ch, char16_t c) { return Ch.size() == 1 && Ch[0] == c; }

// The character at 1-based position Pos, 0 beyond the text.
char16_t At(const String& S, int32_t Pos) {
  return Pos >= 1 && size_t(Pos) <= S.size() ? S[size_t(Pos) - 1] : char16_t(0);
}

int32_t Len(const String& S) { return int32_t(std::min<size_t>(S.size(), INT32_MAX)); }

// Where a step through a mixed text starts: positions before the text read as its first one.
int32_t StartPos(int32_t startID) { return startID < 1 ? 1 : startID; }

// startID after a piece taken from First to Next - 1: just after it, or on its last character.
// An empty piece leaves it where the piece would have begun.
int32_t PositionAfterPiece(int32_t First, int32_t Next, bool JumpToNextStartID) {
  if (Next == First) return First;
  return JumpToNextStartID ? Next : Next - 1;
}

// 10^N in extended precision, as e^(N ln 10): a fixed-point digit string then converts to the
// double nearest its value (1234 with N = 3 is exactly 1.234).
long double PowerOfTen(int32_t N) { return std::exp(static_cast<long double>(N) * std::log(10.0L)); }

// Spaces trimmed and every run of spaces reduced to one; a text of spaces keeps one.
void RegulariseSpaces(String& str) {
  if (str.empty()) return;
  String Out;
  Out.reserve(str.size());
  for (char16_t c : str) {
    if (c == u' ' && !Out.empty() && Out.back() == u' ') continue;
    Out += c;
  }
  if (Out.size() > 1 && Out.front() == u' ') Out.erase(0, 1);
  if (Out.size() > 1 && Out.back() == u' ') Out.pop_back();
  str = std::move(Out);
}

void TrimSpacesAndTabs(String& str) {
  size_t First = str.find_first_not_of(u" \t");
  if (First == String::npos) {
    str.clear();
    return;
  }
  size_t Last = str.find_last_not_of(u" \t");
  str = str.substr(First, Last - First + 1);
}

template <class TIsNum, class TAdd>
void SplitNumberRuns(String str, TIsNum IsNum, size_t MaxRuns, TAdd Add) {
  RegulariseSpaces(str);
  if (str.empty()) return;
  size_t RunStart = 0;
  size_t Runs = 0;
  for (size_t i = 1; i <= str.size(); ++i) {
    if (i < str.size() && IsNum(str[i]) == IsNum(str[i - 1])) continue;
    Add(str.substr(RunStart, i - RunStart));
    RunStart = i;
    if (++Runs == MaxRuns) return;
  }
}

// Cuts at divStr as DivideString and DivideString01 do; Add receives every piece, IsLast set on
// the last one (which is trimmed of spaces and tabs).
template <class TAdd>
void DividePieces(const String& divStr, const String& Str, TAdd Add) {
  // The pieces between the occurrences of divStr, found from the front without overlapping. A
  // one-character divider swallows the dividers right after it, so a run of them cuts once.
  std::vector<String> Pieces;
  size_t From = 0;
  for (size_t Hit = Str.find(divStr); Hit != String::npos; Hit = Str.find(divStr, From)) {
    Pieces.push_back(Str.substr(From, Hit - From));
    From = Hit + divStr.size();
    while (From < Str.size() && IsTheChar(divStr, Str[From])) ++From;
  }
  Pieces.push_back(Str.substr(From));
  // A longer divider repeated at the very end cuts once too: the empty pieces between those
  // dividers go (the first piece never lies between two dividers).
  while (Pieces.size() >= 3 && Pieces.back().empty() && Pieces[Pieces.size() - 2].empty()) Pieces.pop_back();
  TrimSpacesAndTabs(Pieces.back());
  for (size_t i = 0; i < Pieces.size(); ++i) Add(Pieces[i], i + 1 == Pieces.size());
}

}  // namespace

void TStringManager::Init() {
  TAbstractStringManager::Init();
  SetUnitFileName(u"StringManage");
}

// ---- searching ---------------------------------------------------------------------------------

int32_t TStringManager::PosEx(const String& subStr, const String& str, int32_t frId, int32_t toId) const {
  toId = std::min(toId, Len(str));
  if (toId < frId) return -1;
  frId = std::max(frId, 1);
  if (subStr.empty() || toId < frId) return 0;
  String Part = str.substr(size_t(frId) - 1, size_t(toId - frId) + 1);
  size_t Hit = Part.find(subStr);
  return Hit == String::npos ? 0 : int32_t(Hit) + 1;
}

LongBool TStringManager::GetSubString(const String& subStr, const String& str, int32_t& subSTrL, int32_t& atId,
                                      int32_t pSttId, int32_t pEndId) const {
  subSTrL = Len(subStr);
  atId = -1;
  if (subStr.empty() || str.empty()) return false;
  if (pEndId == -1) pEndId = Len(str);
  if (pSttId < 1 || pSttId > pEndId || pEndId > Len(str)) return false;
  atId = PosEx(subStr, str, pSttId, pEndId);
  if (atId > 0) atId += pSttId - 1;
  return atId > 0;
}

LongBool TStringManager::IsNumber(const String& str) const {
  return !str.empty() && std::all_of(str.begin(), str.end(), IsNumChar);
}

// ---- blanks ------------------------------------------------------------------------------------

void TStringManager::RegularString(String& str) const { RegulariseSpaces(str); }

void TStringManager::TrimLeadTailBlank(String& str) const { TrimSpacesAndTabs(str); }

void TStringManager::TrimLeadTailChar(String& str, const String& delCh) const {
  auto Trimmed = [&](char16_t c) { return c == u'\t' || IsTheChar(delCh, c); };
  auto First = std::find_if_not(str.begin(), str.end(), Trimmed);
  auto Last = std::find_if_not(str.rbegin(), str.rend(), Trimmed).base();
  str = First < Last ? String(First, Last) : String();
}

void TStringManager::DeleteAllBlank(String& str) const { std::erase(str, u' '); }

void TStringManager::DeleteCharacter(String& str, const String& delCh) const {
  if (delCh.size() == 1) std::erase(str, delCh[0]);
}

// ---- dividing ----------------------------------------------------------------------------------

void TStringManager::DivideString(const String& divStr, const String& Str, TStringArray& Strs) const {
  Strs.clear();
  if (divStr.empty() || Str.empty()) return;
  DividePieces(divStr, Str, [&](const String& Piece, bool) { Strs.push_back(Piece); });
}

void TStringManager::DivideString01(const String& divStr, const String& Str, TStringList* aStrs) const {
  if (!aStrs) return;
  aStrs->Clear();
  if (divStr.empty() || Str.empty()) return;
  DividePieces(divStr, Str, [&](const String& Piece, bool IsLast) {
    if (!IsLast || !Piece.empty()) aStrs->Add(Piece);
  });
}

void TStringManager::DivideString02(const String& sDivideChars, const String& Str, TStringList* aStrs) const {
  if (!aStrs) return;
  aStrs->Clear();
  int32_t Id = 1;
  String Field;
  while (Id <= Len(Str) && GetNextField(Str, sDivideChars, Id, Field, true)) aStrs->Add(Field);
}

void TStringManager::DivideStringNum(const String& str, TStringList*& Strs) const {
  if (!Strs) Strs = new TStringList;
  Strs->Clear();
  SplitNumberRuns(str, IsNumChar, SIZE_MAX, [&](String Run) { Strs->Add(Run); });
}

void TStringManager::DivideStringNum(const String& str, TStringArray& Strs) const {
  Strs.clear();
  SplitNumberRuns(str, IsNumChar, MaxNumberRuns, [&](String Run) { Strs.push_back(std::move(Run)); });
}

void TStringManager::DivideStringNum_e(const String& str, TStringArray& Strs) const {
  Strs.clear();
  SplitNumberRuns(str, IsNumChar_e, MaxNumberRuns, [&](String Run) { Strs.push_back(std::move(Run)); });
}

// ---- stepping through a mixed text -------------------------------------------------------------

LongBool TStringManager::GetNextField(const String& sMix, const String& sDivide, int32_t& startID, String& sField,
                                      bool JumpToNextFieldStart) const {
  sField.clear();
  const int32_t L = Len(sMix);
  if (startID > L) return false;
  int32_t i = StartPos(startID);
  while (i <= L && Contains(sDivide, At(sMix, i))) ++i;
  const int32_t First = i;
  while (i <= L && !Contains(sDivide, At(sMix, i))) ++i;
  sField = sMix.substr(size_t(First) - 1, size_t(i - First));
  startID = i;
  if (JumpToNextFieldStart && i <= L) {
    int32_t j = i;
    while (j <= L && Contains(sDivide, At(sMix, j))) ++j;
    if (j <= L) startID = j;  // only dividers follow: stay just after the field
  }
  return !sField.empty();
}

LongBool TStringManager::GetNextNumber(const String& sMix, int32_t& startID, String& sNumber,
                                       bool JumpToNextNumberStart, bool JumpToNextStartID) const {
  sNumber.clear();
  const int32_t L = Len(sMix);
  if (startID > L) return false;
  const int32_t First = StartPos(startID);
  int32_t i = First;
  while (i <= L && IsNumChar(At(sMix, i)) && (i == First || !IsSign(At(sMix, i)))) ++i;
  sNumber = sMix.substr(size_t(First) - 1, size_t(i - First));
  startID = PositionAfterPiece(First, i, JumpToNextStartID);
  if (JumpToNextNumberStart) {
    // The next number begins after the piece just read (not at startID, which may still be on
    // its last character). Without one, startID goes past the end, so a loop over the text ends.
    int32_t j = i;
    while (j <= L && !IsNumChar(At(sMix, j))) ++j;
    startID = j;
  }
  return !sNumber.empty();
}

LongBool TStringManager::GetNextNumber01(const String& sMix, int32_t& startID, String& sNumber,
                                         bool JumpToNextNumberStart, bool JumpToNextStartID) const {
  const int32_t SignAt = StartPos(startID);
  if (!GetNextNumber(sMix, startID, sNumber, JumpToNextNumberStart, JumpToNextStartID)) return false;
  if (sNumber.size() != 1 || !IsSign(sNumber[0])) return true;
  // A lone sign belongs to the number that follows it ("- 5" is -5). The next piece is read from
  // after the sign even when startID was left on it. When no number follows, the sign is the
  // result, as GetNextNumber gives it.
  const String Sign = sNumber;
  const int32_t AfterSign = startID;
  startID = std::max(startID, SignAt + 1);
  String Next;
  if (!GetNextNumber(sMix, startID, Next, JumpToNextNumberStart, JumpToNextStartID)) {
    startID = AfterSign;
    return true;
  }
  sNumber = IsSign(Next[0]) ? Next : Sign + Next;
  return true;
}

LongBool TStringManager::GetNextAlphabet(const String& sMix, int32_t& startID, String& sAlphabet,
                                         bool JumpToNextAlphabetStart, bool JumpToNextStartID) const {
  sAlphabet.clear();
  const int32_t L = Len(sMix);
  if (startID > L) return false;
  auto BeginsNumber = [&](int32_t p) {
    char16_t c = At(sMix, p);
    return IsDigit(c) || c == u'.' || (IsSign(c) && IsDigit(At(sMix, p + 1)));
  };
  const int32_t First = StartPos(startID);
  int32_t i = First;
  while (i <= L && !BeginsNumber(i)) ++i;
  sAlphabet = sMix.substr(size_t(First) - 1, size_t(i - First));
  startID = PositionAfterPiece(First, i, JumpToNextStartID);
  if (JumpToNextAlphabetStart) {
    int32_t j = startID;
    while (j <= L && IsNumChar(At(sMix, j))) ++j;
    startID = j;  // the length + 1 when only number characters are left
  }
  return !sAlphabet.empty();
}

LongBool TStringManager::GetNextAlphabet_A2Z(const String& sMix, int32_t& startID, String& sAlphabet,
                                             bool JumpToNextAlphabetStart, bool JumpToNextStartID) const {
  sAlphabet.clear();
  const int32_t L = Len(sMix);
  if (startID > L) return false;
  const int32_t First = StartPos(startID);
  int32_t i = First;
  while (i <= L && IsLetterA2Z(At(sMix, i))) ++i;
  sAlphabet = sMix.substr(size_t(First) - 1, size_t(i - First));
  startID = PositionAfterPiece(First, i, JumpToNextStartID);
  if (JumpToNextAlphabetStart) {
    int32_t j = startID;
    while (j <= L && !IsLetterA2Z(At(sMix, j))) ++j;
    startID = j;
  }
  return !sAlphabet.empty();
}

LongBool TStringManager::GetNextAlphabet01(const String& sMix, int32_t& startID, String& sAlphabet,
                                           const String& sExtraDiv, bool JumpToNextAlphabetStart,
                                           bool JumpToNextStartID) const {
  sAlphabet.clear();
  const int32_t L = Len(sMix);
  if (startID > L) return false;
  auto SignOrPointBeforeDigit = [&](int32_t p) {
    char16_t c = At(sMix, p);
    return (IsSign(c) || c == u'.') && IsDigit(At(sMix, p + 1));
  };
  auto EndsWord = [&](int32_t p) {
    char16_t c = At(sMix, p);
    return IsDigit(c) || Contains(sExtraDiv, c) || SignOrPointBeforeDigit(p);
  };
  int32_t i = StartPos(startID);
  while (i <= L && EndsWord(i)) ++i;  // digits, extra dividers and signed numbers
  const int32_t First = i;
  while (i <= L && !EndsWord(i)) ++i;
  sAlphabet = sMix.substr(size_t(First) - 1, size_t(i - First));
  startID = PositionAfterPiece(First, i, JumpToNextStartID);
  if (JumpToNextStartID)
    while (startID <= L && Contains(sExtraDiv, At(sMix, startID))) ++startID;
  if (JumpToNextAlphabetStart) {
    int32_t j = startID;
    while (j <= L && IsNumChar(At(sMix, j))) ++j;
    startID = j;
  }
  return !sAlphabet.empty();
}

LongBool TStringManager::GetT256Strings(const String& mixStr, const String& sDiv, int32_t& incNum,
                                        T256Strings& aStrs, bool addDivStr) const {
  for (String& s : aStrs) s.clear();
  incNum = 0;
  const bool BeginsWithDiv = !sDiv.empty() && mixStr.starts_with(sDiv);
  int32_t Id = 1;
  String Field;
  while (size_t(incNum) < aStrs.size() && Id <= Len(mixStr) && GetNextField(mixStr, sDiv, Id, Field, true)) {
    aStrs[size_t(incNum)] = (addDivStr && (incNum > 0 || BeginsWithDiv)) ? sDiv + Field : Field;
    ++incNum;
  }
  return incNum > 0;
}

void TStringManager::Delete_DuplicateT256Strings(T256Strings& a256s, int32_t& strNum) const {
  const size_t Count = size_t(std::clamp<int32_t>(strNum, 0, int32_t(a256s.size())));
  size_t Kept = 0;
  for (size_t r = 0; r < Count; ++r) {
    bool Seen = false;
    for (size_t k = 0; k < Kept && !Seen; ++k) Seen = SameText(a256s[k], a256s[r]);
    if (Seen) continue;
    if (Kept != r) a256s[Kept] = a256s[r];  // copied: the entries past the kept ones stay as they were
    ++Kept;
  }
  strNum = int32_t(Kept);
}

// ---- fixed-point digit strings -----------------------------------------------------------------

void TStringManager::StringToDecimal_Decimal(const String& sVal, int32_t, int32_t, double& fVal) const {
  double v;
  if (TryStrToFloat(sVal, v)) fVal = v;
}

void TStringManager::StringToDecimal_LeadZeroOmitted(const String& sVal, int32_t M, int32_t N, double& fVal) const {
  if (sVal.find(u'.') != String::npos) {
    StringToDecimal_Decimal(sVal, M, N, fVal);
    return;
  }
  int32_t v;
  if (TryStrToInt(sVal, v)) fVal = double(static_cast<long double>(v) / PowerOfTen(N));
}

void TStringManager::StringToDecimal_TailZeroOmitted(const String& sVal, int32_t M, int32_t N, double& fVal) const {
  int32_t v;
  if (!TryStrToInt(sVal, v)) return;  // not a number: an empty text is not read as zero
  String Digits = sVal;
  const size_t SignLen = (!Digits.empty() && IsSign(Digits[0])) ? 1 : 0;
  // Past 64 digits a padded text with any non-zero digit is beyond 32 bits anyway; the cap keeps
  // an absurd M + N from asking for a huge text.
  const int64_t Wanted = std::min<int64_t>(int64_t(M) + N, 64);
  if (int64_t(Digits.size() - SignLen) < Wanted) Digits.append(size_t(Wanted) - (Digits.size() - SignLen), u'0');
  if (TryStrToInt(Digits, v)) fVal = double(static_cast<long double>(v) / PowerOfTen(N));
}

// ---- byte arrays -------------------------------------------------------------------------------

void TStringManager::StringToByteArray(const String& str, std::span<uint8_t> Bytes) const {
  std::fill(Bytes.begin(), Bytes.end(), uint8_t(0));
  const std::string Utf8 = ToUtf8(str);
  std::copy_n(Utf8.begin(), std::min(Utf8.size(), Bytes.size()), Bytes.begin());
}

void TStringManager::StringToAnsiCharArray(const String& str, std::span<char> Chars) const {
  StringToByteArray(str, std::span<uint8_t>(reinterpret_cast<uint8_t*>(Chars.data()), Chars.size()));
}

void TStringManager::ByteArrayToString(std::span<const uint8_t> Bytes, String& str) const {
  str = FromUtf8(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

void TStringManager::ByteArrayToString_IncludeNonVisibleChar(std::span<const uint8_t> Bytes, String& str) const {
  AnsiString Ansi(Bytes.size(), '\0');
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const uint8_t b = Bytes[i];
    Ansi[i] = (b == 0 || b == 10 || b == 13) ? '?' : char(b);
  }
  str = UnicodeEncode(Ansi, SystemAnsiCodePage());
}

void TStringManager::ByteArrayToByteValueString(std::span<const uint8_t> Bytes, String& str) const {
  str.clear();
  for (uint8_t b : Bytes) str += Format(u"%d,", {int32_t(b)});
}

void TStringManager::AnsiCharArrayToString(std::span<const char> Chars, String& str) const {
  str = FromUtf8(std::string_view(Chars.data(), Chars.size()));
  size_t Zero = str.find(u'\0');
  if (Zero != String::npos) str.resize(Zero);
}

void TStringManager::ByteArrayToHexString(std::span<const uint8_t> Bytes, String& str, int32_t byteAryLength) const {
  const size_t Count = byteAryLength <= 0 ? Bytes.size() : std::min(size_t(byteAryLength), Bytes.size());
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  str.clear();
  str.reserve(Count * 2);
  for (size_t i = 0; i < Count; ++i) {
    str += Hex[Bytes[i] >> 4];
    str += Hex[Bytes[i] & 0x0F];
  }
}

// ---- code pages --------------------------------------------------------------------------------

String TStringManager::UnicodeEncode(const AnsiString& Str, uint32_t CodePage) const {
  String Text;
  if (!CodePageToText(Str, CodePage, Text)) return {};
  return Text;
}

AnsiString TStringManager::UnicodeDecode(const String& Str, uint32_t CodePage) const {
  AnsiString Bytes;
  if (!TextToCodePage(Str, CodePage, Bytes)) return {};
  return Bytes;
}

namespace {

AnsiString ConvertChineseScript(const AnsiString& Str, uint32_t FromPage, TChineseScript Target, uint32_t ToPage) {
  String Text, Mapped;
  AnsiString Bytes;
  if (Str.empty() || !CodePageToText(Str, FromPage, Text) || !MapChineseScript(Text, Target, Mapped) ||
      !TextToCodePage(Mapped, ToPage, Bytes))
    return {};
  return Bytes;
}

}  // namespace

AnsiString TStringManager::Gb2Big5(const AnsiString& Str) const {
  return ConvertChineseScript(Str, CodePageGbk, TChineseScript::Traditional, CodePageBig5);
}

AnsiString TStringManager::Big52Gb(const AnsiString& Str) const {
  return ConvertChineseScript(Str, CodePageBig5, TChineseScript::Simplified, CodePageGbk);
}

AnsiString TStringManager::Utf8Encode(const String& WS) const {
  // RFC 3629: a surrogate pair is one four-byte character; an unpaired surrogate has no UTF-8
  // form, and the whole conversion fails.
  AnsiString Out;
  return TryToUtf8Strict(WS, Out) ? Out : AnsiString();
}

// ---- start-up ----------------------------------------------------------------------------------

void StringManageStart() { StringManager = TStringManager::Create(); }

void StringManageStop() { FreeAndNil(StringManager); }
