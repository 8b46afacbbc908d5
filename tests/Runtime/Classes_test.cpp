/*
 * Tests the pointer list TList and the string list TStringList by turning each list back into a
 * std::vector, so a single EXPECT_EQ checks its whole contents. The TList tests cover edits and
 * index checks, sorting against std::sort, the exact place a middle-pivot quicksort leaves equal
 * keys, large adversarial orders, and a comparison that is not an order. The TStringList tests
 * cover lookup that ignores case, sorted lists under each duplicate policy, Text and CommaText
 * round trips, and name=value pairs.
 */
#include "Runtime/Classes.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <random>

namespace {

// Returns -1, 0 or 1 by comparing the two pointed-to ints, never by subtracting them, so extreme
// values cannot overflow.
int32_t CompareInts(void* A, void* B) {
  int a = *static_cast<int*>(A), b = *static_cast<int*>(B);
  return a < b ? -1 : a > b ? 1 : 0;
}

std::vector<int> Values(const TList& L) {
  std::vector<int> V;
  // A nil item is read as -1, so nil slots show up in the vector instead of crashing the
  // dereference.
  for (int32_t i = 0; i < L.Count(); ++i) V.push_back(L[i] ? *static_cast<int*>(L[i]) : -1);
  return V;
}

std::vector<String> Lines(const TStringList& L) {
  std::vector<String> V;
  for (int32_t i = 0; i < L.Count(); ++i) V.push_back(L[i]);
  return V;
}

}  // namespace

TEST(TListTest, EditsKeepOrderAndCheckIndexes) {
  int v[5] = {0, 1, 2, 3, 4};
  TList L;
  // Add returns the new item's index, so the Nth add returns N, which is the element's offset in
  // v.
  for (int& x : v) EXPECT_EQ(L.Add(&x), &x - v);
  // Inserting v[4] at the front pushes the first v[4] to index 5, and Delete(5) then removes that
  // copy, leaving 4,0,1,2,3.
  L.Insert(0, &v[4]);
  L.Delete(5);
  EXPECT_EQ(Values(L), (std::vector<int>{4, 0, 1, 2, 3}));
  // Remove returns the index the item had (2), and -1 once it is no longer there.
  EXPECT_EQ(L.Remove(&v[1]), 2);
  EXPECT_EQ(L.Remove(&v[1]), -1);
  // From 4,0,2,3, Exchange(0,3) gives 3,0,2,4, and Move(0,1) then carries the 3 to index 1, giving
  // 0,3,2,4.
  L.Exchange(0, 3);
  L.Move(0, 1);
  EXPECT_EQ(Values(L), (std::vector<int>{0, 3, 2, 4}));
  EXPECT_EQ(L.IndexOf(&v[2]), 2);
  EXPECT_EQ(L.First(), &v[0]);
  EXPECT_EQ(L.Last(), &v[4]);

  // Growing from 4 to 6 leaves nil items at 4 and 5; slot 5 gets v[1], and Pack drops the
  // remaining nil, leaving five items.
  L.SetCount(6);
  L.SetItems(5, &v[1]);
  L.Pack();
  EXPECT_EQ(Values(L), (std::vector<int>{0, 3, 2, 4, 1}));

  // With five items left, 5 is one past the end and -1 is below the start, so both raise.
  for (int32_t Bad : {-1, 5}) {
    EXPECT_THROW(L.Items(Bad), EListError);
    EXPECT_THROW(L.Delete(Bad), EListError);
  }
  // Insert takes an index up to Count (5), so 6 is the first one it refuses.
  EXPECT_THROW(L.Insert(6, nullptr), EListError);
  try {
    L.Items(9);
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), u"List index out of bounds (9)");
  }
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  // First on an empty list raises instead of returning nil.
  EXPECT_THROW(L.First(), EListError);
}

TEST(TListTest, SortMatchesAReferenceOrder) {
  std::mt19937 Rng(7);
  // Sizes 0 and 1 test the trivial ranges, and keys drawn from 50 values give many equal items;
  // only values are compared here, not which pointer comes first.
  for (int N : {0, 1, 2, 3, 17, 1000}) {
    std::vector<int> Data(static_cast<size_t>(N));
    for (int& x : Data) x = int(Rng() % 50);  // many equal keys
    TList L;
    for (int& x : Data) L.Add(&x);
    L.Sort(CompareInts);
    std::vector<int> Expected = Data;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Values(L), Expected) << N;
  }
}

