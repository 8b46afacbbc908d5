// TWinRegistryManager: typed registry values, key tests, the search for a key by name, and the
// names of the root keys. The stored forms of the value kinds bind data that other programs
// and earlier versions wrote:
//   string                        REG_SZ, UTF-16 text and its terminating null
//   integer                       REG_DWORD, signed 32-bit
//   Boolean                       REG_DWORD, 1 or 0 (any nonzero reads as true)
//   float, date, time, date-time  REG_BINARY, the 8 bytes of a 64-bit float
//   currency                      REG_BINARY, the 8 bytes of a signed 64-bit amount x 10000
//   binary data                   REG_BINARY, the caller's bytes
#include "WinLib/WinFileManage.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"

#include <cstring>

namespace {

// The order must match RootKeyName's index, Root XOR RegRootKeyFirst.
const char16_t* const RootKeyNames[RegRootKeyCount] = {
    u"HKEY_CLASSES_ROOT",     u"HKEY_CURRENT_USER",   u"HKEY_LOCAL_MACHINE", u"HKEY_USERS",
    u"HKEY_PERFORMANCE_DATA", u"HKEY_CURRENT_CONFIG", u"HKEY_DYN_DATA"};

constexpr char16_t Backslash = u'\\';
constexpr int32_t FloatSize = 8;
// The float, currency and date readers and writers copy exactly 8 raw bytes, so each of these
// types must be 8 bytes wide.
static_assert(sizeof(double) == FloatSize && sizeof(Currency) == FloatSize && sizeof(TDateTime) == FloatSize);

// A key path as the registry takes it: relative to the root, without a trailing "\".
String KeyPath(const String& Path) {
  String P = Path;
  if (!P.empty() && P.back() == Backslash) P.pop_back();
  if (!P.empty() && P.front() == Backslash) P.erase(0, 1);
  return P;
}

String JoinPath(const String& Path, const String& Name) { return Path.empty() ? Name : Path + Backslash + Name; }

// "HKEY_CURRENT_USER\Software\X" for messages.
String KeyText(TRegRootKey Root, const String& Path) {
  // A root without a known name is shown as its number in eight hex digits.
  String R = RootKeyName(Root);
  if (R.empty()) R = Format(u"root key %.8X", {Root});
  return Path.empty() ? R : R + Backslash + Path;
}

// An empty value name stands for the key's default value.
String ValueText(const String& Name) { return Name.empty() ? String(u"(default)") : u"'" + Name + u"'"; }

String TypeText(uint32_t Type) {
  switch (Type) {
    case rdtNone: return u"REG_NONE";
    case rdtString: return u"REG_SZ";
    case rdtExpandString: return u"REG_EXPAND_SZ";
    case rdtBinary: return u"REG_BINARY";
    case rdtDWord: return u"REG_DWORD";
    case rdtMultiString: return u"REG_MULTI_SZ";
    case rdtQWord: return u"REG_QWORD";
    default: return Format(u"type %u", {Type});
  }
}

[[noreturn]] void RaiseReadError(TRegRootKey Root, const String& Path, const String& Name, const String& Reason) {
  throw ERegistryException(
      Format(u"Failed to get data for %s in %s: %s", {ValueText(Name), KeyText(Root, Path), Reason}));
}

// Reads a value that must have the given type and, when Size is not negative, that size.
TRegValueData ReadTyped(TRegRootKey Root, const String& rPath, const String& Name, uint32_t Type, int32_t Size,
                        const char16_t* Kind) {
  const String Path = KeyPath(rPath);
  TRegValueData Value;
  const TRegStatus S = RegistryReadValue(Root, Path, Name, Value);
  // A failed read raises ERegistryException carrying the status text. ReadStringValue is the
  // exception: it returns an empty string instead.
  if (S != TRegStatus::Ok) RaiseReadError(Root, Path, Name, RegStatusText(S));
  // Both type and size must match. A Size of -1 accepts any length, which ReadBinaryDataValue
  // relies on.
  if (Value.Type != Type || (Size >= 0 && Value.Bytes.size() != size_t(Size)))
    throw ERegistryException(Format(u"Invalid data type for %s in %s: it holds %s of %d bytes, not %s",
                                    {ValueText(Name), KeyText(Root, Path), TypeText(Value.Type),
                                     int32_t(Value.Bytes.size()), String(Kind)}));
  return Value;
}

template <class T>
T ReadFixed(TRegRootKey Root, const String& rPath, const String& Name, uint32_t Type, const char16_t* Kind) {
  const TRegValueData V = ReadTyped(Root, rPath, Name, Type, int32_t(sizeof(T)), Kind);
  T Result;
  // memcpy is used rather than a cast because the byte buffer need not be aligned for T. The bytes
  // are taken in machine order.
  std::memcpy(&Result, V.Bytes.data(), sizeof(T));
  return Result;
}

bool WriteRaw(TRegRootKey Root, const String& rPath, const String& Name, uint32_t Type, const void* Bytes,
              size_t Size) {
  // Every failure, whether a bad status or an exception, becomes false, so the Write methods never
  // pass an exception on to their callers.
  try {
    return RegistryWriteValue(Root, KeyPath(rPath), Name, Type, static_cast<const uint8_t*>(Bytes), Size) ==
           TRegStatus::Ok;
  } catch (...) {
    return false;  // writes report failure by their result
  }
}

template <class T>
bool WriteFixed(TRegRootKey Root, const String& rPath, const String& Name, uint32_t Type, T Data) {
  // The bytes of Data itself are stored, so a double or a TDateTime keeps its 8-byte form.
  return WriteRaw(Root, rPath, Name, Type, &Data, sizeof(T));
}

constexpr const char16_t* DWordKind = u"REG_DWORD of 4 bytes";
constexpr const char16_t* Binary8Kind = u"REG_BINARY of 8 bytes";

// Looks for Name among the subkeys of Path, whose subkeys lie Level levels below the root, and
// inside them, depth first. Found receives the path of the key that holds the hit.
bool SearchSubKeys(TRegRootKey Root, const String& Path, const String& Name, int32_t Level, String& Found) {
  // Level is how deep Path's subkeys lie below the root. A branch deeper than RegKeySearchDepth is
  // cut off.
  if (Level > RegKeySearchDepth) return false;
  std::vector<String> SubKeys;
  if (RegistryListSubKeys(Root, Path, SubKeys) != TRegStatus::Ok) return false;  // passed over
  for (const String& Sub : SubKeys) {
    // Letter case is ignored. The first hit in listing order wins, ahead of any deeper one.
    if (AnsiSameText(Sub, Name)) {
      // Found receives the parent key, not the hit itself; the caller appends the name.
      Found = Path;
      return true;
    }
    if (SearchSubKeys(Root, JoinPath(Path, Sub), Name, Level + 1, Found)) return true;
  }
  return false;
}

// A subkey name as DeleteRegKey takes it: relative to the path, without empty parts.
bool ValidSubKeyPath(String& Key) {
  if (!Key.empty() && Key.back() == Backslash) Key.pop_back();
  if (Key.empty() || Key.front() == Backslash || Key.back() == Backslash) return false;
  // Two separators in a row would leave an empty part between them, as in A\\B.
  return Key.find(u"\\\\") == String::npos;
}

}  // namespace

