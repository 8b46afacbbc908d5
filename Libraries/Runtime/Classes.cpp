/*
 * Implements TList and TStringList on std::vector storage, with index checks that throw EListError
 * or EStringListError and one sorting routine shared by both. The sort knows only positions: each
 * list passes a compare callback and an exchange callback over its own storage. TStringList keeps
 * a sorted state. When FSorted is set, AddObject places each string at the slot that the binary
 * search in Find gives and applies the Duplicates setting. Changing Sorted to true, or changing
 * CaseSensitive while sorted, re-sorts the items. Name=Value access, Text and CommaText all work
 * on the same item vector.
 */
#include "Runtime/Classes.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <algorithm>
#include <bit>

namespace {

// Finishes [L, R] by a heap sort: n log n whatever the order of the items, with no recursion.
// Only Cmp and Swap on positions inside [L, R] are used, so an inconsistent Compare cannot lead
// outside the range either.
template <class Compare, class Exchange>
void HeapSort(int32_t L, int32_t R, Compare Cmp, Exchange Swap) {
  // Computed in 64 bits so that R - L + 1 and the child index 2 * Root + 1 cannot overflow
  // int32_t.
  const int64_t n = int64_t(R) - L + 1;
  // Maps a heap offset, counted from 0, to its list position; with L = 5, offset 3 is position 8.
  auto At = [L](int64_t k) { return int32_t(L + k); };
  // Moves the item at Root down until neither child compares greater, which keeps a max-heap
  // within the first Size offsets; the children of offset 1 are offsets 3 and 4.
  auto SiftDown = [&](int64_t Root, int64_t Size) {
    for (;;) {
      int64_t Child = 2 * Root + 1;
      if (Child >= Size) return;
      // Picks the larger child; when the two compare equal, the left one is kept.
      if (Child + 1 < Size && Cmp(At(Child), At(Child + 1)) < 0) ++Child;
      if (!(Cmp(At(Root), At(Child)) < 0)) return;
      Swap(At(Root), At(Child));
      Root = Child;
    }
  };
  // Builds the heap from the last parent down; for n = 10 that is offsets 4 to 0.
  for (int64_t i = n / 2 - 1; i >= 0; --i) SiftDown(i, n);
  for (int64_t End = n - 1; End > 0; --End) {
    // Moves the current maximum to the end and shrinks the heap by one, so the items from End
    // onward are in their final order.
    Swap(L, At(End));
    SiftDown(0, End);
  }
}

// Levels of partitioning a list of Count items may take before a range counts as degenerate
// (its pivots keep landing near an end, as on keys that rise and then fall): 2 log2(Count).
int32_t DepthLimit(int32_t Count) { return 2 * (std::bit_width(uint32_t(Count)) - 1); }

// Quicksort with the middle element as pivot, as the runtime's lists sort: the order of equal
// items follows from it, so callers may see it. Compare(i, p) compares item i with the pivot's
// current position p, which is tracked through the exchanges. The scans stay inside [L, R]
// even when Compare is not a consistent order.
// The smaller part is sorted first and the larger one by the loop, so the stack stays within
// log2(n) frames; a range of more than 16 items still unsorted after Depth levels is finished by
// the heap sort (smaller ones cost little whatever their order, and keep the quicksort's order).
template <class Compare, class Exchange>
void IntroSort(int32_t L, int32_t R, int32_t Depth, Compare Cmp, Exchange Swap) {
  while (L < R) {
    // Depth drops on every pass, including the passes that handle the larger part by looping. With
    // Depth already 0, a range of 20 items goes to the heap sort and a range of 10 items keeps
    // partitioning.
    if (Depth-- <= 0 && R - L >= 16) {
      HeapSort(L, R, Cmp, Swap);
      return;
    }
    int32_t I = L;
    int32_t J = R;
    // L + (R - L) / 2 avoids the overflow of L + R; for L = 0 and R = 9 the pivot is position 4.
    int32_t P = L + (R - L) / 2;
    do {
      while (I < R && Cmp(I, P) < 0) ++I;
      while (J > L && Cmp(J, P) > 0) --J;
      // When I == J no exchange is needed, but both scans still step past that item.
      if (I <= J) {
        if (I != J) {
          Swap(I, J);
          // If the exchange moved the pivot item, P follows it, so later comparisons are still
          // made against the same item.
          if (P == I) P = J;
          else if (P == J) P = I;
        }
        // Stepping past the exchanged pair keeps the scans moving even when both items equal the
        // pivot.
        ++I;
        --J;
      }
    } while (I <= J);
    // Once J < I, only [L, J] and [I, R] still need sorting. The smaller part goes to recursion
    // and the loop continues on the larger one, which bounds the depth.
    if (J - L < R - I) {
      if (L < J) IntroSort(L, J, Depth, Cmp, Swap);
      L = I;
    } else {
      if (I < R) IntroSort(I, R, Depth, Cmp, Swap);
      R = J;
    }
  }
}

template <class Compare, class Exchange>
void QuickSort(int32_t Count, Compare Cmp, Exchange Swap) {
  // A list of 0 or 1 items is left as it is.
  if (Count > 1) IntroSort(0, Count - 1, DepthLimit(Count), Cmp, Swap);
}

}  // namespace