TEST(TListTest, EqualItemsEndInTheMiddlePivotQuicksortsOrder) {
  // The order of equal items is the one the middle-element quicksort gives, written out plainly
  // here; only a range that keeps partitioning badly may end otherwise.
  std::mt19937 Rng(3);
  for (int N : {2, 4, 9, 50, 300}) {
    std::vector<int> Data(static_cast<size_t>(N));
    for (int& x : Data) x = int(Rng() % 5);
    TList L;
    for (int& x : Data) L.Add(&x);
    // Ref copies the raw pointer array before sorting, so the reference sort permutes the very
    // same pointers.
    std::vector<void*> Ref(L.List(), L.List() + N);
    auto Key = [](void* P) { return *static_cast<int*>(P); };
    // Hoare partition around the middle item's key: i and j scan towards each other until they
    // cross, then each side with more than one item is sorted the same way.
    std::function<void(int, int)> Reference = [&](int lo, int hi) {
      const int Pivot = Key(Ref[size_t(lo + (hi - lo) / 2)]);
      int i = lo, j = hi;
      do {
        while (Key(Ref[size_t(i)]) < Pivot) ++i;
        while (Key(Ref[size_t(j)]) > Pivot) --j;
        // Items equal to the pivot are swapped too, and this moves equal keys about, so the final
        // pointer order is particular to this exact algorithm.
        if (i <= j) std::swap(Ref[size_t(i++)], Ref[size_t(j--)]);
      } while (i <= j);
      if (lo < j) Reference(lo, j);
      if (i < hi) Reference(i, hi);
    };
    Reference(0, N - 1);
    L.Sort(CompareInts);
    // Pointers are compared, not values, so each equal key must end up in exactly the slot the
    // reference gives.
    EXPECT_EQ(std::vector<void*>(L.List(), L.List() + N), Ref) << N;
  }
}

TEST(TListTest, HostileOrdersSortWithoutDeepRecursion) {
  // Rising-then-falling keys sent the middle pivot quadratic and, at this size, past the stack.
  const int N = 200000;
  // Each row names an order and gives key i of n; organ-pipe for n=6 gives 0,1,2,2,1,0.
  const struct {
    const char* Name;
    int (*Key)(int i, int n);
  } Orders[] = {
      {"organ-pipe", [](int i, int n) { return i < n / 2 ? i : n - 1 - i; }},
      {"sorted", [](int i, int) { return i; }},
      {"reversed", [](int i, int n) { return n - i; }},
      {"all-equal", [](int, int) { return 7; }},
      {"saw-tooth", [](int i, int) { return i % 1000; }},
  };
  // Data is reused for every order, and each pass rewrites all N entries before it builds a fresh
  // list that points into it.
  std::vector<int> Data(static_cast<size_t>(N));
  for (const auto& O : Orders) {
    for (int i = 0; i < N; ++i) Data[size_t(i)] = O.Key(i, N);
    TList L;
    L.SetCapacity(N);
    for (int& x : Data) L.Add(&x);
    L.Sort(CompareInts);
    std::vector<int> Expected = Data;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Values(L), Expected) << O.Name;
  }
}

TEST(TStringListTest, HostileOrdersSort) {
  const int N = 50000;
  for (bool OrganPipe : {true, false}) {
    TStringList L;
    for (int i = 0; i < N; ++i) {
      // Keys become the strings of 1000000+k, all seven digits long, so string order matches
      // number order; without organ-pipe every string is equal.
      const int k = OrganPipe ? (i < N / 2 ? i : N - 1 - i) : 0;
      L.Add(FromUtf8(std::to_string(1000000 + k)));
    }
    L.Sort();
    // Only neighbours are checked, under the list's own comparison; ASSERT stops at the first
    // break instead of reporting up to 50000 failures.
    for (int i = 1; i < N; ++i) ASSERT_LE(L.CompareStrings(L[i - 1], L[i]), 0) << i;
  }
}

TEST(TListTest, SortSurvivesAnInconsistentCompare) {
  // A comparison that is not an order (as with NaN keys) must not run the scans out of the list.
  std::vector<int> Data(200);
  for (int i = 0; i < 200; ++i) Data[size_t(i)] = i;
  TList L;
  for (int& x : Data) L.Add(&x);
  // One comparison always answers less and the other always answers greater, so there is no order
  // to check, only that the same 200 items remain.
  L.Sort([](void*, void*) -> int32_t { return -1; });
  L.Sort([](void*, void*) -> int32_t { return 1; });
  EXPECT_EQ(L.Count(), 200);
  std::vector<int> After = Values(L);
  std::sort(After.begin(), After.end());
  EXPECT_EQ(After, Data);  // still a permutation
}

