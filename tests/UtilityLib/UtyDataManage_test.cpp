/*
 * Tests of the data manager's single-key and two-key sorts, searches, bound checks, record storage
 * and linked-list operations. TRec starts with a BaseObject header, so the same record can sit in
 * a pointer TList and, through its prior/next links, in a linked list. Its fields are located by
 * the byte offsets passed to every call. The Records fixture owns its records and lets the sorts
 * reorder only the pointers. LinkedRecords owns heap copies made by AddData_LinkList and releases
 * them when the test ends. ReferenceSort reproduces the partition order, so the sorts' placement
 * of equal keys can be checked exactly.
 */
#include "UtilityLib/UtyDataManage.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// A caller's record: usable in pointer lists and, through its leading header, in linked lists.
struct TRec {
  // The header must come first, so that a node pointer and the record's address coincide;
  // Rec(pBaseObject) relies on this.
  BaseObject Link;
  int32_t Id;
  int32_t IKey;
  double FKey;
  double FKey2;
};
constexpr int32_t OffId = offsetof(TRec, Id);
constexpr int32_t OffI = offsetof(TRec, IKey);
constexpr int32_t OffF = offsetof(TRec, FKey);
constexpr int32_t OffF2 = offsetof(TRec, FKey2);
// The byte count that the storage calls copy for each record.
constexpr int32_t RecSize = sizeof(TRec);
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TRec* Rec(void* P) { return static_cast<TRec*>(P); }
// Reinterprets a node as its record, which is valid only because Link is at offset 0.
TRec* Rec(pBaseObject P) { return reinterpret_cast<TRec*>(P); }

// Records in a vector and a pointer list over them (the test owns the records).
class Records : public ::testing::Test {
protected:
  TUtyDataManager& M = *UtyDataManager;
  std::vector<TRec> Store;
  TList List;

  // IKey is FKey truncated, with NaN mapped to 0 because converting NaN to an integer is
  // undefined; for example, 1.05 gives IKey 1. Store is refilled before any address is taken, so
  // List points into its current buffer.
  void Fill(const std::vector<double>& FKeys) {
    Store.clear();
    for (std::size_t i = 0; i < FKeys.size(); ++i)
      Store.push_back({{}, int32_t(i), int32_t(std::isnan(FKeys[i]) ? 0 : FKeys[i]), FKeys[i], 0});
    List.Clear();
    for (TRec& R : Store) List.Add(&R);
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> V;
    for (int32_t i = 0; i < List.Count(); ++i) V.push_back(Rec(List[i])->Id);
    return V;
  }
  std::vector<double> FKeys() const {
    std::vector<double> V;
    for (int32_t i = 0; i < List.Count(); ++i) V.push_back(Rec(List[i])->FKey);
    return V;
  }
};

// The partition sort written out plainly, as the reference for the order of equal keys.
template <class K>
void ReferenceSort(std::vector<std::pair<K, int32_t>>& A, int32_t lo, int32_t hi, bool Inc) {
  // A Hoare partition around the middle element. Keys equal to the pivot stop both scans and are
  // swapped, which is why equal keys change order. For {2,1,2,1}, the pivot is 1: entries 0 and 3
  // swap, the right side {2,2} then swaps within itself, and the ids end as 3 1 0 2.
  const K Pivot = A[std::size_t((lo + hi) / 2)].first;
  int32_t i = lo, j = hi;
  do {
    while (Inc ? A[std::size_t(i)].first < Pivot : A[std::size_t(i)].first > Pivot) ++i;
    while (Inc ? A[std::size_t(j)].first > Pivot : A[std::size_t(j)].first < Pivot) --j;
    if (i <= j) std::swap(A[std::size_t(i++)], A[std::size_t(j--)]);
  } while (i <= j);
  // Each side is sorted only if it still holds two or more entries, so the recursion always ends.
  if (lo < j) ReferenceSort(A, lo, j, Inc);
  if (i < hi) ReferenceSort(A, i, hi, Inc);
}

}  // namespace

TEST(UtyDataManager, TheProcessHasOneReferenceCountedInstance) {
  ASSERT_NE(UtyDataManager, nullptr);
  // The test main holds the only reference.
  EXPECT_EQ(TUtyDataManager::RefCount(), 1);
  EXPECT_EQ(UtyDataManager->UnitFileName(), u"UtyDataManage");
  EXPECT_TRUE(HasModuleName(u"UtyDataManage"));
  // Create hands back the existing instance and adds a reference; Free takes it away again,
  // leaving the count at 1.
  TUtyDataManager* Again = TUtyDataManager::Create();
  EXPECT_EQ(Again, UtyDataManager);
  Again->Free();
  EXPECT_EQ(TUtyDataManager::RefCount(), 1);
}

TEST(UtyDataManager, SortItemRecordsKeepTheirFieldOrder) {
  // Callers reach these records by casting and by offsets, so the order of the fields is checked
  // directly.
  EXPECT_LT(offsetof(TIntSort, isInt), offsetof(TIntSort, isObj));
  EXPECT_LT(offsetof(TIntSort, isObj), offsetof(TIntSort, isInt1));
  EXPECT_LT(offsetof(TIntSort, isInt1), offsetof(TIntSort, isFloat1));
  EXPECT_EQ(offsetof(TFloatSort, fsFloat), 0u);
  // The object pointer right after the point, the row number after it.
  EXPECT_EQ(offsetof(TXYSort, XY), 0u);
  EXPECT_EQ(offsetof(TXYSort, xyDummyPointer), sizeof(TFPoint));
  EXPECT_LT(offsetof(TXYSort, xyDummyPointer), offsetof(TXYSort, xyGroupID));
  EXPECT_EQ(offsetof(BaseObject, prior), 0u);
  EXPECT_EQ(offsetof(BaseObject, next), sizeof(void*));
}

