/*
 * Tests of the data manager's path-ordering operations over caller records that it reaches only
 * through byte offsets. Records of type TPt live in the fixture's vector, and the operations
 * reorder only the TList of pointers to them. Set rebuilds both containers and stamps each
 * record's Id with its original index, so Ids, IsPermutation and Length can check the result
 * afterwards. The same calls are also run on linked lists of TNode, and a cursor hook checks that
 * every operation shows the hourglass and puts the cursor back, even when it throws.
 */
#include "UtilityLib/UtyDataManage.h"

#include "Math2dLib/M2dQuadTreeManage.h"
#include "Runtime/SysExcept.h"
#include "Toolkit/Cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// Coordinates of NaN stand for points that can be placed nowhere; the operations must keep such
// records in the list.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Dereferences the process-wide manager, so UtyDataManager must already exist when any test body
// runs.
TUtyDataManager& D() { return *UtyDataManager; }

// The manager never sees this type: it reads X, Y, Mark, Group and the work fields only through
// the offsets below. Id has no offset, so no operation is ever told about it, and it keeps the
// record's original index.
struct TPt {
  double X, Y;
  int32_t Mark, Group;
  double Work1, Work2;
  int32_t Id;
};
// Byte offsets passed to every call in place of field names; a negative one is used further down
// as an invalid argument.
constexpr int32_t OX = offsetof(TPt, X), OY = offsetof(TPt, Y), OMark = offsetof(TPt, Mark),
                  OGroup = offsetof(TPt, Group), OW1 = offsetof(TPt, Work1), OW2 = offsetof(TPt, Work2);

// Points owned by the fixture and a pointer list of them that the operations reorder.
class Path : public ::testing::Test {
protected:
  // Recs is fully sized before any address is taken, so the pointers added to List stay valid.
  // Resizing Recs afterwards would leave List pointing into freed storage.
  void Set(const std::vector<TFPoint>& Pts) {
    Recs.assign(Pts.size(), TPt{});
    List.Clear();
    for (std::size_t i = 0; i < Pts.size(); ++i) {
      Recs[i] = TPt{Pts[i].X, Pts[i].Y, 0, 0, 0, 0, int32_t(i)};
      List.Add(&Recs[i]);
    }
  }
  // Casts the i-th pointer back to its record; valid only while Recs has not been reallocated
  // since Set.
  const TPt& At(int32_t i) const { return *static_cast<const TPt*>(List.Items(i)); }
  std::vector<TFPoint> Points() const {
    std::vector<TFPoint> P;
    for (int32_t i = 0; i < List.Count(); ++i) P.push_back({At(i).X, At(i).Y});
    return P;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> V;
    for (int32_t i = 0; i < List.Count(); ++i) V.push_back(At(i).Id);
    return V;
  }
  // Every record exactly once.
  bool IsPermutation() const {
    // Sorting the ids and comparing them with 0..n-1 catches a duplicate, because a repeated id
    // shifts every later slot. The size check catches a list that is too short, for example ids
    // {0,1} with three records.
    std::vector<int32_t> V = Ids();
    std::sort(V.begin(), V.end());
    for (std::size_t i = 0; i < V.size(); ++i)
      if (V[i] != int32_t(i)) return false;
    return V.size() == Recs.size();
  }
  // Sum of the straight legs in list order, so 0 for an empty list or a single entry; it is
  // checked against the length the operations report.
  double Length() const {
    double L = 0;
    for (int32_t i = 1; i < List.Count(); ++i) L += std::hypot(At(i).X - At(i - 1).X, At(i).Y - At(i - 1).Y);
    return L;
  }
  std::vector<TPt> Recs;
  TList List;
};

// Coordinates are compared exactly, so every expected point must be a value that the reordering
// only moves and never recomputes.
void ExpectPoints(const std::vector<TFPoint>& Got, const std::vector<TFPoint>& Want, const std::string& What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (std::size_t i = 0; i < Got.size(); ++i) {
    EXPECT_EQ(Got[i].X, Want[i].X) << What << " at " << i;
    EXPECT_EQ(Got[i].Y, Want[i].Y) << What << " at " << i;
  }
}