String RootKeyName(TRegRootKey Root) {
  // Any Root whose index lands at or past the count gets an empty name.
  const uint32_t Index = Root ^ RegRootKeyFirst;
  return Index < RegRootKeyCount ? String(RootKeyNames[Index]) : String();
}

// ---- Values ----

String TWinRegistryManager::ReadStringValue(TRegRootKey root, const String& rPath, const String& rValue) {
  TRegValueData V;
  // Any read failure or non-text type returns an empty string rather than raising, so an empty
  // result does not tell a missing value from an empty one.
  if (RegistryReadValue(root, KeyPath(rPath), rValue, V) != TRegStatus::Ok) return {};
  if (V.Type != rdtString && V.Type != rdtExpandString) return {};
  String Text;
  // The bytes are taken as little-endian UTF-16 pairs. An odd final byte is ignored, so a 7-byte
  // value gives at most 3 characters.
  for (size_t k = 0; k + 1 < V.Bytes.size(); k += 2) {
    const char16_t C = char16_t(V.Bytes[k] | (V.Bytes[k + 1] << 8));
    if (C == 0) break;  // the terminating null, or the end of the text a writer meant
    Text += C;
  }
  return Text;
}

int32_t TWinRegistryManager::ReadIntegerValue(TRegRootKey root, const String& rPath, const String& rValue) {
  return ReadFixed<int32_t>(root, rPath, rValue, rdtDWord, DWordKind);
}

bool TWinRegistryManager::ReadBoolValue(TRegRootKey root, const String& rPath, const String& rValue) {
  // Any nonzero DWORD reads as true. A missing or wrong-typed value raises, just as in
  // ReadIntegerValue.
  return ReadIntegerValue(root, rPath, rValue) != 0;
}

double TWinRegistryManager::ReadFloatValue(TRegRootKey root, const String& rPath, const String& rValue) {
  return ReadFixed<double>(root, rPath, rValue, rdtBinary, Binary8Kind);
}

