// The runtime's container classes: TList (a growable list of untyped pointers that the caller
// owns) and TStringList (strings, each with an optional object pointer).
#pragma once

#include "Runtime/SysTypes.h"

#include <functional>
#include <vector>

// Compare callback of TList::Sort: negative, zero or positive like a three-way comparison.
using TListSortCompare = int32_t (*)(void* Item1, void* Item2);

class TList {
public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  virtual ~TList() = default;

  int32_t Add(void* Item);  // returns the new item's index
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  int32_t Remove(void* Item);  // removes the first occurrence; returns its index or -1
  void* Extract(void* Item);   // as Remove, returning the item (or nullptr)
  int32_t IndexOf(void* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Quicksort around the middle item (not stable: equal items may change places); a range that
  // keeps partitioning badly is finished by a heap sort, so every order sorts in n log n.
  void Sort(TListSortCompare Compare);
  void Clear();
  void Pack();  // drops the nil items

  void* First() const;
  void* Last() const;

  int32_t Count() const { return int32_t(FItems.size()); }
  void SetCount(int32_t NewCount);  // grows with nil items or cuts the tail
  int32_t Capacity() const { return int32_t(FItems.capacity()); }
  void SetCapacity(int32_t NewCapacity);

  void* Items(int32_t Index) const;
  void SetItems(int32_t Index, void* Item);
  void* operator[](int32_t Index) const { return Items(Index); }

  // The items as one contiguous array, for loops that need no index checks.
  void** List() { return FItems.data(); }

private:
  std::vector<void*> FItems;

  void CheckIndex(int32_t Index) const;
};

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStringList {
public:
  TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList& operator=(const TStringList&) = default;
  virtual ~TStringList() = default;

  int32_t Add(const String& S);  // in a sorted list: at its place, subject to Duplicates
  int32_t AddObject(const String& S, void* Object);
  void AddStrings(const TStringList& Strings);
  void Insert(int32_t Index, const String& S);  // not allowed on a sorted list
  void InsertObject(int32_t Index, const String& S, void* Object);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  void Clear();
  int32_t IndexOf(const String& S) const;  // -1 when absent
  int32_t IndexOfObject(void* Object) const;
  bool Find(const String& S, int32_t& Index) const;  // binary search of a sorted list
  // Both sort as TList::Sort does.
  void Sort();
  void CustomSort(const std::function<int32_t(const TStringList&, int32_t, int32_t)>& Compare);

  int32_t Count() const { return int32_t(FItems.size()); }
  const String& Strings(int32_t Index) const;
  void SetStrings(int32_t Index, const String& S);
  const String& operator[](int32_t Index) const { return Strings(Index); }
  void* Objects(int32_t Index) const;
  void SetObjects(int32_t Index, void* Object);

  // "Name=Value" lines.
  String Names(int32_t Index) const;
  String ValueFromIndex(int32_t Index) const;
  String Values(const String& Name) const;
  void SetValues(const String& Name, const String& Value);  // an empty value removes the line
  int32_t IndexOfName(const String& Name) const;

  // Every line followed by CR LF; set: splits on CR LF, CR or LF.
  String Text() const;
  void SetText(const String& Value);
  // Items separated by commas; an item with a blank, a comma, a quote or a control character is
  // quoted with doubled inner quotes. Set: items separated by commas or blanks, quotes honoured.
  String CommaText() const;
  void SetCommaText(const String& Value);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

  int32_t CompareStrings(const String& A, const String& B) const;

private:
  struct TItem {
    String Str;
    void* Object = nullptr;
  };
  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;

  void CheckIndex(int32_t Index) const;
  void InsertItem(int32_t Index, const String& S, void* Object);
};