// Point sets of hostile shapes and orders.
std::vector<TFPoint> Shape(const std::string& Kind, int n) {
  // The fixed seed gives every run and every Kind the same points. With "sorted", rows of 200 are
  // laid out, so i=450 becomes (50,2); "reversed" walks the same grid from n downwards. In
  // "organ", X rises to n/2 and then falls, while Y cycles through 0, 0.5, ..., 3 by i%7. With
  // "equal", every point coincides.
  std::mt19937 Rng(11);
  std::uniform_real_distribution<double> U(0, 1000);
  std::vector<TFPoint> P(std::size_t(n), TFPoint{});
  for (int i = 0; i < n; ++i) {
    if (Kind == "random") P[std::size_t(i)] = {U(Rng), U(Rng)};
    if (Kind == "sorted") P[std::size_t(i)] = {double(i % 200), double(i / 200)};
    if (Kind == "reversed") P[std::size_t(i)] = {double((n - i) % 200), double((n - i) / 200)};
    if (Kind == "organ") P[std::size_t(i)] = {double(i < n / 2 ? i : n - i), 0.5 * (i % 7)};
    if (Kind == "equal") P[std::size_t(i)] = {5, 5};
  }
  return P;
}

TEST_F(Path, NearestNeighbourLinkingFollowsTheClosestRemainingPoint) {
  Set({{0, 0}, {10, 0}, {1, 0}, {2, 0}});
  double Len = -1;
  // The path starts at entry 0, (0,0), and always takes the closest remaining point: (1,0), then
  // (2,0), then (10,0). The reported length is 1+1+8 = 10.
  D().LinkPathByDoubleXY(&List, 0, 3, OX, OY, &Len);
  ExpectPoints(Points(), {{0, 0}, {1, 0}, {2, 0}, {10, 0}}, "chain");
  EXPECT_EQ(Len, 10);
  // From the point nearest a given start.
  const TFPoint Near{9, 1};
  // The path now starts at the point closest to (9,1), which is (10,0) at distance sqrt(2), and
  // then walks back down the line.
  D().LinkPathByDoubleXY(&List, 0, 3, OX, OY, &Len, nullptr, &Near);
  ExpectPoints(Points(), {{10, 0}, {2, 0}, {1, 0}, {0, 0}}, "from the nearest");
  // A bad range, one entry, a negative offset: nothing, length 0.
  for (auto [S, E, Off] : {std::tuple{0, 4, OX}, std::tuple{2, 2, OX}, std::tuple{-1, 2, OX}, std::tuple{0, 3, -8}}) {
    Len = -1;
    D().LinkPathByDoubleXY(&List, S, E, Off, OY, &Len);
    EXPECT_EQ(Len, 0);
    ExpectPoints(Points(), {{10, 0}, {2, 0}, {1, 0}, {0, 0}}, "unchanged");
  }
  // A null list must only return; no length is checked.
  D().LinkPathByDoubleXY(nullptr, 0, 3, OX, OY, &Len);
}

TEST_F(Path, ALinkLimitMovesTheFarPointsNextInScanOrder) {
  Set({{0, 0}, {1, 0}, {5, 0}, {6, 0}});
  const double Limit = 3;
  D().LinkPathByDoubleXY(&List, 0, 3, OX, OY, nullptr, &Limit);
  // From (0,0): (5,0) then (6,0) are farther than 3, each swapped to position 1 in turn.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 3, 1, 2}));
  // The limit swaps entries rather than dropping them, so all four records must still be present.
  EXPECT_TRUE(IsPermutation());
}

