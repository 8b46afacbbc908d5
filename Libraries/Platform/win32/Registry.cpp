// The registry of the Windows build: the system's own. Every call opens the key it needs with
// the rights it needs (reading never asks for write access) and closes it on every path; a
// write is flushed before the key is closed.
#include "Platform/Registry.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <shlobj.h>

namespace {

class TKey {
public:
  TKey() = default;
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  ~TKey() {
    if (FKey) RegCloseKey(FKey);
  }
  HKEY* Out() { return &FKey; }
  HKEY Get() const { return FKey; }

private:
  HKEY FKey = nullptr;
};

// Only the predefined roots are accepted: any other number would be taken as an open handle.
bool RootHandle(TRegRootKey Root, HKEY& Key) {
  if ((Root ^ RegRootKeyFirst) >= RegRootKeyCount) return false;
  // The predefined handles are 32-bit values sign-extended to the pointer's width.
  Key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(Root))));
  return true;
}

TRegStatus StatusOf(LSTATUS Error, TRegStatus NotFound) {
  switch (Error) {
    case ERROR_SUCCESS: return TRegStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return NotFound;
    case ERROR_ACCESS_DENIED: return TRegStatus::AccessDenied;
    case ERROR_INVALID_HANDLE: return TRegStatus::InvalidRoot;
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return TRegStatus::InvalidName;
    default: return TRegStatus::Failed;
  }
}

TRegStatus OpenKey(TRegRootKey Root, const String& Path, REGSAM Access, TKey& Key) {
  HKEY RootKey;
  if (!RootHandle(Root, RootKey)) return TRegStatus::InvalidRoot;
  return StatusOf(RegOpenKeyExW(RootKey, WidePtr(Path), 0, Access, Key.Out()), TRegStatus::KeyNotFound);
}

}  // namespace

TRegStatus RegistryKeyExists(TRegRootKey Root, const String& Path) {
  TKey Key;
  return OpenKey(Root, Path, KEY_READ, Key);
}

TRegStatus RegistryCreateKey(TRegRootKey Root, const String& Path) {
  HKEY RootKey;
  if (!RootHandle(Root, RootKey)) return TRegStatus::InvalidRoot;
  TKey Key;
  return StatusOf(RegCreateKeyExW(RootKey, WidePtr(Path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                  nullptr, Key.Out(), nullptr),
                  TRegStatus::KeyNotFound);
}

TRegStatus RegistryDeleteKey(TRegRootKey Root, const String& Path) {
  HKEY RootKey;
  if (!RootHandle(Root, RootKey)) return TRegStatus::InvalidRoot;
  if (Path.empty()) return TRegStatus::InvalidName;  // never the root itself
  return StatusOf(RegDeleteTreeW(RootKey, WidePtr(Path)), TRegStatus::KeyNotFound);
}

TRegStatus RegistryListSubKeys(TRegRootKey Root, const String& Path, std::vector<String>& Names) {
  Names.clear();
  TKey Key;
  if (TRegStatus S = OpenKey(Root, Path, KEY_READ, Key); S != TRegStatus::Ok) return S;
  wchar_t Name[256];  // key names are at most 255 characters
  for (DWORD Index = 0;; ++Index) {
    DWORD Len = 256;
    LSTATUS E = RegEnumKeyExW(Key.Get(), Index, Name, &Len, nullptr, nullptr, nullptr, nullptr);
    if (E == ERROR_NO_MORE_ITEMS) return TRegStatus::Ok;
    if (E != ERROR_SUCCESS) return StatusOf(E, TRegStatus::KeyNotFound);
    Names.push_back(FromWide(Name, Len));
  }
}

TRegStatus RegistryReadValue(TRegRootKey Root, const String& Path, const String& Name, TRegValueData& Value) {
  TKey Key;
  if (TRegStatus S = OpenKey(Root, Path, KEY_QUERY_VALUE, Key); S != TRegStatus::Ok) return S;
  DWORD Type = 0, Size = 0;
  LSTATUS E = RegQueryValueExW(Key.Get(), WidePtr(Name), nullptr, &Type, nullptr, &Size);
  // The size may grow between the two calls; ask again until it fits.
  for (int Attempt = 0; E == ERROR_SUCCESS || E == ERROR_MORE_DATA; ++Attempt) {
    Value.Bytes.resize(Size);
    E = RegQueryValueExW(Key.Get(), WidePtr(Name), nullptr, &Type, Value.Bytes.empty() ? nullptr : Value.Bytes.data(),
                         &Size);
    if (E == ERROR_SUCCESS) {
      Value.Bytes.resize(Size);
      Value.Type = Type;
      return TRegStatus::Ok;
    }
    if (Attempt == 8) break;
  }
  Value.Bytes.clear();
  return StatusOf(E, TRegStatus::ValueNotFound);
}

TRegStatus RegistryWriteValue(TRegRootKey Root, const String& Path, const String& Name, uint32_t Type,
                              const uint8_t* Bytes, size_t Size) {
  if (Size > MAXDWORD) return TRegStatus::Failed;
  TKey Key;
  if (TRegStatus S = OpenKey(Root, Path, KEY_SET_VALUE | KEY_QUERY_VALUE, Key); S != TRegStatus::Ok) return S;
  LSTATUS E = RegSetValueExW(Key.Get(), WidePtr(Name), 0, Type, Bytes, DWORD(Size));
  if (E == ERROR_SUCCESS) RegFlushKey(Key.Get());
  return StatusOf(E, TRegStatus::KeyNotFound);
}

TRegStatus RegistryDeleteValue(TRegRootKey Root, const String& Path, const String& Name) {
  TKey Key;
  if (TRegStatus S = OpenKey(Root, Path, KEY_SET_VALUE, Key); S != TRegStatus::Ok) return S;
  return StatusOf(RegDeleteValueW(Key.Get(), WidePtr(Name)), TRegStatus::ValueNotFound);
}

void NotifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }
