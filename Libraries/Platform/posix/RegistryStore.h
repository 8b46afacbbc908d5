// The Linux registry store: one root's tree of keys and values in memory, and the text file that
// holds it. The file form is documented in README ("The registry on Linux"):
//
//   QuendrickRegistry 1
//   [Software\Quendrick]
//   @=sz:"the default value"
//   "Count"=dword:0000002a
//   "Blob"=binary:0a0bff
//   "Other"=hex(11):0100000000000000
//
// Names compare without regard to letter case and keep the case they were created with.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t RegMaxKeyNameLength = 255;      // UTF-16 units, as Windows allows
inline constexpr size_t RegMaxValueNameLength = 16383;
inline constexpr size_t RegMaxKeyDepth = 512;           // names in one path
inline constexpr size_t RegMaxStoreFileSize = 64u << 20;  // bytes of one root's file

struct TRegStoreValue {
  String Name;
  uint32_t Type = 0;
  std::vector<uint8_t> Bytes;
};

struct TRegStoreKey {
  String Name;
  std::vector<TRegStoreValue> Values;                  // in the order they were created
  std::vector<std::unique_ptr<TRegStoreKey>> SubKeys;  // sorted by name, letter case aside

  TRegStoreKey* FindSubKey(const String& SubName) const;
  // The subkey SubName, created (in its sorted place) when missing.
  TRegStoreKey& AddSubKey(const String& SubName);
  bool DeleteSubKey(const String& SubName);

  const TRegStoreValue* FindValue(const String& ValueName) const;
  // Creates or replaces; a replaced value keeps its place and its name's letter case.
  void SetValue(const String& ValueName, uint32_t Type, std::vector<uint8_t> Bytes);
  bool DeleteValue(const String& ValueName);
};

// Splits "A\B\C" into its names ("" gives none). False for an empty or over-long name or a path
// deeper than RegMaxKeyDepth.
bool SplitRegPath(const String& Path, std::vector<String>& Names);
bool ValidRegValueName(const String& Name);

// The key at Names below Root, or null.
TRegStoreKey* FindRegStoreKey(const TRegStoreKey& Root, const std::vector<String>& Names);

// Reads a store file's text into Root (which must be empty). False, with the 1-based number of
// the first line that is not well formed, when the text is not a store; Root is then undefined.
// Empty text is an empty store.
bool ParseRegistryStore(std::string_view Text, TRegStoreKey& Root, size_t& ErrorLine);
// The file form of Root.
std::string SerializeRegistryStore(const TRegStoreKey& Root);