// The cases cover overflow of the squares (1e300), underflow (1e-300) and infinity, which must win
// even over a NaN in the other component.
TEST(UtyDataManager, DistanceOfEqualPointsIsZeroLargeValuesDoNotOverflowAndInfinityWins) {
  struct {
    double dx, dy, Expected;
  } Cases[] = {{0, 0, 0}, {-0.0, 0, 0}, {3, 4, 5}, {-3, -4, 5}, {0, -7, 7}, {1e300, 1e300, 1e300 * std::sqrt(2.0)},
               {1e-300, 1e-300, 1e-300 * std::sqrt(2.0)}, {Inf, Inf, Inf}, {-Inf, Inf, Inf}, {Inf, 3, Inf},
               {0, -Inf, Inf}, {Inf, NaN, Inf}, {NaN, -Inf, Inf}};
  for (const auto& C : Cases)
    EXPECT_DOUBLE_EQ(detail::PlaneDistance(C.dx, C.dy), C.Expected) << C.dx << ", " << C.dy;
  // A NaN paired with a finite value gives NaN.
  EXPECT_TRUE(std::isnan(detail::PlaneDistance(NaN, 0)));
  EXPECT_TRUE(std::isnan(detail::PlaneDistance(0, NaN)));
}

// ---- sorting ------------------------------------------------------------------------------------------

TEST_F(Records, EqualKeysEndInThePartitionSortsOrder) {
  // A stable sort would give 1 3 0 2; the partition sort moves the last 1 to the front.
  Fill({2, 1, 2, 1});
  // Both key kinds must give the order traced in ReferenceSort.
  M.IncSortDataByFloatMember(&List, OffF);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 0, 2}));
  Fill({2, 1, 2, 1});
  M.IncSortDataByIntMember(&List, OffI);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 0, 2}));
}

TEST_F(Records, EverySingleKeySortGivesTheReferenceOrderOverRangesAndDirections) {
  std::mt19937 Rng(7);
  std::uniform_int_distribution<int32_t> Small(0, 9);  // many equal keys
  for (int Round = 0; Round < 40; ++Round) {
    // N runs from 2 up to 275, with keys drawn from 0..9, so most keys repeat.
    const int32_t N = 2 + Round * 7;
    std::vector<double> Keys(static_cast<std::size_t>(N));
    for (double& K : Keys) K = Small(Rng);
    // hi is never below lo. When the two are equal, the reference sorts nothing, and the call must
    // leave the list unchanged too. Example: for Round 1, N is 9 and hi is max(lo, 7).
    const int32_t lo = Round % 3 == 0 ? 0 : Small(Rng) % N, hi = Round % 2 == 0 ? N - 1 : std::max(lo, N - 1 - Round % 5);
    for (bool Inc : {true, false})
      for (bool Float : {true, false}) {
        Fill(Keys);
        // A member-function pointer selects the increasing or decreasing sort, so all four sorts
        // run through the same code here.
        if (Float)
          (M.*(Inc ? &TUtyDataManager::IncSortDataByFloatMember : &TUtyDataManager::DecSortDataByFloatMember))(
              &List, OffF, &lo, &hi);
        else
          (M.*(Inc ? &TUtyDataManager::IncSortDataByIntMember : &TUtyDataManager::DecSortDataByIntMember))(
              &List, OffI, &lo, &hi);
        std::vector<std::pair<double, int32_t>> Ref;
        for (int32_t i = 0; i < N; ++i) Ref.push_back({Keys[std::size_t(i)], i});
        // Entries outside lo..hi keep their original places in the expected order.
        if (lo < hi) ReferenceSort(Ref, lo, hi, Inc);
        std::vector<int32_t> Expected;
        for (const auto& P : Ref) Expected.push_back(P.second);
        ASSERT_EQ(Ids(), Expected) << "round " << Round << (Inc ? " inc" : " dec") << (Float ? " float" : " int");
      }
  }
}

namespace {

// Orders that once drove the partition sort quadratic (rising then falling keys) or that are
// easy to get wrong, at a size where a quadratic sort does not finish.
enum class TOrder { Random, Sorted, Reversed, OrganPipe, AllEqual, CircleByY };
const char* OrderName(TOrder O) {
  // The order of the names must match the order of TOrder, because the enum value is the index.
  static const char* const Names[] = {"random", "sorted", "reversed", "organ-pipe", "all-equal", "circle-by-Y"};
  return Names[int(O)];
}
// The fixed seed gives every order the same keys on every run. For organ-pipe with N=200000, index
// 99999 and index 100000 both get 99999. All the keys are whole numbers below 1e6, so IKey equals
// FKey.
std::vector<double> KeysInOrder(TOrder O, int32_t N) {
  std::vector<double> K(static_cast<std::size_t>(N));
  std::mt19937 Rng(11);
  for (int32_t i = 0; i < N; ++i) {
    double& k = K[std::size_t(i)];
    switch (O) {
      case TOrder::Random: k = double(Rng() % 1000000); break;
      case TOrder::Sorted: k = i; break;
      case TOrder::Reversed: k = N - i; break;
      case TOrder::OrganPipe: k = i < N / 2 ? i : N - 1 - i; break;
      case TOrder::AllEqual: k = 7; break;
      // The Y of the points of a circle outline, in their order along it.
      case TOrder::CircleByY: k = std::round(1e6 * std::sin(2 * 3.141592653589793 * i / N)); break;
    }
  }
  return K;
}
constexpr TOrder AllOrders[] = {TOrder::Random,   TOrder::Sorted,   TOrder::Reversed,
                                TOrder::OrganPipe, TOrder::AllEqual, TOrder::CircleByY};

}  // namespace