// ---- TList ----

void TList::CheckIndex(int32_t Index) const {
  // The valid range is 0 to Count() - 1, so an empty list rejects every index.
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

int32_t TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
  // Index == Count() is allowed here and appends, which is why CheckIndex is not used.
  if (Index < 0 || Index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

int32_t TList::Remove(void* Item) {
  int32_t i = IndexOf(Item);
  // IndexOf finds the first match, so only that occurrence goes; when the item is absent the list
  // is unchanged and -1 comes back.
  if (i >= 0) Delete(i);
  return i;
}

// A nullptr item returns nullptr whether or not it was found and removed.
void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int32_t TList::IndexOf(void* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  // Items match by pointer equality.
  return It == FItems.end() ? -1 : int32_t(It - FItems.begin());
}

void TList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
  // Equal indices return before any check, so Move(7, 7) on a short list does not throw.
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* Item = FItems[size_t(CurIndex)];
  // The insert happens in the shortened vector: Move(0, 2) on [a, b, c] gives [b, c] and then [b,
  // c, a].
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, Item);
}

void TList::Sort(TListSortCompare Compare) {
  // A null Compare or fewer than two items leaves the list unchanged.
  if (!Compare || Count() < 2) return;
  // Sorting never resizes the vector, so this pointer stays valid through every exchange.
  void** A = FItems.data();
  QuickSort(
      Count(), [&](int32_t i, int32_t p) { return Compare(A[i], A[p]); },
      [&](int32_t i, int32_t j) { std::swap(A[i], A[j]); });
}

// Swapping with a fresh vector drops the capacity as well as the items, which clear() would not.
void TList::Clear() { std::vector<void*>().swap(FItems); }

// The remaining items keep their relative order.
void TList::Pack() { FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end()); }

void* TList::First() const { return Items(0); }
// On an empty list this calls Items(-1), which throws; First throws the same way.
void* TList::Last() const { return Items(Count() - 1); }

void TList::SetCount(int32_t NewCount) {
  if (NewCount < 0) throw EListError(Format(u"List count out of bounds (%d)", {NewCount}));
  // New slots are nullptr; a smaller count cuts items off the tail.
  FItems.resize(size_t(NewCount), nullptr);
}

void TList::SetCapacity(int32_t NewCapacity) {
  // reserve never shrinks, so a value between Count() and the current capacity changes nothing.
  if (NewCapacity < Count()) throw EListError(Format(u"List capacity out of bounds (%d)", {NewCapacity}));
  FItems.reserve(size_t(NewCapacity));
}

void* TList::Items(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)];
}

void TList::SetItems(int32_t Index, void* Item) {
  CheckIndex(Index);
  FItems[size_t(Index)] = Item;
}

// ---- TStringList ----

void TStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError(Format(u"List index out of bounds (%d)", {Index}));
}

int32_t TStringList::CompareStrings(const String& A, const String& B) const {
  // IndexOf, Find, Sort and IndexOfName all compare through this method, so CaseSensitive governs
  // each of them.
  return FCaseSensitive ? CompareStr(A, B) : AnsiCompareText(A, B);
}

