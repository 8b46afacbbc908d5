// The registry: keys below a few predefined roots, each holding named, typed values (the empty
// name is the key's default value). Windows keeps it itself; the Linux build keeps it in files
// of its own, one per root (see README, "The registry on Linux").
//
// Every call opens what it needs and closes it again; nothing is kept open between calls. Key
// paths are relative to the root, their names separated by "\" ("Software\Quendrick"); the empty
// path is the root itself. Names of keys and values compare without regard to letter case.
// Failures come back as a TRegStatus, never as an exception.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

// The predefined root keys, as the platform's 32-bit handle values. A translation unit that
// includes <windows.h> first gets the system's own macros of these names instead.
using TRegRootKey = uint32_t;
#ifndef HKEY_CLASSES_ROOT
inline constexpr TRegRootKey HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr TRegRootKey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr TRegRootKey HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr TRegRootKey HKEY_USERS = 0x80000003u;
inline constexpr TRegRootKey HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr TRegRootKey HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr TRegRootKey HKEY_DYN_DATA = 0x80000006u;
#endif
inline constexpr TRegRootKey RegRootKeyFirst = 0x80000000u;
inline constexpr uint32_t RegRootKeyCount = 7;

// Value types, in the platform's numbering (the stored type of a value).
enum TRegDataType : uint32_t {
  rdtNone = 0,
  rdtString = 1,        // REG_SZ: UTF-16 text and its terminating null
  rdtExpandString = 2,  // REG_EXPAND_SZ
  rdtBinary = 3,        // REG_BINARY
  rdtDWord = 4,         // REG_DWORD: 32 bits, little-endian
  rdtMultiString = 7,   // REG_MULTI_SZ
  rdtQWord = 11,        // REG_QWORD
};

enum class TRegStatus : uint8_t {
  Ok,
  InvalidRoot,    // not one of the predefined roots
  InvalidName,    // an empty or over-long key name, a path with an empty part
  KeyNotFound,
  ValueNotFound,
  AccessDenied,
  StoreDamaged,   // the Linux store's file cannot be read as a registry
  Failed,         // any other failure of the system
};

// A short reason for a status, for messages ("the key does not exist").
String RegStatusText(TRegStatus Status);

// A value as stored: its type and its bytes.
struct TRegValueData {
  uint32_t Type = rdtNone;
  std::vector<uint8_t> Bytes;
};

// Whether the key Path exists (the root always does).
TRegStatus RegistryKeyExists(TRegRootKey Root, const String& Path);
// Creates the key Path with every missing parent; an existing key is fine.
TRegStatus RegistryCreateKey(TRegRootKey Root, const String& Path);
// Deletes the key Path with all its subkeys and values. The root itself (an empty path) is refused.
TRegStatus RegistryDeleteKey(TRegRootKey Root, const String& Path);
// The names of the direct subkeys of Path, in the system's listing order.
TRegStatus RegistryListSubKeys(TRegRootKey Root, const String& Path, std::vector<String>& Names);

// Reads the value Name of the existing key Path.
TRegStatus RegistryReadValue(TRegRootKey Root, const String& Path, const String& Name, TRegValueData& Value);
// Writes (creates or replaces) the value Name of the existing key Path; a missing key is not
// created (KeyNotFound).
TRegStatus RegistryWriteValue(TRegRootKey Root, const String& Path, const String& Name, uint32_t Type,
                              const uint8_t* Bytes, size_t Size);
TRegStatus RegistryDeleteValue(TRegRootKey Root, const String& Path, const String& Name);

// Tells the desktop shell that file associations changed (nothing to do on Linux).
void NotifyAssociationsChanged();