TEST_F(Records, HostileOrdersOfTwoHundredThousandRecordsSortByEveryKeyAndDirection) {
  const int32_t N = 200000;
  for (TOrder O : AllOrders) {
    const std::vector<double> Keys = KeysInOrder(O, N);
    for (bool Inc : {true, false})
      for (bool Float : {true, false}) {
        Fill(Keys);
        if (Float)
          (M.*(Inc ? &TUtyDataManager::IncSortDataByFloatMember : &TUtyDataManager::DecSortDataByFloatMember))(
              &List, OffF, nullptr, nullptr);
        else
          (M.*(Inc ? &TUtyDataManager::IncSortDataByIntMember : &TUtyDataManager::DecSortDataByIntMember))(
              &List, OffI, nullptr, nullptr);
        // Checking order on FKey also checks the integer sorts, because for these keys IKey equals
        // FKey.
        const std::vector<double> Got = FKeys();
        const bool Ordered = Inc ? std::is_sorted(Got.begin(), Got.end())
                                 : std::is_sorted(Got.begin(), Got.end(), std::greater<double>());
        ASSERT_TRUE(Ordered) << OrderName(O) << (Inc ? " inc" : " dec") << (Float ? " float" : " int");
        // After sorting the ids, they must read 0..N-1, so every record appears exactly once.
        std::vector<int32_t> Sorted = Ids();  // every record once
        std::sort(Sorted.begin(), Sorted.end());
        for (int32_t i = 0; i < N; ++i) ASSERT_EQ(Sorted[std::size_t(i)], i) << OrderName(O);
      }
  }
}

TEST(UtyDataManager, HostileOrdersOfArraysPointerSlotsAndLinkedListsSort) {
  TUtyDataManager& M = *UtyDataManager;
  const int32_t N = 200000;
  for (TOrder O : AllOrders) {
    const std::vector<double> Keys = KeysInOrder(O, N);
    TDynFloats Floats(Keys.begin(), Keys.end());
    M.DecSortData_TFloatArray(Floats);
    // A decreasing array reads as increasing when walked backwards.
    EXPECT_TRUE(std::is_sorted(Floats.rbegin(), Floats.rend())) << OrderName(O);
    TDynIntegers Ints;
    TList Slots;
    for (double K : Keys) {
      Ints.push_back(int32_t(K));
      // The integers are stored in the pointer slots and compared as signed int32 values after
      // truncation.
      Slots.Add(reinterpret_cast<void*>(intptr_t(K)));
    }
    M.IncSortData_IntegerArray(Ints);
    EXPECT_TRUE(std::is_sorted(Ints.begin(), Ints.end())) << OrderName(O);
    M.IncSort_TIntList(&Slots);
    EXPECT_TRUE(std::is_sorted(Slots.List(), Slots.List() + N, [](void* A, void* B) {
      return int32_t(reinterpret_cast<intptr_t>(A)) < int32_t(reinterpret_cast<intptr_t>(B));
    })) << OrderName(O);
  }
  // A linked list of organ-pipe keys, relinked in order.
  std::vector<TRec> Nodes(static_cast<std::size_t>(N));
  const std::vector<double> Keys = KeysInOrder(TOrder::OrganPipe, N);
  TList Order;
  for (int32_t i = 0; i < N; ++i) {
    Nodes[std::size_t(i)] = {{}, i, int32_t(Keys[std::size_t(i)]), Keys[std::size_t(i)], 0};
    Order.Add(&Nodes[std::size_t(i)]);
  }
  pBaseObject Head = nullptr, Tail = nullptr;
  M.Convert_TListToLinkList(&Order, Head, Tail);
  M.IncSortDataByFloatMember_LinkList(Head, Tail, OffF);
  int32_t Count = 0, ErrId = 0;
  // The list was sorted by the float key but is checked by the integer key, which matches because
  // the keys are whole numbers. Count and Tail->next confirm that no node was lost or left
  // dangling.
  EXPECT_TRUE(M.IsDataSortedIncByIntMember_LinkList(Head, OffI, ErrId)) << ErrId;
  for (pBaseObject P = Head; P; P = P->next) ++Count;
  EXPECT_EQ(Count, N);
  EXPECT_EQ(Tail->next, nullptr);
}

TEST_F(Records, ShortAbsentAndEmptyListsAndBadOffsetsChangeNothing) {
  M.IncSortDataByFloatMember(nullptr, OffF);
  Fill({});
  M.IncSortDataByFloatMember(&List, OffF);
  EXPECT_EQ(List.Count(), 0);
  Fill({5});
  M.DecSortDataByIntMember(&List, OffI);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0}));
  Fill({3, 2, 1});
  // Negative offsets are rejected, and the order is left as it was.
  M.IncSortDataByFloatMember(&List, -8);
  M.IncSortDataByIntMember(&List, -1);
  const int32_t Two = 2, One = 1;
  // A start after the end is an empty range.
  M.IncSortDataByFloatMember(&List, OffF, &Two, &One);  // empty range
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
  // An empty slot in the list must be skipped, and the records around it must stay where they are.
  List.SetItems(1, nullptr);  // a hole in the list is not read
  M.IncSortDataByFloatMember(&List, OffF);
  EXPECT_EQ(List[0], &Store[0]);
  EXPECT_EQ(List[2], &Store[2]);
}

TEST_F(Records, AnEndBeyondTheListIsClampedForFloatKeysAndAnIndexErrorForIntegerKeys) {
  Fill({4, 3, 2, 1});
  const int32_t Start = 1, End = 10;
  // The end of 10 is clamped to the last index, 3, so entries 1..3 sort to 1,2,3 and the 4 at
  // index 0 stays.
  M.IncSortDataByFloatMember(&List, OffF, &Start, &End);
  EXPECT_EQ(FKeys(), (std::vector<double>{4, 1, 2, 3}));
  Fill({4, 3, 2, 1});
  // The integer sort rejects the same range with an EListError, before it moves anything.
  EXPECT_THROW(M.IncSortDataByIntMember(&List, OffI, &Start, &End), EListError);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2, 3}));  // nothing moved before the error
  TList Ints;
  for (intptr_t V : {3, 1, 2}) Ints.Add(reinterpret_cast<void*>(V));
  EXPECT_THROW(M.IncSort_TIntList(&Ints, nullptr, &End), EListError);
}