void TStringList::InsertItem(int32_t Index, const String& S, void* Object) {
  // No bounds check here; every caller has checked Index or taken it from Count() or Find.
  FItems.insert(FItems.begin() + Index, TItem{S, Object});
}

int32_t TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int32_t TStringList::AddObject(const String& S, void* Object) {
  int32_t Index = Count();
  // In a sorted list Find sets Index to the slot that keeps the order; otherwise the item is
  // appended at Count().
  if (FSorted && Find(S, Index)) {
    // The index of the existing equal item is returned and Object is not stored.
    if (FDuplicates == dupIgnore) return Index;
    if (FDuplicates == dupError) throw EStringListError(u"String list does not allow duplicates");
  }
  InsertItem(Index, S, Object);
  return Index;
}

void TStringList::AddStrings(const TStringList& Strings) {
  // Copy first: a list may be asked to add itself.
  std::vector<TItem> Items = Strings.FItems;
  // Each item goes through AddObject, so a sorted target places it and applies its own Duplicates
  // rule.
  for (const TItem& It : Items) AddObject(It.Str, It.Object);
}

void TStringList::Insert(int32_t Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int32_t Index, const String& S, void* Object) {
  // A positional insert could break the order that Find relies on.
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  if (Index < 0 || Index > Count()) throw EStringListError(Format(u"List index out of bounds (%d)", {Index}));
  InsertItem(Index, S, Object);
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

void TStringList::Clear() { FItems.clear(); }

int32_t TStringList::IndexOf(const String& S) const {
  if (FSorted) {
    int32_t i;
    // A sorted list is searched by binary search instead of a linear scan.
    return Find(S, i) ? i : -1;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[size_t(i)].Str, S) == 0) return i;
  return -1;
}

int32_t TStringList::IndexOfObject(void* Object) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].Object == Object) return i;
  return -1;
}

bool TStringList::Find(const String& S, int32_t& Index) const {
  // Binary search; with duplicates accepted the first equal item is found.
  int32_t L = 0, H = Count() - 1;
  bool Found = false;
  while (L <= H) {
    int32_t I = L + (H - L) / 2;
    int32_t C = CompareStrings(FItems[size_t(I)].Str, S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Found = true;
        if (FDuplicates != dupAccept) L = I;
      }
    }
  }
  // When nothing matches, L is the slot that keeps the order: searching "bb" in [a, b, c] gives 2.
  Index = L;
  return Found;
}

void TStringList::Sort() {
  CustomSort([](const TStringList& List, int32_t a, int32_t b) {
    return List.CompareStrings(List.FItems[size_t(a)].Str, List.FItems[size_t(b)].Str);
  });
}

void TStringList::CustomSort(const std::function<int32_t(const TStringList&, int32_t, int32_t)>& Compare) {
  if (Count() < 2) return;
  // The second index passed to Compare is the pivot's current position.
  QuickSort(
      Count(), [&](int32_t i, int32_t p) { return Compare(*this, i, p); },
      [&](int32_t i, int32_t j) { std::swap(FItems[size_t(i)], FItems[size_t(j)]); });
}

const String& TStringList::Strings(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].Str;
}

void TStringList::SetStrings(int32_t Index, const String& S) {
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  CheckIndex(Index);
  // Only a string change is refused on a sorted list; SetObjects is allowed because the order does
  // not depend on objects.
  FItems[size_t(Index)].Str = S;
}

void* TStringList::Objects(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)].Object;
}

void TStringList::SetObjects(int32_t Index, void* Object) {
  CheckIndex(Index);
  FItems[size_t(Index)].Object = Object;
}

String TStringList::Names(int32_t Index) const {
  const String& S = Strings(Index);
  size_t Eq = S.find(u'=');
  // The split is at the first '=': for "a=b=c" the name is "a" and the value is "b=c". A line with
  // no '=' gives an empty name and value.
  return Eq == String::npos ? String() : S.substr(0, Eq);
}

String TStringList::ValueFromIndex(int32_t Index) const {
  const String& S = Strings(Index);
  size_t Eq = S.find(u'=');
  return Eq == String::npos ? String() : S.substr(Eq + 1);
}

