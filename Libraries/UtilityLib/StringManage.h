// StringManage: the library's text utilities. Searching inside a range, trimming and blank
// normalising, cutting texts into fields or number / non-number runs, stepping through a mixed
// text number by number or word by word, fixed-point digit strings, texts and byte arrays both
// ways, code pages, simplified/traditional Chinese and UTF-8.
//
// Positions (startID, frId, toId, pSttId, pEndId, atId) are 1-based UTF-16 positions. Nothing
// here raises for bad text: conversions that fail leave their output unchanged, searches report
// -1, 0 or false, and empty inputs give empty outputs. The manager keeps no state.
#pragma once

#include "Runtime/Classes.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"

#include <array>
#include <span>
#include <vector>

using TStringArray = std::vector<String>;
using T256Strings = std::array<String, 256>;

class TAbstractStringManager : public TOneInstance<TAbstractStringManager> {
protected:
  friend class TOneInstance<TAbstractStringManager>;
  TAbstractStringManager() = default;
};

class TStringManager : public TAbstractStringManager {
public:
  static TStringManager* Create() { return CreateInstance<TStringManager>(); }

  // ---- searching -------------------------------------------------------------------------------

  // The first occurrence of subStr inside str[frId..toId] (toId clamped to the length), counted
  // from frId (1 = at frId); 0 when there is none, -1 when toId < frId.
  int32_t PosEx(const String& subStr, const String& str, int32_t frId, int32_t toId) const;
  // Searches str[pSttId..pEndId] (pEndId -1: to the end); atId is the position counted from the
  // start of str (0: none, -1: empty texts or a bad range); subSTrL the length of subStr.
  LongBool GetSubString(const String& subStr, const String& str, int32_t& subSTrL, int32_t& atId,
                        int32_t pSttId = 1, int32_t pEndId = -1) const;
  // True for a non-empty text of "+", "-", "." and digits only.
  LongBool IsNumber(const String& str) const;

  // ---- blanks ----------------------------------------------------------------------------------

  // Trims spaces and reduces every run of spaces to one (a text of spaces becomes one space).
  void RegularString(String& str) const;
  // Trims spaces and tabs.
  void TrimLeadTailBlank(String& str) const;
  // Trims the one-character text delCh and tabs.
  void TrimLeadTailChar(String& str, const String& delCh) const;
  // Removes every space (tabs stay).
  void DeleteAllBlank(String& str) const;
  // Removes every occurrence of the one-character text delCh.
  void DeleteCharacter(String& str, const String& delCh) const;

  // ---- dividing --------------------------------------------------------------------------------

  // Cuts Str at divStr after collapsing runs of a one-character divider (and, for any divider,
  // a run at the very end); the last piece is trimmed of spaces and tabs and kept even when empty.
  void DivideString(const String& divStr, const String& Str, TStringArray& Strs) const;
  // As DivideString into a list (emptied first; a null list is left alone); an empty last piece
  // is not added.
  void DivideString01(const String& divStr, const String& Str, TStringList* aStrs) const;
  // Cuts Str at every character of sDivideChars, dropping empty fields.
  void DivideString02(const String& sDivideChars, const String& Str, TStringList* aStrs) const;
  // Number and non-number runs of the blank-normalised text. The list form empties the list or
  // creates it when null; the array forms hold at most 256 runs and stop there.
  void DivideStringNum(const String& str, TStringList*& Strs) const;
  void DivideStringNum(const String& str, TStringArray& Strs) const;
  // As the array form of DivideStringNum, with "e" counted as a number character (1.5e3).
  void DivideStringNum_e(const String& str, TStringArray& Strs) const;

  // ---- stepping through a mixed text -----------------------------------------------------------