TEST_F(Records, NaNKeysKeepTheScansInsideTheRange) {
  // The work array is exactly the range, so a scan leaving it is caught by the sanitizers.
  const std::vector<std::vector<double>> Cases = {
      {NaN, NaN, NaN}, {1, NaN, 2}, {NaN, 1, 2, 3, NaN}, {3, 2, NaN, 1, 0}, {NaN, 5, NaN, 4, NaN, 3}};
  // A comparison with NaN is false both ways. The check here is only that every record survives,
  // not that NaN lands in any particular place.
  for (const auto& Keys : Cases)
    for (bool Inc : {true, false}) {
      Fill(Keys);
      const int32_t lo = 0, hi = int32_t(Keys.size()) - 1;
      if (Inc)
        M.IncSortDataByFloatMember(&List, OffF, &lo, &hi);
      else
        M.DecSortDataByFloatMember(&List, OffF, &lo, &hi);
      std::vector<int32_t> Sorted = Ids();
      std::sort(Sorted.begin(), Sorted.end());
      for (int32_t i = 0; i < int32_t(Sorted.size()); ++i) ASSERT_EQ(Sorted[std::size_t(i)], i);  // none lost
    }
  // Many NaN keys among ordered ones: pivots of both kinds, scans with and without bounds.
  std::mt19937 Rng(5);
  std::vector<double> Mixed(3000);
  // Roughly one key in ten is NaN; the rest are whole numbers from 0 to 99.
  for (double& K : Mixed) K = Rng() % 10 == 0 ? NaN : double(Rng() % 100);
  for (bool Inc : {true, false}) {
    Fill(Mixed);
    if (Inc)
      M.IncSortDataByFloatMember(&List, OffF);
    else
      M.DecSortDataByFloatMember(&List, OffF);
    std::vector<int32_t> Sorted = Ids();
    std::sort(Sorted.begin(), Sorted.end());
    for (int32_t i = 0; i < int32_t(Sorted.size()); ++i) ASSERT_EQ(Sorted[std::size_t(i)], i);
  }
  TDynFloats A = {NaN, 2, NaN, 1};
  UtyDataManager->IncSortData_TFloatArray(A);
  // An array holding NaN keeps all its entries.
  EXPECT_EQ(A.size(), 4u);
}

TEST(UtyDataManager, ArraysAndPointerSlotsSortInPlaceWithinTheirRange) {
  TUtyDataManager& M = *UtyDataManager;
  TDynIntegers I = {5, -1, 3, 9, 0};
  const int32_t s = 1, e = 3;
  // Entries 1..3 hold -1, 3, 9, which are already in order, so the array is unchanged.
  M.IncSortData_IntegerArray(I, &s, &e);
  EXPECT_EQ(I, (TDynIntegers{5, -1, 3, 9, 0}));
  M.DecSortData_IntegerArray(I);
  EXPECT_EQ(I, (TDynIntegers{9, 5, 3, 0, -1}));
  TDynFloats F = {0.5, -2, 7};
  const int32_t Far = 99;
  // An end of 99 is clamped to the last index, so the whole array is sorted.
  M.IncSortData_TFloatArray(F, nullptr, &Far);
  EXPECT_EQ(F, (TDynFloats{-2, 0.5, 7}));

  TList Ints;  // integers kept in the pointer slots, negative ones included
  for (intptr_t V : {4, -3, 7, 0}) Ints.Add(reinterpret_cast<void*>(V));
  // The values are ordered as signed numbers, so -3 comes before 0.
  M.IncSort_TIntList(&Ints);
  std::vector<intptr_t> Got;
  for (int32_t i = 0; i < Ints.Count(); ++i) Got.push_back(reinterpret_cast<intptr_t>(Ints[i]));
  EXPECT_EQ(Got, (std::vector<intptr_t>{-3, 0, 4, 7}));
  M.DecSortTListPointer(&Ints);
  EXPECT_EQ(reinterpret_cast<intptr_t>(Ints[0]), 7);
}

TEST_F(Records, MiddleAndSideOrders) {
  struct {
    TValueSortMode Mode;
    std::vector<double> Expected;
  } Cases[] = {
      {smMiddleToSide_RightFirst, {3, 4, 5, 2, 1}}, {smMiddleToSide_LeftFirst, {2, 1, 3, 4, 5}},
      {smSideToMiddle_RightFirst, {5, 4, 3, 1, 2}}, {smSideToMiddle_LeftFirst, {1, 2, 5, 4, 3}},
      {smMiddleToSide, {3, 4, 2, 5, 1}},            {smIncreasing, {4, 1, 5, 3, 2}},
      {smDecreasing, {4, 1, 5, 3, 2}},
  };
  for (const auto& C : Cases) {
    Fill({4, 1, 5, 3, 2});
    // The middle value of {4,1,5,3,2} is 3. With RightFirst, the values above it come next in
    // rising order (4, 5), followed by those below it in falling order (2, 1). The test expects
    // both the increasing and the decreasing mode to leave the order unchanged here.
    M.MiddleSortDataByFloatMember(&List, OffF, C.Mode);
    EXPECT_EQ(FKeys(), C.Expected) << "mode " << int(C.Mode);
  }
  Fill({4, 1, 5, 3, 2});
  M.MiddleSortDataByFloatMember(&List, OffF, smSideToMiddle);
  const std::vector<double> K = FKeys();
  EXPECT_EQ(K.back(), 3);
  // In side-to-middle order the distance to 3 never grows, and 3 itself comes last.
  for (std::size_t i = 1; i < K.size(); ++i) EXPECT_GE(std::fabs(K[i - 1] - 3), std::fabs(K[i] - 3));
  // ValueSort_TFloat: the plain modes sort the range, the others the whole list.
  Fill({4, 1, 5, 3, 2});
  const int32_t s = 0, e = 2;
  // The decreasing mode sorts only entries 0..2, 4, 1, 5, into 5, 4, 1.
  M.ValueSort_TFloat(&List, OffF, smDecreasing, &s, &e);
  EXPECT_EQ(FKeys(), (std::vector<double>{5, 4, 1, 3, 2}));
  // This mode ignores the range and orders the whole list.
  M.ValueSort_TFloat(&List, OffF, smSideToMiddle_LeftFirst, &s, &e);
  EXPECT_EQ(FKeys(), (std::vector<double>{1, 2, 5, 4, 3}));
}