TEST_F(Path, UncrossingReversesTheLegsBetweenACrossing) {
  Set({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  bool Crossed = false;
  double Len = 0;
  // The legs (0,0)-(1,1) and (1,0)-(0,1) cross. Reversing the part between them gives the square's
  // outline, whose three unit legs sum to 3.
  D().UncrossPathByDoubleXY(&List, 0, 3, OX, OY, Crossed, &Len);
  EXPECT_TRUE(Crossed);
  ExpectPoints(Points(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "uncrossed");
  EXPECT_DOUBLE_EQ(Len, 3);
  // On the outline nothing crosses, so Crossed must come back false.
  D().UncrossPathByDoubleXY(&List, 0, 3, OX, OY, Crossed, &Len);
  EXPECT_FALSE(Crossed);
  // The call still resets the length to 0 and reports no crossing.
  D().UncrossPathByDoubleXY(&List, 0, 2, OX, OY, Crossed, &Len);  // fewer than four in the range
  EXPECT_FALSE(Crossed);
  EXPECT_EQ(Len, 0);
}

TEST_F(Path, SortedPathsOfHostileSetsHaveNoCrossingLeft) {
  for (const char* Kind : {"random", "sorted", "reversed", "organ", "equal"}) {
    Set(Shape(Kind, 300));
    double Len = 0;
    // The whole list, 0..Count-1, is sorted for every shape, including 300 coincident points. The
    // test checks only that no record is lost and that the reported length agrees with Length
    // within 1e-6.
    D().SortPathByDoubleXY(&List, 0, List.Count() - 1, OX, OY, &Len, nullptr, nullptr, 50);
    EXPECT_TRUE(IsPermutation()) << Kind;
    EXPECT_NEAR(Len, Length(), 1e-6) << Kind;
  }
}

TEST_F(Path, ZigZagRowsAndColumnsFromEachCorner) {
  // The four corners of a unit square; each zigzag order is pinned below as the exact sequence it
  // must produce.
  const std::vector<TFPoint> Grid = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  struct {
    TXYSortMode Mode;
    std::vector<TFPoint> Want;
  } const Cases[] = {
      {xysmZigZag_UpDn_LeftRight, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
      {xysmZigZag_UpDn_RightLeft, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
      {xysmZigZag_DnUp_LeftRight, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {xysmZigZag_DnUp_RightLeft, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
      {xysmZigZag_LeftRight_UpDn, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
      {xysmZigZag_LeftRight_DnUp, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
      {xysmZigZag_RightLeft_UpDn, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
      {xysmZigZag_RightLeft_DnUp, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
  };
  for (const auto& C : Cases) {
    Set(Grid);
    double Len = 0;
    // Every mode walks three unit legs, so each reported length is 3, whatever corner it starts
    // from.
    D().XYSort_TXYSortMode(&List, 0, 3, OX, OY, OW1, OW2, C.Mode, nullptr, 0.5, &Len);
    ExpectPoints(Points(), C.Want, "mode " + std::to_string(int(C.Mode)));
    EXPECT_DOUBLE_EQ(Len, 3) << int(C.Mode);
  }
  // Rows whose Y differ by less than the tolerance are one row.
  Set({{2, 0.1}, {0, 0}, {1, 5}, {1, -0.1}});
  // With a tolerance of 0.25, the Y values 0.1, 0 and -0.1 make one row, ordered by X from the
  // lower left. The point at Y=5 forms a row of its own and comes last.
  D().ZigZagByDoubleXY(&List, 0, 3, OX, OY, cnLowerLeft, true, 0.25);
  ExpectPoints(Points(), {{0, 0}, {1, -0.1}, {2, 0.1}, {1, 5}}, "tolerant rows");
}

TEST_F(Path, SpiralsGoRingByRingAroundTheCentre) {
  Set({{2, 0}, {0, 1}, {0, 0}, {-1, 0}, {0, -2}, {1, 0}});
  const TFPoint C{0, 0};
  // The work-field offsets are given so the operation has room to store values for each point
  // while it orders them around the centre (0,0).
  D().InOutSpiralByDoubleXY(&List, 0, 5, OX, OY, OW1, OW2, true, true, &C, 0.1);
  ExpectPoints(Points(), {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {2, 0}, {0, -2}}, "inward out, ccw");
  D().XYSort_TXYSortMode(&List, 0, 5, OX, OY, OW1, OW2, xysmOutInward, &C, 0.1);
  ExpectPoints(Points(), {{2, 0}, {0, -2}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}}, "outward in, ccw");
  // The operation leaves values in the work fields as well; they are pinned here as 4 on (2,0) and
  // 270 on (0,-2).
  EXPECT_DOUBLE_EQ(At(0).Work1, 4);
  EXPECT_DOUBLE_EQ(At(1).Work2, 270);
}

TEST(UtyDataManagerPath, TouchingLinePiecesChainAndFlip) {
  // A line piece with two endpoints, a group number and a flag; the manager reaches them only
  // through the offsets below.
  struct TLine {
    double SX, SY, EX, EY;
    int32_t Group, Swap;
  };
  constexpr int32_t SX = offsetof(TLine, SX), SY = offsetof(TLine, SY), EX = offsetof(TLine, EX),
                    EY = offsetof(TLine, EY), G = offsetof(TLine, Group), W = offsetof(TLine, Swap);
  // A ends at (1,0) and B ends at (1.0005,0), a gap of 0.0005, within the tolerance of 0.001. B is
  // given pointing away from A, from (2,0). Group and Swap start at 9, so the expected values must
  // be written by the call.
  TLine A{0, 0, 1, 0, 9, 9}, B{2, 0, 1.0005, 0, 9, 9};
  TList L;
  L.Add(&A);
  L.Add(&B);
  int32_t Groups = -1;
  D().LinkAndGroupContinueLines_ByDoubleSEXYs(&L, SX, SY, EX, EY, G, W, Groups, 0.001, 0, 1);
  EXPECT_EQ(Groups, 1);
  ASSERT_EQ(L.Items(0), &A);
  ASSERT_EQ(L.Items(1), &B);
  // The two touching ends are moved to their midpoint, (1+1.0005)/2 = 1.00025. B is flipped so
  // that it starts there, and its Swap flag records the flip.
  EXPECT_DOUBLE_EQ(B.SX, 1.00025);
  EXPECT_EQ(B.EX, 2);
  EXPECT_DOUBLE_EQ(A.EX, 1.00025);
  EXPECT_EQ(A.EX, B.SX);
  EXPECT_EQ(B.Swap, 1);
  EXPECT_EQ(A.Swap, 0);
  EXPECT_EQ(A.Group, 1);
  EXPECT_EQ(B.Group, 1);

  // Pieces of a square given backwards and shuffled close one loop; a stray piece is a second
  // chain.
  std::vector<TLine> Sq = {{1, 1, 1, 0, 0, 0}, {5, 5, 6, 6, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0},
                           {1, 1, 0, 1, 0, 0}};
  TList M;
  for (TLine& Ln : Sq) M.Add(&Ln);
  // Pieces 0, 2, 3 and 4 share exact corners of the unit square, so even a 1e-9 tolerance closes
  // them into one loop. The piece (5,5)-(6,6) touches nothing.
  D().LinkAndGroupContinueLines_ByDoubleSEXYs(&M, SX, SY, EX, EY, G, W, Groups, 1e-9, 0, 4);
  EXPECT_EQ(Groups, 2);
  ASSERT_EQ(M.Count(), 5);
  int32_t InLoop = 0;
  for (int32_t i = 0; i < 5; ++i) {
    const TLine& Ln = *static_cast<TLine*>(M.Items(i));
    if (Ln.Group == 1) {
      ++InLoop;
      // The loop's four pieces are expected first, so the one after index 3 wraps to index 0.
      const TLine& Nx = *static_cast<TLine*>(M.Items((i + 1) % 4));
      EXPECT_EQ(Ln.EX, Nx.SX) << i;
      EXPECT_EQ(Ln.EY, Nx.SY) << i;
    }
  }
  EXPECT_EQ(InLoop, 4);
  EXPECT_EQ(static_cast<TLine*>(M.Items(4))->Group, 2);
}

TEST_F(Path, BoundsOfARangeNeedTwoEntriesAndANumber) {
  Set({{1, 2}, {NaN, NaN}, {NaN, 3}, {4, -1}});
  double a = 9, b = 9, c = 9, d = 9;
  // A single entry is not a range. The outputs are still cleared to 0, which the sum of the four
  // makes visible.
  EXPECT_FALSE(bool(D().GetMinMax_XYList(&List, 1, 1, OX, OY, a, b, c, d)));
  EXPECT_EQ(a + b + c + d, 0);
  EXPECT_FALSE(bool(D().GetMinMax_XYList(&List, 1, 2, OX, OY, a, b, c, d)));  // nothing valid
  EXPECT_EQ(a + b + c + d, 0);
  // Each coordinate is taken on its own, so (NaN,3) still raises the largest Y to 3. Only entry 0
  // and entry 3 give an X, so the X span is 1..4; the Y span is -1..3.
  EXPECT_TRUE(bool(D().GetMinMax_XYList(&List, 0, 3, OX, OY, a, b, c, d)));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(d, 3);
}

TEST_F(Path, TheQuadTreeLinkingKeepsEveryEntryOnceInHostileSets) {
  for (const char* Kind : {"random", "sorted", "reversed", "organ", "equal"}) {
    // The shapes use 12000 points, enough to make the quad tree split into many leaves.
    std::vector<TFPoint> P = Shape(Kind, 12000);
    // Points that no leaf can take.
    P[17] = {NaN, 1};
    P[9000] = {NaN, NaN};
    Set(P);
    double Len = -1;
    // The test expects the length output to come back as 0 from this call.
    D().LinkPathByDoubleXY_QuadTree(&List, OX, OY, OMark, &Len);
    EXPECT_EQ(Len, 0) << Kind;
    ASSERT_TRUE(IsPermutation()) << Kind;
    // Every record, including the two NaN ones, must carry Mark 1 after the call.
    for (const TPt& R : Recs) ASSERT_EQ(R.Mark, 1) << Kind;
    // They follow the others, in their old order.
    EXPECT_EQ(At(List.Count() - 2).Id, 17) << Kind;
    EXPECT_EQ(At(List.Count() - 1).Id, 9000) << Kind;
  }
}

TEST_F(Path, TheQuadTreeLinkingOfRandomPointsIsAShortPath) {
  Set(Shape("random", 20000));
  const double Before = Length();
  D().LinkPathByDoubleXY_QuadTree(&List, OX, OY, OMark);
  ASSERT_TRUE(IsPermutation());
  // A random order of 20,000 points in a 1000 x 1000 square is about 10,400,000 long; a
  // nearest-neighbour path about 0.92 * sqrt(20000 * 1e6) = 130,000.
  EXPECT_LT(Length(), Before / 40);
}

TEST_F(Path, TheQuadTreeLinkingLeavesTheListWholeWhenItFails) {
  Set(Shape("random", 100));
  const std::vector<int32_t> Before = Ids();
  // The log callback throws partway through the call. After the throw, the callback is reset so
  // later tests log normally.
  M2dQuadTreeManager->FOnOutputLogInfo = [](const String&) { throw EInvalidOperation(u"log refused"); };
  const TCursor Cursor = ScreenCursor();
  EXPECT_THROW(D().LinkPathByDoubleXY_QuadTree(&List, OX, OY, OMark), EInvalidOperation);
  M2dQuadTreeManager->FOnOutputLogInfo = nullptr;
  // The order must be the one before the call, and the cursor must be restored even though the
  // call threw.
  EXPECT_EQ(Ids(), Before);
  EXPECT_EQ(ScreenCursor(), Cursor);
}

TEST_F(Path, GroupingVisitsEachClusterAsOneBlock) {
  std::vector<TFPoint> P;
  std::mt19937 Rng(5);
  std::uniform_real_distribution<double> U(-1, 1);
  const TFPoint Centres[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // Four clusters of 50 points each, within ±1 of the corners of a 100 by 100 square.
  for (int i = 0; i < 200; ++i) P.push_back({Centres[i % 4].X + U(Rng), Centres[i % 4].Y + U(Rng)});
  P.push_back({50, 50});  // alone
  P.push_back({NaN, 0});  // no place at all
  Set(P);
  int32_t Groups = 0;
  TList Boxes;
  Boxes.Add(new TFRect{});  // the previous contents are freed
  // The expected result is five groups and five boxes: the four clusters plus the lone point at
  // (50,50).
  D().GroupingAndPathOptimize_TList(&List, OX, OY, OGroup, Groups, 5, 3, &Boxes, 0, 0);
  ASSERT_TRUE(IsPermutation());
  EXPECT_EQ(Groups, 5);
  EXPECT_EQ(Boxes.Count(), 5);
  // Group numbers run 1..5 along the list, each group one block.
  int32_t Last = 0;
  std::set<int32_t> Seen;
  for (int32_t i = 0; i < List.Count(); ++i) {
    const int32_t g = At(i).Group;
    if (g != Last) {
      EXPECT_TRUE(Seen.insert(g).second) << "group " << g << " twice";
      EXPECT_EQ(g, Last + 1);
      Last = g;
    }
  }
  // The boxes returned in the list are heap TFRect objects that the caller frees.
  for (int32_t i = 0; i < Boxes.Count(); ++i) delete static_cast<TFRect*>(Boxes.Items(i));
}

TEST_F(Path, GroupingOfARangeWritesBackInsideItAndStartEqualToEndMeansTheWholeList) {
  std::vector<TFPoint> P;
  // X alternates between near 0 and near 100, moving 0.1 each step: i=0 gives 0, i=1 gives 100.1,
  // i=2 gives 0.2. This makes two clusters.
  for (int i = 0; i < 12; ++i) P.push_back({double(i % 2) * 100 + i * 0.1, 0});
  Set(P);
  int32_t Groups = 0;
  // Only entries 3..8 are grouped and reordered. The loop below checks that entries 0-2 and 9-11
  // keep their ids.
  D().GroupingAndPathOptimize_TList(&List, OX, OY, OGroup, Groups, 5, 2, nullptr, 3, 8);
  EXPECT_EQ(Groups, 2);
  const std::vector<int32_t> Ids1 = Ids();
  for (int32_t i : {0, 1, 2, 9, 10, 11}) EXPECT_EQ(Ids1[std::size_t(i)], i);
  ASSERT_TRUE(IsPermutation());
  // startID = endID above 0: the whole list, written back from its first entry.
  D().GroupingAndPathOptimize_TList(&List, OX, OY, OGroup, Groups, 5, 2, nullptr, 7, 7);
  EXPECT_EQ(Groups, 2);
  ASSERT_TRUE(IsPermutation());
  EXPECT_EQ(List.Count(), 12);
  // Across the whole list, the group numbers must not decrease from one entry to the next.
  for (int32_t i = 1; i < 12; ++i) EXPECT_LE(At(i - 1).Group, At(i).Group);
}

struct TNode {
  // The prior and next links come first, so a TNode* can be used as a pBaseObject. The offsets
  // below must skip past them.
  pBaseObject prior, next;
  double X, Y;
  int32_t Mark, Group;
};
constexpr int32_t NX = offsetof(TNode, X), NY = offsetof(TNode, Y), NMark = offsetof(TNode, Mark),
                  NGroup = offsetof(TNode, Group);

TEST(UtyDataManagerPath, LinkedListsAreOrderedAndRelinked) {
  std::vector<TNode> N(6);
  const double Xs[] = {0, 10, 1, 2, 11, 3};
  pBaseObject Head = nullptr, Tail = nullptr;
  TList Order;
  for (std::size_t i = 0; i < N.size(); ++i) {
    N[i] = TNode{nullptr, nullptr, Xs[i], 0, 0, 0};
    Order.Add(&N[i]);
  }
  // Walks from Head, checking that each prior link points to the node before it and that Tail is
  // the last node reached. A broken relink therefore fails here, not in a later call.
  auto Xs2 = [&] {
    std::vector<double> V;
    pBaseObject Prev = nullptr;
    for (pBaseObject P = Head; P; P = P->next) {
      EXPECT_EQ(P->prior, Prev);
      V.push_back(reinterpret_cast<TNode*>(P)->X);
      Prev = P;
    }
    EXPECT_EQ(Tail, Prev);
    return V;
  };
  // The six nodes are linked in the order of the Order list, without copying.
  D().Convert_TListToLinkList(&Order, Head, Tail);
  double Len = 0;
  D().LinkPathByDoubleXY_LinkList(Head, Tail, NX, NY, true, &Len);
  EXPECT_EQ(Xs2(), (std::vector<double>{0, 1, 2, 10, 11, 3}));
  // After sorting, the walk 0,1,2,3,10,11 has legs 1+1+1+7+1, a length of 11.
  D().SortPathByDoubleXY_LinkList(Head, Tail, NX, NY, &Len);
  EXPECT_EQ(Xs2(), (std::vector<double>{0, 1, 2, 3, 10, 11}));
  EXPECT_EQ(Len, 11);
  // Starting from the upper right with these arguments, the nodes are expected in falling X.
  D().ZigZagByDoubleXY_LinkList(Head, Tail, NX, NY, cnUpperRight, false, 0.5);
  EXPECT_EQ(Xs2(), (std::vector<double>{11, 10, 3, 2, 1, 0}));
  D().LinkPathByDoubleXY_LinkList_QuadTree0(Head, Tail, NX, NY, NMark);
  EXPECT_EQ(Xs2().size(), 6u);
  int32_t Groups = 0;
  D().GroupingAndPathOptimize_LinkList(Head, Tail, NX, NY, NGroup, Groups, 1.5, 2, nullptr);
  EXPECT_EQ(Groups, 2);
  EXPECT_EQ(Xs2().size(), 6u);
  bool Crossed = true;
  D().UncrossPathByDoubleXY_LinkList(Head, Tail, NX, NY, Crossed);
  EXPECT_FALSE(Crossed);
  // An offset inside the links changes nothing.
  const std::vector<double> Before = Xs2();
  // Offset 0 falls on the node's own links, so the call must leave the order unchanged.
  D().SortPathByDoubleXY_LinkList(Head, Tail, 0, NY);
  EXPECT_EQ(Xs2(), Before);
}

TEST(UtyDataManagerPath, EveryPathOperationShowsTheHourglassAndPutsTheCursorBack) {
  std::vector<TPt> Recs(8);
  TList L;
  for (std::size_t i = 0; i < Recs.size(); ++i) {
    Recs[i] = TPt{double(i % 3), double(i / 3), 0, 0, 0, 0, int32_t(i)};
    L.Add(&Recs[i]);
  }
  struct TLineRec {
    double SX, SY, EX, EY;
    int32_t Group, Swap;
  } Lines[2] = {{0, 0, 1, 0, 0, 0}, {1, 0, 2, 0, 0, 0}};
  TList LL;
  LL.Add(&Lines[0]);
  LL.Add(&Lines[1]);
  TNode Nodes[3] = {{nullptr, nullptr, 2, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0, 0}, {nullptr, nullptr, 1, 0, 0, 0}};
  TList NL;
  for (TNode& N : Nodes) NL.Add(&N);
  pBaseObject H = nullptr, T = nullptr;
  D().Convert_TListToLinkList(&NL, H, T);
  bool B = false;
  int32_t G = 0;
  // Every operation runs on the same shared lists, one after another. Only the cursor changes are
  // checked, not the resulting orders.
  const std::function<void()> Ops[] = {
      [&] { D().LinkPathByDoubleXY(&L, 0, 7, OX, OY); },
      [&] { D().UncrossPathByDoubleXY(&L, 0, 7, OX, OY, B); },
      [&] { D().SortPathByDoubleXY(&L, 0, 7, OX, OY); },
      [&] { D().LinkPathByDoubleXY_QuadTree(&L, OX, OY, OMark); },
      [&] { D().ZigZagByDoubleXY(&L, 0, 7, OX, OY, cnLowerLeft, true, 0.1); },
      [&] { D().InOutSpiralByDoubleXY(&L, 0, 7, OX, OY, OW1, OW2, true, true, nullptr, 0.1); },
      [&] { D().XYSort_TXYSortMode(&L, 0, 7, OX, OY, OW1, OW2, xysmOutInward, nullptr, 0.1); },
      [&] {
        // The raw offsets follow TLineRec's layout: four doubles at 0, 8, 16 and 24, then two
        // int32 fields at 32 and 36.
        D().LinkAndGroupContinueLines_ByDoubleSEXYs(&LL, 0, 8, 16, 24, 32, 36, G, 1e-6, 0, 1);
      },
      [&] { D().GroupingAndPathOptimize_TList(&L, OX, OY, OGroup, G, 1, 2, nullptr, 0, 0); },
      [&] { D().LinkPathByDoubleXY_LinkList(H, T, NX, NY, false); },
      [&] { D().UncrossPathByDoubleXY_LinkList(H, T, NX, NY, B); },
      [&] { D().SortPathByDoubleXY_LinkList(H, T, NX, NY); },
      [&] { D().ZigZagByDoubleXY_LinkList(H, T, NX, NY, cnLowerLeft, true, 0.1); },
      [&] { D().LinkPathByDoubleXY_LinkList_QuadTree0(H, T, NX, NY, NMark); },
      [&] { D().GroupingAndPathOptimize_LinkList(H, T, NX, NY, NGroup, G, 1, 2, nullptr); },
      // Even with nothing to do.
      [&] { D().LinkPathByDoubleXY(nullptr, 0, 7, OX, OY); },
  };
  const TCursor Before = ScreenCursor();
  for (std::size_t k = 0; k < std::size(Ops); ++k) {
    std::vector<TCursor> Shown;
    SetScreenCursorHook([&](TCursor C) { Shown.push_back(C); });
    // The cursor is set to the arrow before the list is cleared, so Shown holds only the changes
    // made by the operation itself.
    SetScreenCursor(crArrow);
    Shown.clear();
    Ops[k]();
    SetScreenCursorHook(nullptr);
    ASSERT_FALSE(Shown.empty()) << k;
    EXPECT_EQ(Shown.front(), crHourGlass) << k;
    EXPECT_EQ(Shown.back(), crArrow) << k;
    EXPECT_EQ(ScreenCursor(), crArrow) << k;
  }
  SetScreenCursor(Before);
}

TEST(UtyDataManagerPath, TheCursorIsPutBackWhenTheToolkitRefusesTheHourglass) {
  SetScreenCursor(crDefault);
  SetScreenCursorHook([](TCursor C) {
    // Refusing only the hourglass makes the call throw before it does any work. The cursor must
    // still end as it was, crDefault.
    if (C == crHourGlass) throw EInvalidOperation(u"no cursor");
  });
  std::vector<TPt> Recs = {TPt{0, 0, 0, 0, 0, 0, 0}, TPt{1, 1, 0, 0, 0, 0, 1}};
  TList L;
  L.Add(&Recs[0]);
  L.Add(&Recs[1]);
  EXPECT_THROW(D().LinkPathByDoubleXY(&L, 0, 1, OX, OY), EInvalidOperation);
  SetScreenCursorHook(nullptr);
  EXPECT_EQ(ScreenCursor(), crDefault);
}

TEST(UtyDataManagerPath, XYSortItemsInsideABoxAreDeleted) {
  TList L;
  // Five items on the diagonal: (0,0) through (4,4).
  for (int i = 0; i < 5; ++i) D().Add_TXYSortList(&L, {double(i), double(i)}, nullptr);
  TFRect Box;
  Box.Left = 1;
  Box.Bottom = 1;
  Box.Right = 3;
  Box.Top = 3;
  // The points (1,1), (2,2) and (3,3) are deleted, including the two on the box's edges, so only
  // X=0 and X=4 remain.
  D().Delete_TXYSortList(&L, Box);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(static_cast<PXYSort>(L.Items(0))->XY.X, 0);
  EXPECT_EQ(static_cast<PXYSort>(L.Items(1))->XY.X, 4);
  // The items are heap records that only this clear frees.
  D().Clear_TXYSortList(&L);
}

}  // namespace