  // The next field of characters not in sDivide, from startID; startID moves just after it, or
  // to the next field's start when JumpToNextFieldStart.
  LongBool GetNextField(const String& sMix, const String& sDivide, int32_t& startID, String& sField,
                        bool JumpToNextFieldStart) const;
  // The number characters at startID (a sign only as the first one). startID moves after them
  // (JumpToNextStartID) or to their last character; with JumpToNextNumberStart it moves on to
  // the next number character after them, or past the end when there is none.
  LongBool GetNextNumber(const String& sMix, int32_t& startID, String& sNumber, bool JumpToNextNumberStart,
                         bool JumpToNextStartID) const;
  // As GetNextNumber; a lone sign is put in front of the number that follows it.
  LongBool GetNextNumber01(const String& sMix, int32_t& startID, String& sNumber, bool JumpToNextNumberStart,
                           bool JumpToNextStartID) const;
  // The characters from startID up to the start of a number (a digit, ".", or a sign before a
  // digit); with JumpToNextAlphabetStart startID then skips number characters.
  LongBool GetNextAlphabet(const String& sMix, int32_t& startID, String& sAlphabet, bool JumpToNextAlphabetStart,
                           bool JumpToNextStartID) const;
  // The letters A to Z and a to z from startID; the jump goes to the next letter.
  LongBool GetNextAlphabet_A2Z(const String& sMix, int32_t& startID, String& sAlphabet,
                               bool JumpToNextAlphabetStart, bool JumpToNextStartID) const;
  // As GetNextAlphabet, skipping digits, signed numbers and the characters of sExtraDiv first and
  // ending the word at them too.
  LongBool GetNextAlphabet01(const String& sMix, int32_t& startID, String& sAlphabet, const String& sExtraDiv,
                             bool JumpToNextAlphabetStart, bool JumpToNextStartID) const;
  // The fields of mixStr (sDiv a set of divider characters) in aStrs[0..incNum-1], 256 at most;
  // with addDivStr each field is stored behind the text sDiv (the first one only when mixStr
  // begins with sDiv).
  LongBool GetT256Strings(const String& mixStr, const String& sDiv, int32_t& incNum, T256Strings& aStrs,
                          bool addDivStr) const;
  // Keeps the first of every group of equal texts (ASCII letters compared without case) among the
  // first strNum entries, moved to the front in order; strNum becomes their number.
  void Delete_DuplicateT256Strings(T256Strings& a256s, int32_t& strNum) const;

  // ---- fixed-point digit strings (M integer digits, N fraction digits) -------------------------

  // The text as a decimal number with the process's decimal separator.
  void StringToDecimal_Decimal(const String& sVal, int32_t M, int32_t N, double& fVal) const;
  // Leading zeros omitted: the integer divided by 10^N (a text with "." read as a decimal).
  void StringToDecimal_LeadZeroOmitted(const String& sVal, int32_t M, int32_t N, double& fVal) const;
  // Trailing zeros omitted: padded with "0" to M + N digits, then divided by 10^N.
  void StringToDecimal_TailZeroOmitted(const String& sVal, int32_t M, int32_t N, double& fVal) const;

  // ---- byte arrays -----------------------------------------------------------------------------

  // The array zeroed, then as many UTF-8 bytes of str as fit (no terminating zero when full).
  void StringToByteArray(const String& str, std::span<uint8_t> Bytes) const;
  void StringToAnsiCharArray(const String& str, std::span<char> Chars) const;
  // The whole array decoded as UTF-8.
  void ByteArrayToString(std::span<const uint8_t> Bytes, String& str) const;
  // Every byte as the character of that code in the system ANSI code page; 0, 10 and 13 as "?".
  void ByteArrayToString_IncludeNonVisibleChar(std::span<const uint8_t> Bytes, String& str) const;
  // "%d," for every byte: 1, 2, 255 give "1,2,255,".
  void ByteArrayToByteValueString(std::span<const uint8_t> Bytes, String& str) const;
  // The whole array decoded as UTF-8, cut at the first character of code 0.
  void AnsiCharArrayToString(std::span<const char> Chars, String& str) const;
  // The first byteAryLength bytes (all when <= 0; never more than the array holds) as upper-case
  // hexadecimal pairs: 10, 255 give "0AFF".
  void ByteArrayToHexString(std::span<const uint8_t> Bytes, String& str, int32_t byteAryLength) const;

  // ---- code pages ------------------------------------------------------------------------------

  // The bytes of Str in CodePage as UTF-16; empty when the code page cannot be converted.
  String UnicodeEncode(const AnsiString& Str, uint32_t CodePage) const;
  // The text as bytes of CodePage; empty when the code page cannot be converted.
  AnsiString UnicodeDecode(const String& Str, uint32_t CodePage) const;
  // GBK (936) simplified Chinese to Big5 (950) traditional, and back; empty on failure.
  AnsiString Gb2Big5(const AnsiString& Str) const;
  AnsiString Big52Gb(const AnsiString& Str) const;
  // The text as UTF-8; empty when it cannot be encoded (an unpaired surrogate).
  AnsiString Utf8Encode(const String& WS) const;

protected:
  friend class TOneInstance<TAbstractStringManager>;
  TStringManager() = default;
  void Init() override;
};

// The process-wide instance, created by the module's start-up step.
extern TStringManager* StringManager;

void StringManageStart();
void StringManageStop();