TEST_F(Records, TwoKeySortsGroupByAChainOfNeighboursWithinTheTolerance) {
  // First keys 1.0, 1.05, 1.1 chain into one group although 1.0 and 1.1 differ by more than 0.06.
  Fill({2.0, 1.1, 1.0, 1.05});
  const double Second[] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) Store[std::size_t(i)].FKey2 = Second[i];
  TList Groups;
  // Sorted, the first keys are 1.0, 1.05, 1.1 and 2.0. Neighbours differ by 0.05 and then by 0.9,
  // so the first three form one group and 2.0 stands alone. Within the group, the second keys 3,
  // 2, 1 come in decreasing order.
  M.IncDecSortDataBy2FloatMembers(&List, OffF, OffF2, true, false, 0.06, nullptr, nullptr, &Groups);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 1, 0}));  // the group by its second key, decreasing
  ASSERT_EQ(Groups.Count(), 2);
  EXPECT_EQ(static_cast<TList*>(Groups[0])->Count(), 3);
  EXPECT_EQ(static_cast<TList*>(Groups[1])->Count(), 1);
  EXPECT_EQ(static_cast<TList*>(Groups[1])->Items(0), &Store[0]);
  // Called with a null list, it only frees the group lists held in Groups.
  M.IncDecSortDataBy2FloatMembers(nullptr, OffF, OffF2, true, true, 0, nullptr, nullptr, &Groups);  // frees them
  EXPECT_EQ(Groups.Count(), 0);

  M.DecSortDataBy2FloatMembers(&List, OffF, OffF2, 0.06);
  // The group with first key 2.0 now comes first, and the other group again follows its second
  // keys 3, 2, 1.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 2, 3, 1}));
  // A reversed range is taken the right way round; entries outside it stay.
  Fill({9, 3, 2, 1, 0});
  const int32_t s = 3, e = 1;
  // Entries 1..3 hold 3, 2, 1 and sort to 1, 2, 3; the 9 and the 0 outside the range stay put.
  M.IncSortDataBy2FloatMembers(&List, OffF, OffF2, 0, &s, &e);
  EXPECT_EQ(FKeys(), (std::vector<double>{9, 1, 2, 3, 0}));
}

TEST_F(Records, TwoKeySortsWithMiddleModesReorderGroupsAsBlocks) {
  // Rows y = 1, 2, 3 of two points each, x in the second key.
  Fill({3, 1, 2, 1, 3, 2});
  const double X[] = {10, 10, 10, 20, 20, 20};
  for (int i = 0; i < 6; ++i) Store[std::size_t(i)].FKey2 = X[i];
  // The middle row, y=2, comes first, then the row above, y=3, then the row below, y=1. Within
  // each row, x is decreasing.
  M.ValueSortDataBy2FloatMembers(&List, OffF, OffF2, smMiddleToSide_RightFirst, smDecreasing, 0.1);
  std::vector<std::pair<double, double>> Got;
  for (int32_t i = 0; i < List.Count(); ++i) Got.push_back({Rec(List[i])->FKey, Rec(List[i])->FKey2});
  EXPECT_EQ(Got, (std::vector<std::pair<double, double>>{{2, 20}, {2, 10}, {3, 20}, {3, 10}, {1, 20}, {1, 10}}));

  // The rows now go from 3 down to 1. Within each row, the two x values come in side-to-middle,
  // left-first order, which is 10 then 20.
  M.ValueSortDataBy2FloatMembers(&List, OffF, OffF2, smDecreasing, smSideToMiddle_LeftFirst, 0.1);
  Got.clear();
  for (int32_t i = 0; i < List.Count(); ++i) Got.push_back({Rec(List[i])->FKey, Rec(List[i])->FKey2});
  EXPECT_EQ(Got, (std::vector<std::pair<double, double>>{{3, 10}, {3, 20}, {2, 10}, {2, 20}, {1, 10}, {1, 20}}));
}

TEST(UtyDataManager, SortItemListsSortByTheirFieldsAndAreFreedByClear) {
  TUtyDataManager& M = *UtyDataManager;
  TList Ints, Floats;
  int Objs[3];
  for (int i = 0; i < 3; ++i) {
    // The integer keys are 10, 9 and 8. isInt1 is set to 0, 1, 2, and isFloat1 to 0, -1, -2.
    M.Add_TIntSortList(&Ints, 10 - i, &Objs[i]);
    static_cast<PIntSort>(Ints.Last())->isInt1 = i;
    static_cast<PIntSort>(Ints.Last())->isFloat1 = -i;
    // The float keys are 0 for i=0, 0.5 for i=1 and -1 for i=2.
    M.Add_TFloatSortList(&Floats, 0.5 * (i % 2 ? i : -i), &Objs[i]);
  }
  M.IncSort_TIntSortList_isInt(&Ints);
  EXPECT_EQ(static_cast<PIntSort>(Ints[0])->isObj, &Objs[2]);
  EXPECT_EQ(static_cast<PIntSort>(Ints[0])->isInt1, 2);
  M.IncSort_TIntSortList_isInt1(&Ints);
  EXPECT_EQ(static_cast<PIntSort>(Ints[0])->isObj, &Objs[0]);
  M.DecSort_TIntSortList_isFloat1(&Ints);
  EXPECT_EQ(static_cast<PIntSort>(Ints[0])->isObj, &Objs[0]);
  M.IncSort_TIntSortList_isFloat1(&Ints);
  EXPECT_EQ(static_cast<PIntSort>(Ints[0])->isObj, &Objs[2]);
  // -1 is the smallest key, belonging to Objs[2]; 0.5 is the largest, belonging to Objs[1].
  M.IncSort_TFloatSortList(&Floats);
  EXPECT_EQ(static_cast<PFloatSort>(Floats[0])->fsObj, &Objs[2]);
  M.DecSort_TFloatSortList(&Floats);
  EXPECT_EQ(static_cast<PFloatSort>(Floats[0])->fsObj, &Objs[1]);
  M.Clear_TIntSortList(&Ints);
  M.Clear_TFloatSortList(&Floats);
  EXPECT_EQ(Ints.Count() + Floats.Count(), 0);
}