Currency TWinRegistryManager::ReadCurrencyValue(TRegRootKey root, const String& rPath, const String& rValue) {
  // The 8 stored bytes are the currency's raw amount, used as they are.
  return Currency::FromRaw(ReadFixed<int64_t>(root, rPath, rValue, rdtBinary, Binary8Kind));
}

TDateTime TWinRegistryManager::ReadDateValue(TRegRootKey root, const String& rPath, const String& rValue) {
  // Dates, times and date-times share one stored form, so any of these three readers can read a
  // value written by any of the three writers.
  return ReadFixed<TDateTime>(root, rPath, rValue, rdtBinary, Binary8Kind);
}

TDateTime TWinRegistryManager::ReadTimeValue(TRegRootKey root, const String& rPath, const String& rValue) {
  return ReadFixed<TDateTime>(root, rPath, rValue, rdtBinary, Binary8Kind);
}

TDateTime TWinRegistryManager::ReadDateTimeValue(TRegRootKey root, const String& rPath, const String& rValue) {
  return ReadFixed<TDateTime>(root, rPath, rValue, rdtBinary, Binary8Kind);
}

int32_t TWinRegistryManager::ReadBinaryDataValue(TRegRootKey root, const String& rPath, const String& rValue,
                                                 void* Buffer, int32_t Buffersize) {
  const TRegValueData V = ReadTyped(root, rPath, rValue, rdtBinary, -1, u"REG_BINARY");
  // A buffer size of zero or less gives no room, which still lets an empty value be read.
  const size_t Room = Buffersize > 0 ? size_t(Buffersize) : 0;
  // A value too large for the buffer, or bytes with no buffer to take them, raise an error instead
  // of being truncated; nothing is copied in that case.
  if (V.Bytes.size() > Room || (!Buffer && !V.Bytes.empty()))
    RaiseReadError(root, KeyPath(rPath), rValue,
                   Buffer ? Format(u"the value holds %d bytes, more than the buffer's %d",
                                   {int32_t(V.Bytes.size()), int32_t(Room)})
                          : Format(u"the value holds %d bytes and no buffer was given", {int32_t(V.Bytes.size())}));
  if (!V.Bytes.empty()) std::memcpy(Buffer, V.Bytes.data(), V.Bytes.size());
  // Returns the number of bytes copied.
  return int32_t(V.Bytes.size());
}

bool TWinRegistryManager::WriteStringValue(TRegRootKey root, const String& rPath, const String& rValue,
                                           const String& data) {
  std::vector<uint8_t> Bytes;
  // Two bytes are needed per UTF-16 unit, plus two for the terminating null, so ab takes 6 bytes.
  Bytes.reserve(data.size() * 2 + 2);
  for (char16_t C : data) {
    // The low byte comes first, the same little-endian order that ReadStringValue decodes.
    Bytes.push_back(uint8_t(C & 0xFF));
    Bytes.push_back(uint8_t(C >> 8));
  }
  Bytes.push_back(0);
  Bytes.push_back(0);
  return WriteRaw(root, rPath, rValue, rdtString, Bytes.data(), Bytes.size());
}

bool TWinRegistryManager::WriteIntegerValue(TRegRootKey root, const String& rPath, const String& rValue,
                                            int32_t data) {
  return WriteFixed(root, rPath, rValue, rdtDWord, data);
}

bool TWinRegistryManager::WriteBoolValue(TRegRootKey root, const String& rPath, const String& rValue, bool data) {
  // Stored as the DWORD 1 or 0, so ReadIntegerValue can read it too.
  return WriteFixed<int32_t>(root, rPath, rValue, rdtDWord, data ? 1 : 0);
}

bool TWinRegistryManager::WriteFloatValue(TRegRootKey root, const String& rPath, const String& rValue,
                                          double data) {
  return WriteFixed(root, rPath, rValue, rdtBinary, data);
}

bool TWinRegistryManager::WriteCurrencyValue(TRegRootKey root, const String& rPath, const String& rValue,
                                             Currency data) {
  // Raw is written unchanged, so ReadCurrencyValue's FromRaw restores the same amount.
  return WriteFixed<int64_t>(root, rPath, rValue, rdtBinary, data.Raw);
}

bool TWinRegistryManager::WriteDateValue(TRegRootKey root, const String& rPath, const String& rValue,
                                         TDateTime data) {
  return WriteFixed(root, rPath, rValue, rdtBinary, data);
}