TEST(TStringListTest, AddInsertFindCaseInsensitiveByDefault) {
  TStringList L;
  L.Add(u"Beta");
  L.Add(u"alpha");
  // After the insert the order is Gamma, Beta, alpha, which puts alpha at index 2.
  L.Insert(0, u"Gamma");
  EXPECT_EQ(L.IndexOf(u"ALPHA"), 2);
  EXPECT_EQ(L.IndexOf(u"delta"), -1);
  L.SetCaseSensitive(true);
  EXPECT_EQ(L.IndexOf(u"ALPHA"), -1);
  L.SetCaseSensitive(false);
  // The sort ignores case, so alpha comes before Beta.
  L.Sort();
  EXPECT_EQ(Lines(L), (std::vector<String>{u"alpha", u"Beta", u"Gamma"}));
  // This removes Beta, leaving two items, so index 2 is out of range.
  L.Delete(1);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_THROW(L.Strings(2), EStringListError);
  int Tag = 0;
  // Each string carries an object pointer, and IndexOfObject searches by that pointer.
  L.SetObjects(0, &Tag);
  EXPECT_EQ(L.IndexOfObject(&Tag), 0);
}

TEST(TStringListTest, SortedListsKeepOrderAndHonourDuplicates) {
  TStringList L;
  L.SetSorted(true);
  // Each add goes to its sorted place; "apple" equals "Apple" when case is ignored, so dupIgnore
  // drops it without an error.
  for (const char16_t* S : {u"pear", u"Apple", u"fig", u"apple"}) L.Add(S);
  EXPECT_EQ(Lines(L), (std::vector<String>{u"Apple", u"fig", u"pear"}));  // dupIgnore by default
  // A sorted list refuses an insert at a chosen index.
  EXPECT_THROW(L.Insert(0, u"x"), EStringListError);
  L.SetDuplicates(dupError);
  EXPECT_THROW(L.Add(u"FIG"), EStringListError);
  L.SetDuplicates(dupAccept);
  // Under dupAccept, "FIG" is added next to "fig", which makes four items.
  L.Add(u"FIG");
  EXPECT_EQ(L.Count(), 4);
  int32_t At;
  EXPECT_TRUE(L.Find(u"fig", At));
  EXPECT_EQ(At, 1);  // the first of equal items
  EXPECT_FALSE(L.Find(u"grape", At));
  EXPECT_EQ(At, 3);  // where it would go
}

TEST(TStringListTest, TextAndCommaTextRoundTrip) {
  TStringList L;
  // CRLF, LF and CR each end a line, and Text writes CRLF after every line, the last one included.
  L.SetText(u"one\r\ntwo\nthree\rfour");
  EXPECT_EQ(Lines(L), (std::vector<String>{u"one", u"two", u"three", u"four"}));
  EXPECT_EQ(L.Text(), u"one\r\ntwo\r\nthree\r\nfour\r\n");
  // An empty line in the middle is kept, but a trailing line break does not add an empty item.
  L.SetText(u"a\r\n\r\nb\r\n");
  EXPECT_EQ(Lines(L), (std::vector<String>{u"a", u"", u"b"}));

  // Items holding a blank, a comma or a quote are quoted, with inner quotes doubled; a lone empty
  // item is written as "" so it survives the round trip, while an empty item between others is
  // just two commas in a row.
  struct Case {
    std::vector<String> Items;
    const char16_t* Comma;
  } Cases[] = {
      {{u"a", u"b c", u"d,e", u"say \"hi\""}, u"a,\"b c\",\"d,e\",\"say \"\"hi\"\"\""},
      {{u""}, u"\"\""},
      {{u"a", u"", u"b"}, u"a,,b"},
      {{}, u""},
  };
  for (const auto& C : Cases) {
    TStringList S;
    for (const String& It : C.Items) S.Add(It);
    EXPECT_EQ(S.CommaText(), C.Comma);
    TStringList Back;
    // Parsing the text that CommaText produced must give back the exact items.
    Back.SetCommaText(S.CommaText());
    EXPECT_EQ(Lines(Back), C.Items) << ToUtf8(C.Comma);
  }
  L.SetCommaText(u"  x  y,z ,");  // blanks separate too; a trailing comma adds an empty item
  EXPECT_EQ(Lines(L), (std::vector<String>{u"x", u"y", u"z", u""}));
  L.SetCommaText(String(u"a\0b\x01", 4));  // control characters, NUL too, are blanks
  EXPECT_EQ(Lines(L), (std::vector<String>{u"a", u"b"}));
}

TEST(TStringListTest, NameValuePairs) {
  TStringList L;
  // Lines split at the first '=', so "Caption=a=b" has the value "a=b"; the name lookup ignores
  // case.
  L.Add(u"Width=10");
  L.Add(u"Caption=a=b");
  EXPECT_EQ(L.Values(u"width"), u"10");
  EXPECT_EQ(L.Values(u"Caption"), u"a=b");
  EXPECT_EQ(L.Names(1), u"Caption");
  L.SetValues(u"Height", u"5");
  // An empty value removes the Width line, while a name that is not there yet is appended as
  // Height=5.
  L.SetValues(u"Width", u"");
  EXPECT_EQ(Lines(L), (std::vector<String>{u"Caption=a=b", u"Height=5"}));
}