TEST(UtyDataManager, RowsOfPointsAreNumberedAndSortedAndARowCanBeDeleted) {
  TUtyDataManager& M = *UtyDataManager;
  TList L;
  const TFPoint Pts[] = {{1, 1.05}, {0, 0}, {0, 1}, {1, 0}, {5, 2}};
  for (const TFPoint& P : Pts) M.Add_TXYSortList(&L, P, nullptr);
  // Y values within 0.1 of each other form one row, so 1 and 1.05 share a row. There are three
  // rows in all, each ordered by X.
  M.IncSort_TXYSortList_IncY_IncX(&L, 0.1);
  auto At = [&](int32_t i) { return static_cast<PXYSort>(L[i]); };
  const TFPoint Expected[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1.05}, {5, 2}};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(At(i)->XY.X, Expected[i].X) << i;
    EXPECT_EQ(At(i)->XY.Y, Expected[i].Y) << i;
  }
  // The first item of each later row gets the number of rows before it; the last row the total.
  EXPECT_EQ(At(0)->xyGroupID + At(1)->xyGroupID, 0);
  EXPECT_EQ(At(2)->xyGroupID, 1);
  EXPECT_EQ(At(4)->xyGroupID, 3);
  // Exactly one item is deleted.
  M.Delete_TXYSortList1(&L, 3);
  EXPECT_EQ(L.Count(), 4);
  M.Clear_TXYSortList(&L);
  EXPECT_EQ(L.Count(), 0);
}

// ---- search and checks -------------------------------------------------------------------------------

TEST(UtyDataManager, QuickFindLooksUpEntriesOfASortedList) {
  TUtyDataManager& M = *UtyDataManager;
  TList L;
  int32_t Id = 5;
  // An empty list finds nothing, and the index is set to -1.
  EXPECT_FALSE(bool(M.QuickFindAtIncSortedList(&L, nullptr, Id, true)));
  EXPECT_EQ(Id, -1);
  for (intptr_t V : {40, -10, 30, 0, 20, 10, 50}) L.Add(reinterpret_cast<void*>(V));
  // After this call the list is in increasing order: 30 is reported at index 4, its place in
  // sorted order, whereas index 4 held 20 in the order the values were added.
  EXPECT_TRUE(bool(M.QuickFindAtIncSortedList(&L, reinterpret_cast<void*>(intptr_t(30)), Id, false)));
  EXPECT_EQ(Id, 4);
  for (intptr_t V : {-10, 0, 10, 20, 30, 40, 50}) {
    EXPECT_TRUE(bool(M.QuickFindAtIncSortedList(&L, reinterpret_cast<void*>(V), Id, true))) << V;
    EXPECT_EQ(reinterpret_cast<intptr_t>(L[Id]), V);
  }
  // Values below, between and above the stored ones are all misses, with index -1.
  for (intptr_t V : {-11, 5, 51}) {
    EXPECT_FALSE(bool(M.QuickFindAtIncSortedList(&L, reinterpret_cast<void*>(V), Id, true))) << V;
    EXPECT_EQ(Id, -1);
  }
}

TEST_F(Records, SortednessChecksReportTheFirstBreak) {
  Fill({1, 2, 2, 1, 3});
  int32_t Err = 0;
  // The first break in increasing order is 2 followed by 1, at index 3. The first break in
  // decreasing order is 1 followed by 2, at index 1.
  EXPECT_FALSE(M.IsDataSortedIncByIntMember(&List, OffI, Err));
  EXPECT_EQ(Err, 3);
  EXPECT_FALSE(M.IsDataSortedDecByIntMember(&List, OffI, Err));
  EXPECT_EQ(Err, 1);
  M.DecSortDataByIntMember(&List, OffI);
  EXPECT_TRUE(M.IsDataSortedDecByIntMember(&List, OffI, Err));
  // A sorted list reports -1, meaning no break.
  EXPECT_EQ(Err, -1);
  TList Empty;
  EXPECT_TRUE(M.IsDataSortedIncByIntMember(&Empty, OffI, Err));
}

TEST_F(Records, MinMaxOfARange) {
  Fill({3, -1, 7, NaN});
  for (int i = 0; i < 4; ++i) Store[std::size_t(i)].FKey2 = 10.0 * i;
  double a = 9, b = 9, c = 9, d = 9;
  EXPECT_FALSE(bool(M.GetMinMax_XYList(&List, 1, 1, OffF, OffF2, a, b, c, d)));
  EXPECT_EQ(a + b + c + d, 0);
  // An end of 4 is one past the last entry, so the call fails.
  EXPECT_FALSE(bool(M.GetMinMax_XYList(&List, 0, 4, OffF, OffF2, a, b, c, d)));
  // The NaN X of entry 3 is skipped, but its Y of 30 still counts, so the box is X from -1 to 7
  // and Y from 0 to 30.
  EXPECT_TRUE(bool(M.GetMinMax_XYList(&List, 0, 3, OffF, OffF2, a, b, c, d)));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(d, 30);
  Fill({NaN, NaN});  // no box at all: a failure, not a box at the origin
  EXPECT_FALSE(bool(M.GetMinMax_XYList(&List, 0, 1, OffF, OffF, a, b, c, d)));
  EXPECT_EQ(a + b + c + d, 0);
}

// ---- storage -----------------------------------------------------------------------------------------