bool TWinRegistryManager::WriteTimeValue(TRegRootKey root, const String& rPath, const String& rValue,
                                         TDateTime data) {
  return WriteFixed(root, rPath, rValue, rdtBinary, data);
}

bool TWinRegistryManager::WriteDateTimeValue(TRegRootKey root, const String& rPath, const String& rValue,
                                             TDateTime data) {
  return WriteFixed(root, rPath, rValue, rdtBinary, data);
}

bool TWinRegistryManager::WriteBinaryDataValue(TRegRootKey root, const String& rPath, const String& rValue,
                                               const void* Buffer, int32_t Buffersize) {
  // A negative size is refused, and so is a positive size with no buffer. A null buffer with size
  // 0 writes an empty value.
  if (Buffersize < 0 || (!Buffer && Buffersize > 0)) return false;
  return WriteRaw(root, rPath, rValue, rdtBinary, Buffer, size_t(Buffersize));
}

// ---- Keys ----

bool TWinRegistryManager::RegPathExists(TRegRootKey root, const String& rPath) {
  try {
    // Any error status or exception counts as "the key is absent".
    return RegistryKeyExists(root, KeyPath(rPath)) == TRegStatus::Ok;
  } catch (...) {
    return false;
  }
}

bool TWinRegistryManager::RegKeyExists(TRegRootKey root, const String& rPath, const String& rKey) {
  try {
    std::vector<String> SubKeys;
    // Only the direct subkeys of rPath are compared, and letter case is ignored.
    if (RegistryListSubKeys(root, KeyPath(rPath), SubKeys) != TRegStatus::Ok) return false;
    for (const String& Sub : SubKeys)
      if (AnsiSameText(Sub, rKey)) return true;
  } catch (...) {
  }
  return false;
}

String TWinRegistryManager::RegKeyExists(TRegRootKey root, const String& rKey) {
  // Only the predefined roots have a name to put in front of a found path.
  const String RootName = RootKeyName(root);
  // An unnamed root or an empty name gives an empty result, the same result as when the key is not
  // found.
  if (RootName.empty() || rKey.empty()) return {};
  TScreenCursorScope Hourglass;
  try {
    std::vector<String> SubKeys;
    // The top-level subkeys count as level 1, so the search below each of them starts at level 2.
    if (RegistryListSubKeys(root, String(), SubKeys) != TRegStatus::Ok) return {};
    for (const String& Sub : SubKeys) {
      if (AnsiSameText(Sub, rKey)) return Format(u"%s\\%s", {RootName, Sub});
      String Found;
      // A hit for X under Software\A gives HKEY_CURRENT_USER\Software\A\X; a top-level hit gives
      // just the root name and the subkey.
      if (SearchSubKeys(root, Sub, rKey, 2, Found)) return Format(u"%s\\%s\\%s", {RootName, Found, rKey});
    }
  } catch (...) {
  }
  return {};
}

bool TWinRegistryManager::RegValueExists(TRegRootKey root, const String& rPath, const String& rValue) {
  try {
    TRegValueData V;
    // Any readable value counts, whatever its type.
    return RegistryReadValue(root, KeyPath(rPath), rValue, V) == TRegStatus::Ok;
  } catch (...) {
    return false;
  }
}

bool TWinRegistryManager::DeleteRegKey(TRegRootKey root, const String& rPath, const String& rKey) {
  String Key = rKey;
  if (!ValidSubKeyPath(Key)) return false;  // never rPath itself, never the whole root
  try {
    const String Path = KeyPath(rPath);
    // rPath itself must exist before any of its subkeys is deleted.
    if (RegistryKeyExists(root, Path) != TRegStatus::Ok) return false;
    if (RegistryDeleteKey(root, JoinPath(Path, Key)) != TRegStatus::Ok) return false;
    // The change is announced only after a successful deletion.
    NotifyAssociationsChanged();
    return true;
  } catch (...) {
    return false;
  }
}

bool TWinRegistryManager::DeleteRegValue(TRegRootKey root, const String& rPath, const String& rValue) {
  try {
    if (RegistryDeleteValue(root, KeyPath(rPath), rValue) != TRegStatus::Ok) return false;
    NotifyAssociationsChanged();
    return true;
  } catch (...) {
    return false;
  }
}

void TWinRegistryManager::CreateRegPathKey(TRegRootKey root, const String& rFullKey) {
  try {
    const String Path = KeyPath(rFullKey);
    // An existing key is left alone. Failures and exceptions are dropped, so the caller gets no
    // report of whether the key exists afterwards.
    if (RegistryKeyExists(root, Path) != TRegStatus::Ok) RegistryCreateKey(root, Path);
  } catch (...) {
  }
}