int32_t TStringList::IndexOfName(const String& Name) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const String& S = FItems[size_t(i)].Str;
    size_t Eq = S.find(u'=');
    // Lines without '=' never match.
    if (Eq != String::npos && CompareStrings(S.substr(0, Eq), Name) == 0) return i;
  }
  return -1;
}

String TStringList::Values(const String& Name) const {
  int32_t i = IndexOfName(Name);
  return i < 0 ? String() : ValueFromIndex(i);
}

void TStringList::SetValues(const String& Name, const String& Value) {
  int32_t i = IndexOfName(Name);
  // An empty value deletes an existing line and does nothing when the name is absent.
  if (Value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    // Goes through Add, so a sorted list places the new line by its order and its Duplicates rule.
    Add(Name + u"=" + Value);
  } else {
    // Writes the item directly, so unlike SetStrings this is allowed on a sorted list, and the
    // line keeps its position.
    FItems[size_t(i)].Str = Name + u"=" + Value;
  }
}

String TStringList::Text() const {
  String R;
  for (const TItem& It : FItems) {
    R += It.Str;
    // The last line also gets CR LF; an empty list gives an empty string.
    R += u"\r\n";
  }
  return R;
}

void TStringList::SetText(const String& Value) {
  Clear();
  size_t i = 0;
  while (i < Value.size()) {
    size_t End = Value.find_first_of(u"\r\n", i);
    // A last line without a break is still added, while text that ends with a break adds no empty
    // line: "a\n\nb" gives [a, "", b].
    if (End == String::npos) {
      Add(Value.substr(i));
      break;
    }
    Add(Value.substr(i, End - i));
    i = End + 1;
    // CR followed by LF counts as a single break.
    if (Value[End] == u'\r' && i < Value.size() && Value[i] == u'\n') ++i;
  }
}

String TStringList::CommaText() const {
  // A lone empty item is written as "" so that it reads back as one item. Elsewhere an empty item
  // writes nothing: ["a", ""] gives "a,", which SetCommaText turns back into two items.
  if (Count() == 1 && FItems[0].Str.empty()) return u"\"\"";
  String R;
  for (int32_t i = 0; i < Count(); ++i) {
    const String& S = FItems[size_t(i)].Str;
    if (i > 0) R += u',';
    bool Quote = false;
    for (char16_t c : S)
      if (c <= u' ' || c == u',' || c == u'"') Quote = true;
    if (!Quote) {
      R += S;
      continue;
    }
    R += u'"';
    for (char16_t c : S) {
      // Inner quotes are doubled: a"b becomes "a""b".
      if (c == u'"') R += u'"';
      R += c;
    }
    R += u'"';
  }
  return R;
}

void TStringList::SetCommaText(const String& Value) {
  Clear();
  size_t i = 0;
  const size_t n = Value.size();
  auto SkipBlanks = [&] {
    while (i < n && Value[i] <= u' ') ++i;  // control characters, NUL included, separate too
  };
  SkipBlanks();
  while (i < n) {
    String Item;
    // Inside quotes, "" stands for one quote character; an unclosed quote takes the rest of the
    // text.
    if (Value[i] == u'"') {
      ++i;
      while (i < n) {
        if (Value[i] == u'"') {
          if (i + 1 < n && Value[i + 1] == u'"') {
            Item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        Item += Value[i++];
      }
    } else {
      while (i < n && Value[i] > u' ' && Value[i] != u',') Item += Value[i++];
    }
    // Goes through Add, so a sorted list with dupIgnore may drop a repeated item.
    Add(Item);
    SkipBlanks();
    // Blanks alone separate items, and one comma may sit between blanks: "a b" and "a , b" both
    // give [a, b], while "a,,b" gives [a, "", b].
    if (i < n && Value[i] == u',') {
      ++i;
      SkipBlanks();
      if (i == n) Add(String());  // a trailing comma stands for one more empty item
    }
  }
}

void TStringList::SetSorted(bool Value) {
  // Sorting happens only when the list turns sorted; turning it off keeps the current order.
  if (Value && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  // A sorted list is re-sorted so that Find's binary search agrees with the new comparison.
  if (FSorted) Sort();
}