TEST(UtyDataManager, PointerListsHoldCopiesOfTheRecords) {
  TUtyDataManager& M = *UtyDataManager;
  TList L;
  TRec R{{}, 1, 0, 0, 0};
  // The record is copied, so changing R afterwards leaves the stored entries as they were; this is
  // why the ids come out 0, 1, 2.
  M.AddData(&L, &R, RecSize);
  R.Id = 2;
  M.AddData(&L, &R, RecSize);
  R.Id = 0;
  M.InsertData(&L, &R, 0, RecSize);
  R.Id = 9;
  M.InsertData(&L, &R, 3, RecSize);  // one beyond the last entry: not an insert position
  ASSERT_EQ(L.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Rec(L[i])->Id, i);
  // After reversing, the order is 2, 1, 0. Reversing entries 1..2 gives 2, 0, 1, and swapping
  // entries 0 and 2 gives 1, 0, 2.
  M.ReverseData(&L);
  EXPECT_EQ(Rec(L[0])->Id, 2);
  M.ReverseData01(&L, 1, 2);
  EXPECT_EQ(Rec(L[1])->Id, 0);
  M.SwapData(&L, 0, 7);  // outside: nothing
  M.SwapData(&L, 0, 2);
  EXPECT_EQ(Rec(L[0])->Id, 1);
  // Index 5 is out of range and deletes nothing; deleting index 0 leaves two records.
  M.DeleteData(&L, 5, RecSize);
  M.DeleteData(&L, 0, RecSize);
  EXPECT_EQ(M.GetDataCount(&L), 2);
  // Frees the copies made by AddData and InsertData and empties the list.
  M.ReleaseData(&L, RecSize);
  EXPECT_TRUE(M.IsEmpty(&L));
  EXPECT_TRUE(M.IsEmpty(nullptr));
  M.InsertData(&L, &R, 7, RecSize);  // an empty list takes the record at any position
  EXPECT_EQ(L.Count(), 1);
  M.ReleaseData(&L, RecSize);
}

TEST(UtyDataManager, ANonPositiveDataSizeIsAnAssertionNamingTheModule) {
  TUtyDataManager& M = *UtyDataManager;
  TList L;
  TRec R{};
  pBaseObject H = nullptr, T = nullptr;
  const std::function<void()> Calls[] = {
      [&] { M.AddData(&L, &R, 0); },
      [&] { M.InsertData(&L, &R, 0, -4); },
      [&] { M.InsertData_LinkList(H, T, &R, nullptr, 0); },
      [&] { M.DeleteData_LinkList(H, T, nullptr, 0, true); },
      [&] { M.ReleaseData_LinkList(H, T, 0); },
      [&] { M.CopyData_LinkList(H, T, &L, 0); },
  };
  for (const auto& Call : Calls) {
    try {
      Call();
      // Reached only if the call returned without throwing.
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& E) {
      // The module is named as the library knows it, not by a path of the machine that built it.
      EXPECT_EQ(E.Message().rfind(u"UtyDataManage dataSize must > 0 (Libraries/UtilityLib/UtyDataManage, line ", 0),
                0u)
          << ToUtf8(E.Message());
    }
  }
  // None of the rejected calls added anything to the list.
  EXPECT_EQ(L.Count(), 0);
}

class LinkedRecords : public ::testing::Test {
protected:
  TUtyDataManager& M = *UtyDataManager;
  pBaseObject Head = nullptr, Tail = nullptr;

  // Releases the nodes still linked, so a test that stops early leaves none behind.
  ~LinkedRecords() override { M.ReleaseData_LinkList(Head, Tail, RecSize); }

  void Add(int32_t Id, double F = 0) {
    // R is local; the call stores a heap copy of it.
    TRec R{{}, Id, Id, F, 0};
    M.AddData_LinkList(Head, Tail, &R, RecSize);
  }
  // Returns the first node with the given id, or nullptr if there is none.
  pBaseObject Node(int32_t Id) const {
    for (pBaseObject N = Head; N; N = N->next)
      if (Rec(N)->Id == Id) return N;
    return nullptr;
  }
  // The ids from the head, after checking that the links agree both ways.
  std::vector<int32_t> Ids() const {
    // Each node's prior must point to the node visited before it, and Tail must be the last node,
    // so a half-done relink fails here.
    std::vector<int32_t> V;
    pBaseObject Prev = nullptr;
    for (pBaseObject N = Head; N; Prev = N, N = N->next) {
      EXPECT_EQ(N->prior, Prev);
      V.push_back(Rec(N)->Id);
    }
    EXPECT_EQ(Tail, Prev);
    return V;
  }
};

TEST_F(LinkedRecords, InsertBeforeANodeDeleteAndRelease) {
  Add(1);
  Add(3);
  TRec R{{}, 0, 0, 0, 0};
  // Inserting before Head makes the new node the head.
  M.InsertData_LinkList(Head, Tail, &R, Head, RecSize);
  R.Id = 2;
  M.InsertData_LinkList(Head, Tail, &R, Node(3), RecSize);
  TRec Stranger{};
  R.Id = 9;
  // The target is not in the list, so nothing is inserted; the expected ids below contain no 9.
  M.InsertData_LinkList(Head, Tail, &R, &Stranger.Link, RecSize);  // not in the list
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(M.GetDataCount_LinkList(Head), 4);

  EXPECT_FALSE(bool(M.DeleteData_LinkList(Head, Tail, &Stranger.Link, RecSize, true)));
  EXPECT_FALSE(bool(M.DeleteData_LinkList(Head, Tail, &Stranger.Link, RecSize, false)));  // links disagree
  EXPECT_TRUE(bool(M.DeleteData_LinkList(Head, Tail, Node(0), RecSize, true)));
  EXPECT_TRUE(bool(M.DeleteData_LinkList(Head, Tail, Node(3), RecSize, false)));
  EXPECT_TRUE(bool(M.DeleteData_LinkList(Head, Tail, Node(2), RecSize, true)));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  // Deleting the last node must clear both Head and Tail.
  EXPECT_TRUE(bool(M.DeleteData_LinkList(Head, Tail, Head, RecSize, true)));
  EXPECT_TRUE(M.IsEmpty_LinkList(Head));
  EXPECT_EQ(Tail, nullptr);
  M.InsertData_LinkList(Head, Tail, &R, nullptr, RecSize);  // an empty list takes it as its only node
  EXPECT_EQ(Ids(), (std::vector<int32_t>{9}));
  // A size smaller than the link header leaves the list unchanged.
  M.AddData_LinkList(Head, Tail, &R, int32_t(sizeof(BaseObject)) - 1);  // no room for the links
  EXPECT_EQ(Ids(), (std::vector<int32_t>{9}));
}

TEST_F(LinkedRecords, ReverseSwapAndSortRelinkTheNodes) {
  // The float key is the negated id, so sorting by the float key puts the ids in the opposite
  // order to sorting by the integer key.
  for (int32_t Id : {3, 1, 4, 1, 5}) Add(Id, -Id);
  M.ReverseData_LinkList(Head, Tail);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 1, 4, 1, 3}));
  pBaseObject A = Head, B = Tail;
  M.SwapData_LinkList(A, B, RecSize);
  EXPECT_EQ(Head, A);  // the data moves, the nodes stay
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 4, 1, 5}));
  M.IncSortDataByIntMember_LinkList(Head, Tail, OffI);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 1, 3, 4, 5}));
  M.IncSortDataByFloatMember_LinkList(Head, Tail, OffF);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 4, 3, 1, 1}));
  M.DecSortDataByFloatMember_LinkList(Head, Tail, OffF);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 1, 3, 4, 5}));
  M.DecSortDataByIntMember_LinkList(Head, Tail, OffI);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 4, 3, 1, 1}));
  int32_t Err = 0;
  EXPECT_TRUE(M.IsDataSortedDecByIntMember_LinkList(Head, OffI, Err));
  // 5 followed by 4 breaks increasing order at index 1.
  EXPECT_FALSE(M.IsDataSortedIncByIntMember_LinkList(Head, OffI, Err));
  EXPECT_EQ(Err, 1);
  // Offset 0 falls on the links, so the order stays the same.
  M.IncSortDataByIntMember_LinkList(Head, Tail, 0);  // the links are no key
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 4, 3, 1, 1}));
}

TEST_F(LinkedRecords, CopiesBetweenPointerListsAndLinkedLists) {
  for (int32_t Id : {1, 2, 3}) Add(Id);
  TList L;
  TRec Old{};
  M.AddData(&L, &Old, RecSize);  // released by the copy
  // Replaces L's contents with copies of the three nodes; the earlier record in L is freed.
  M.CopyData_LinkList(Head, Tail, &L, RecSize);
  ASSERT_EQ(L.Count(), 3);
  EXPECT_NE(L[0], static_cast<void*>(Head));  // copies
  EXPECT_EQ(Rec(L[2])->Id, 3);
  M.AppendData_LinkList(Head, Tail, &L, RecSize);
  EXPECT_EQ(L.Count(), 6);

  // The list is both the source and the target, and the three nodes it held at the start are
  // appended exactly once.
  M.AppendData_LinkList00(Head, Tail, Head, Tail, RecSize);  // appended to itself, once
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  M.CopyData(&L, Head, Tail, RecSize);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  // Appends L's six records to the linked list, giving 12 nodes.
  M.AppendData(&L, Head, Tail, RecSize);
  EXPECT_EQ(M.GetDataCount_LinkList(Head), 12);

  TList Own;  // linking a pointer list's records makes no copies
  TRec Recs[3] = {{{}, 7, 0, 0, 0}, {{}, 8, 0, 0, 0}, {{}, 9, 0, 0, 0}};
  for (TRec& R : Recs) Own.Add(&R);
  pBaseObject H = nullptr, T = nullptr;
  // The records are linked in place: Head and Tail are the records' own headers.
  M.Convert_TListToLinkList(&Own, H, T);
  EXPECT_EQ(H, &Recs[0].Link);
  EXPECT_EQ(T, &Recs[2].Link);
  EXPECT_EQ(Recs[1].Link.prior, &Recs[0].Link);
  EXPECT_EQ(Recs[1].Link.next, &Recs[2].Link);
  // Only L's copies are freed here; the linked nodes are released by the fixture's destructor.
  M.ReleaseData(&L, RecSize);
}

TEST(UtyDataManager, SwapVariableExchangesBytes) {
  double A = 1, B = 2;
  UtyDataManager->SwapVariable(&A, &B, sizeof(double));
  EXPECT_EQ(A, 2);
  EXPECT_EQ(B, 1);
  int32_t C[3] = {1, 2, 3}, D[3] = {4, 5, 6};
  // Only the first two int32 values swap, so C becomes {4, 5, 3}.
  UtyDataManager->SwapVariable_ASM(C, D, 2 * sizeof(int32_t));
  EXPECT_EQ(C[1], 5);
  EXPECT_EQ(C[2], 3);
  // A null pointer or a negative size leaves C as it was.
  UtyDataManager->SwapVariable(C, nullptr, 4);
  UtyDataManager->SwapVariable(C, D, -1);
  EXPECT_EQ(C[0], 4);
}

TEST(UtyDataManager, TypedNodeListsOfTheGeometryLibraryUseTheSameOperations) {
  TUtyDataManager& M = *UtyDataManager;
  PVecPoint Head = nullptr, Tail = nullptr;
  for (double X : {3.0, -1.0, 2.0}) {
    TVecPoint P{nullptr, nullptr, {X, 0}};
    // TLinkRef lets the typed Head and Tail pointers be passed where the calls expect pBaseObject
    // references.
    M.AddData_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail), &P, sizeof P);
  }
  M.IncSortDataByFloatMember_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail),
                                      offsetof(TVecPoint, XY) + offsetof(TFPoint, X));
  ASSERT_NE(Head, nullptr);
  EXPECT_EQ(Head->XY.X, -1);
  EXPECT_EQ(Head->next->XY.X, 2);
  EXPECT_EQ(Tail->XY.X, 3);
  EXPECT_EQ(Tail->prior, Head->next);
  M.ReleaseData_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail), sizeof(TVecPoint));
  EXPECT_EQ(Head, nullptr);
  EXPECT_EQ(Tail, nullptr);
}

TEST_F(Records, SplitByDistanceChangesNeitherList) {
  Fill({3, 1, 2});
  TList Split;
  int Marker;
  Split.Add(&Marker);
  // The call runs with and without a box; the list order and Split's single marker entry must both
  // come out unchanged.
  M.Split_ByDistance(&List, OffF, OffF2, &Split);
  TFRect Box{};
  Box.Right = Box.Top = 1;
  M.Split_ByDistance(&List, OffF, OffF2, &Split, &Box);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(Split.Count(), 1);
  EXPECT_EQ(Split[0], &Marker);
}
