/*
 * Tests the shared quad-tree manager by building trees with InitialQuadTreeRoot, filing objects
 * into them by centre point or by extent, and checking how nodes split, the order of the children,
 * and the counts that GetNodeDepthAndNum reports. They also cover refused setups, the depth cap,
 * deep copies, node lists that borrow nodes versus lists that own copies, and the log that
 * bottom-node queries write. The QuadTree fixture saves the manager's tuning fields before each
 * test and restores them afterwards. Its TearDown also releases Root, so every tree built on Root
 * is freed even when an assertion ends the test early.
 */
#include "Math2dLib/M2dQuadTreeManage.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// NaN and infinity serve both as unusable coordinates and as minimum widths that
// InitialQuadTreeRoot must refuse.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Dereferences the process-wide manager without a check; the first plain TEST asserts that it is
// not null.
TM2dQuadTreeManager& M() { return *M2dQuadTreeManager; }

// The arguments come in Left, Bottom, Right, Top order, not field order, so Box(0, 0, 100, 100)
// puts the larger Y in Top.
TFRect Box(double L, double B, double R, double T) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

// A node that has split has a null object list (the first split test expects this), so a missing
// list counts as zero.
int32_t ObjectsIn(const TQuadTreeNode& N) { return N.nodeObjects ? N.nodeObjects->Count() : 0; }

struct TDepth {
  int32_t Depth, Nodes, Objects;
};
// Depth, node and object totals for the whole tree below N; after the first worked example it
// reports depth 2, 4 nodes and 3 objects.
TDepth Stats(const TQuadTreeNode& N) {
  TDepth S{};
  M().GetNodeDepthAndNum(N, S.Depth, S.Nodes, S.Objects);
  return S;
}

// A tree that is released at the end of the test, whatever happens in it; the tuning values
// the manager held before are put back too.
class QuadTree : public ::testing::Test {
protected:
  // InitialQuadTreeRoot overwrites these manager-wide fields, and some tests also set them
  // directly, so they are saved here for TearDown to put back.
  void SetUp() override {
    SavedMax = M().FMaxNodeObjectCount;
    SavedWidth = M().FMinNodeWidth;
  }
  void TearDown() override {
    M().ReleaseQuadTreeRoot(Root);
    M().FMaxNodeObjectCount = SavedMax;
    M().FMinNodeWidth = SavedWidth;
  }
  // The tree of the first worked example: root (0, 0)-(100, 100), at most 2 per node, width 1.
  void BuildExample() {
    // A failed ASSERT here returns only from BuildExample, so the calling test carries on with an
    // empty Root.
    ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 2, 1)));
    // With at most 2 objects per node, the third centre forces the root to split; Objs + Count++
    // gives each object the distinct address Objs[0], Objs[1] or Objs[2].
    for (const TFPoint& P : {TFPoint{10, 10}, TFPoint{20, 20}, TFPoint{80, 80}})
      M().AddObject_ByObjCXY(Root, P, Objs + Count++, 0, 0);
  }
  TQuadTreeNode Root{};
  // These ints are used only as distinct addresses for qtObj; their values are never read.
  int Objs[64] = {};
  int32_t Count = 0;
  int32_t SavedMax = 0;
  double SavedWidth = 0;
};

TEST(M2dQuadTreeManager, TheProcessHasOneInstanceWithItsModuleName) {
  ASSERT_NE(M2dQuadTreeManager, nullptr);
  EXPECT_EQ(M2dQuadTreeManager->UnitFileName(), u"M2dQuadTreeManage");
  EXPECT_TRUE(HasModuleName(u"M2dQuadTreeManage"));
}

// (10, 10) and (20, 20) fall in the lower-left quarter (0, 0)-(50, 50), and (80, 80) falls in the
// upper-right quarter.
TEST_F(QuadTree, ThreeCentresSplitTheRootIntoLowerLeftAndUpperRight) {
  BuildExample();
  ASSERT_NE(Root.nodeChilds, nullptr);
  EXPECT_EQ(Root.nodeObjects, nullptr);
  const TQuadTreeNodes& C = *Root.nodeChilds;
  EXPECT_EQ(ObjectsIn(C[0]), 2);
  EXPECT_EQ(ObjectsIn(C[1]), 0);
  EXPECT_EQ(ObjectsIn(C[2]), 1);
  EXPECT_EQ(ObjectsIn(C[3]), 0);
  // Children in the order lower-left, lower-right, upper-right, upper-left.
  const TFRect Want[4] = {Box(0, 0, 50, 50), Box(50, 0, 100, 50), Box(50, 50, 100, 100), Box(0, 50, 50, 100)};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(C[c].nodeMinMax.Left, Want[c].Left) << c;
    EXPECT_EQ(C[c].nodeMinMax.Bottom, Want[c].Bottom) << c;
    EXPECT_EQ(C[c].nodeMinMax.Right, Want[c].Right) << c;
    EXPECT_EQ(C[c].nodeMinMax.Top, Want[c].Top) << c;
  }
  // The only record in child 2 is the third object filed, so it must point at Objs[2].
  EXPECT_EQ(static_cast<PQtObject>(C[2].nodeObjects->Items(0))->qtObj, &Objs[2]);
  const TDepth S = Stats(Root);
  EXPECT_EQ(S.Depth, 2);
  EXPECT_EQ(S.Nodes, 4);
  EXPECT_EQ(S.Objects, 3);
}

TEST_F(QuadTree, ACentreOnTheSharedCornerGoesToEveryChildAndTheFullOneSplitsAgain) {
  BuildExample();
  // (50, 50) lies on the corner that all four children share, so each child receives a record for
  // it; child 0 then holds three, which is over the limit of 2.
  M().AddObject_ByObjCXY(Root, {50, 50}, &Objs[9], 0, 0);
  const TQuadTreeNodes& C = *Root.nodeChilds;
  // Child 0 held two and now three: split, its middle point (25, 25) is no record's.
  ASSERT_NE(C[0].nodeChilds, nullptr);
  EXPECT_EQ(ObjectsIn(C[1]), 1);
  EXPECT_EQ(ObjectsIn(C[2]), 2);
  EXPECT_EQ(ObjectsIn(C[3]), 1);
  const TDepth S = Stats(Root);
  EXPECT_EQ(S.Depth, 3);
  // Three original records plus one record for the shared-corner centre in each of the four
  // children.
  EXPECT_EQ(S.Objects, 3 + 4);
}

TEST_F(QuadTree, ACentreOutsideTheRootOrNotANumberIsNotFiled) {
  BuildExample();
  const TDepth Before = Stats(Root);
  // These points are left of the root, above its top, NaN and infinite; none may add a record or a
  // node.
  for (const TFPoint& P : {TFPoint{-1, 50}, TFPoint{50, 100.5}, TFPoint{NaN, 5}, TFPoint{5, Inf}})
    M().AddObject_ByObjCXY(Root, P, &Objs[10], 0, 0);
  const TDepth After = Stats(Root);
  EXPECT_EQ(After.Depth, Before.Depth);
  EXPECT_EQ(After.Nodes, Before.Nodes);
  EXPECT_EQ(After.Objects, Before.Objects);
}

TEST_F(QuadTree, AnExtentFiledTwiceInOneNodeWidensItsOneRecord) {
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 10, 1)));
  M().AddObject_ByObjMinMax(Root, Box(10, 10, 20, 20), &Objs[0], 7, 8);
  // The union of (10, 10)-(20, 20) and (15, 5)-(30, 18) is left 10, bottom 5, right 30, top 20,
  // which the record must now hold.
  M().AddObject_ByObjMinMax(Root, Box(15, 5, 30, 18), &Objs[0], 7, 8);
  ASSERT_EQ(ObjectsIn(Root), 1);
  EXPECT_EQ(Root.nodeIntDummy, 1);
  const TQtObject& R = *static_cast<PQtObject>(Root.nodeObjects->Items(0));
  EXPECT_EQ(R.qtMinMax.Left, 10);
  EXPECT_EQ(R.qtMinMax.Bottom, 5);
  EXPECT_EQ(R.qtMinMax.Right, 30);
  EXPECT_EQ(R.qtMinMax.Top, 20);
  EXPECT_EQ(R.qtDummy1, 7);
  EXPECT_EQ(R.qtDummy2, 8);
}

TEST_F(QuadTree, AnExtentAcrossTheMiddleLivesInEveryChildItMeets) {
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 1, 1)));
  // With a limit of 1, the second extent forces a split; this box crosses x = 50 in the lower
  // half, so it lands in both child 0 and child 1.
  M().AddObject_ByObjMinMax(Root, Box(40, 10, 60, 20), &Objs[0], 0, 0);
  M().AddObject_ByObjMinMax(Root, Box(70, 70, 80, 80), &Objs[1], 0, 0);
  ASSERT_NE(Root.nodeChilds, nullptr);
  const TQuadTreeNodes& C = *Root.nodeChilds;
  EXPECT_EQ(ObjectsIn(C[0]), 1);
  EXPECT_EQ(ObjectsIn(C[1]), 1);
  EXPECT_EQ(ObjectsIn(C[2]), 1);
  EXPECT_EQ(ObjectsIn(C[3]), 0);
  TList Hit;
  // The query box meets only the lower-left quarter, so that is the one node returned.
  EXPECT_TRUE(M().Get_TQuadTreeNodeList_IntersectMinMax(Root, Box(0, 0, 10, 10), &Hit));
  ASSERT_EQ(Hit.Count(), 1);
  EXPECT_EQ(Hit.Items(0), &C[0]);
  // The same list is reused: child 3 holds nothing, so the result is false and the list is emptied
  // rather than keeping the earlier entry.
  EXPECT_FALSE(M().Get_TQuadTreeNodeList_IntersectMinMax(Root, Box(10, 60, 20, 70), &Hit));
  EXPECT_EQ(Hit.Count(), 0);
  EXPECT_FALSE(M().Get_TQuadTreeNodeList_IntersectMinMax(Root, Box(0, 0, 1, 1), nullptr));
}

TEST_F(QuadTree, AMinimumWidthAboveTheRootsWidthNeverSplits) {
  // A minimum width of 101 is more than the root's width of 100, so no number of centres over the
  // limit of 2 can cause a split.
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 2, 101)));
  for (int i = 0; i < 50; ++i) M().AddObject_ByObjCXY(Root, {double(i), double(i)}, &Objs[i], 0, 0);
  EXPECT_EQ(Root.nodeChilds, nullptr);
  EXPECT_EQ(ObjectsIn(Root), 50);
}

TEST_F(QuadTree, BottomNodesOfAnEmptyTreeAreNoneAndTheLogIsWritten) {
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 2, 1)));
  std::vector<String> Log;
  // The lambda captures Log by reference, so the handler is cleared again before the test ends and
  // Log goes out of scope.
  M().FOnOutputLogInfo = [&](const String& S) { Log.push_back(S); };
  TList Nodes;
  // Putting Root in the list first shows that the call empties the list before filling it.
  Nodes.Add(&Root);
  EXPECT_FALSE(M().GetBottomNodesList(Root, &Nodes));
  EXPECT_EQ(Nodes.Count(), 0);
  M().AddObject_ByObjCXY(Root, {1, 1}, &Objs[0], 0, 0);
  EXPECT_TRUE(M().GetBottomNodesList(Root, &Nodes));
  M().FOnOutputLogInfo = nullptr;
  EXPECT_EQ(Nodes.Count(), 1);
  // Each call writes three lines: a heading, the node count and a blank line.
  const std::vector<String> Want = {u"*** Set [ QuadTree Node List ]", u"    NodeNum = 0", u"  ",
                                    u"*** Set [ QuadTree Node List ]", u"    NodeNum = 1", u"  "};
  EXPECT_EQ(Log, Want);
  EXPECT_FALSE(M().GetBottomNodesList(Root, nullptr));
}

TEST_F(QuadTree, AMinimumWidthThatCannotStopSplittingIsRefused) {
  // A valid setup with 3 and 0.5 comes first, so that each refused call below can be seen to leave
  // the manager's tuning unchanged.
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 10, 10), 3, 0.5)));
  M().AddObject_ByObjCXY(Root, {1, 1}, &Objs[0], 0, 0);
  for (double W : {0.0, -1.0, NaN, Inf, -Inf}) {
    TQuadTreeNode Other{};
    // The sentinel value shows that a refused call does not write to the target node.
    Other.nodeIntDummy = 5;
    EXPECT_FALSE(bool(M().InitialQuadTreeRoot(Other, Box(0, 0, 1, 1), 1, W))) << W;
    EXPECT_EQ(Other.nodeIntDummy, 5) << W;  // left as it was
    EXPECT_EQ(M().FMinNodeWidth, 0.5) << W;
    EXPECT_EQ(M().FMaxNodeObjectCount, 3) << W;
  }
}

TEST_F(QuadTree, CoincidentPointsStopAtTheDepthCapWhateverTheTuning) {
  // A width of 0 set past the initialisation, and a tiny one, both leave only the depth cap.
  for (double W : {0.0, 1e-300}) {
    ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 1e6, 1e6), 2, 1)));
    // Setting the width after initialisation gets past the refusal check; then 64 identical
    // centres can stop splitting only at QuadTreeMaxDepth.
    M().FMinNodeWidth = W;
    for (int i = 0; i < 64; ++i) M().AddObject_ByObjCXY(Root, {3, 3}, &Objs[i], 0, 0);
    const TDepth S = Stats(Root);
    EXPECT_LE(S.Depth, QuadTreeMaxDepth) << W;
    // The count is at least 64 because a centre is counted once for every node that holds a record
    // of it.
    EXPECT_GE(S.Objects, 64) << W;
    M().ReleaseQuadTreeRoot(Root);
  }
}

TEST_F(QuadTree, ARootGivenWithTheSmallerYOnTopIsNormalised) {
  // Left and Right are swapped here as well; both axes are expected to come out as 0 to 100.
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(100, 100, 0, 0), 2, 1)));  // Top 0, Bottom 100
  EXPECT_EQ(Root.nodeMinMax.Left, 0);
  EXPECT_EQ(Root.nodeMinMax.Bottom, 0);
  EXPECT_EQ(Root.nodeMinMax.Right, 100);
  EXPECT_EQ(Root.nodeMinMax.Top, 100);
  M().AddObject_ByObjCXY(Root, {10, 90}, &Objs[0], 0, 0);
  EXPECT_EQ(ObjectsIn(Root), 1);
}

TEST_F(QuadTree, CopyReplacesTheTargetAndRefusesOverlappingTrees) {
  BuildExample();
  TQuadTreeNode Target{};
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Target, Box(0, 0, 8, 8), 1, 1)));
  // Giving the target six objects with a limit of 1 builds a split tree of its own, so the checks
  // below can show that it was replaced.
  for (int i = 0; i < 6; ++i) M().AddObject_ByObjCXY(Target, {double(i), double(i)}, &Objs[20 + i], 0, 0);
  Target.nodeFloatDummy = 2.5;
  M().Copy_TQuadTreeNode(Root, Target);
  const TDepth S = Stats(Target), R = Stats(Root);
  EXPECT_EQ(S.Depth, R.Depth);
  EXPECT_EQ(S.Nodes, R.Nodes);
  EXPECT_EQ(S.Objects, R.Objects);  // nothing of the old target is left
  EXPECT_EQ(Target.nodeMinMax.Right, 100);
  // The copy keeps this field of the target rather than taking the source's value.
  EXPECT_EQ(Target.nodeFloatDummy, 2.5);
  // The copy is deep: records and children are its own.
  EXPECT_NE(Target.nodeChilds, Root.nodeChilds);
  EXPECT_NE((*Target.nodeChilds)[0].nodeObjects->Items(0), (*Root.nodeChilds)[0].nodeObjects->Items(0));
  // TearDown releases only Root, so the copied tree has to be freed here.
  M().ReleaseQuadTreeRoot(Target);

  // Onto itself, onto its own child and a child onto its parent: nothing changes.
  M().Copy_TQuadTreeNode(Root, Root);
  // A copy onto a node inside the source, or from a child onto its parent, would free nodes that
  // are still being read; such calls are expected to leave the tree unchanged.
  M().Copy_TQuadTreeNode(Root, (*Root.nodeChilds)[2]);
  M().Copy_TQuadTreeNode((*Root.nodeChilds)[0], Root);
  const TDepth Again = Stats(Root);
  EXPECT_EQ(Again.Depth, R.Depth);
  EXPECT_EQ(Again.Nodes, R.Nodes);
  EXPECT_EQ(Again.Objects, R.Objects);
}

TEST_F(QuadTree, QueryListsBorrowTheTreesNodesAndCopiedListsOwnTheirs) {
  BuildExample();
  TList Borrowed;
  ASSERT_TRUE(M().GetBottomNodesList(Root, &Borrowed));
  // Only the two children that hold objects are listed; the empty children 1 and 3 are not.
  ASSERT_EQ(Borrowed.Count(), 2);
  TList Copies;
  M().Copy_TQuadTreeNode_NodeList(&Borrowed, &Copies);
  ASSERT_EQ(Copies.Count(), 2);
  EXPECT_NE(Copies.Items(0), Borrowed.Items(0));
  // The copy of child 0 keeps both of its records, for (10, 10) and (20, 20).
  EXPECT_EQ(ObjectsIn(*static_cast<TQuadTreeNode*>(Copies.Items(0))), 2);
  // Clearing the borrowed list frees nothing of the tree (the tree is released by TearDown, and
  // a node freed here would be freed twice there); clearing the copies frees them (a leak would
  // be reported at exit).
  M().Clear_TQuadTreeNodeList(&Borrowed);
  EXPECT_EQ(Borrowed.Count(), 0);
  EXPECT_EQ(Stats(Root).Objects, 3);
  M().Clear_TQuadTreeNodeList(&Copies);
  EXPECT_EQ(Copies.Count(), 0);
}

TEST_F(QuadTree, EmptinessLooksThroughEmptyChildren) {
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(0, 0, 100, 100), 2, 1)));
  EXPECT_TRUE(M().IsEmpty_TQuadTreeNode(Root));
  // Builds four empty children straight from the root's box, so the emptiness check must look
  // through all of them.
  M().NewNodeChilds(Root.nodeChilds, Root.nodeMinMax);
  EXPECT_TRUE(M().IsEmpty_TQuadTreeNode(Root));
  // (99, 1) lies in the lower-right quarter, child 1.
  M().AddObject_ByObjCXY(Root, {99, 1}, &Objs[0], 0, 0);
  EXPECT_FALSE(M().IsEmpty_TQuadTreeNode(Root));
  EXPECT_EQ(ObjectsIn((*Root.nodeChilds)[1]), 1);
}

TEST_F(QuadTree, ManyRandomCentresAreEachInTheLeafThatHoldsThem) {
  // A fixed seed keeps the 20000 points, and so any failure, the same on every run.
  std::mt19937 Rng(7);
  std::uniform_real_distribution<double> U(-500, 500);
  std::vector<TFPoint> Pts(20000);
  for (TFPoint& P : Pts) P = {U(Rng), U(Rng)};
  // A corner of the root sits on its boundary and must still be filed.
  Pts[5] = {-500, 500};  // corners are inside
  ASSERT_TRUE(bool(M().InitialQuadTreeRoot(Root, Box(-500, -500, 500, 500), 64, 0.01)));
  // Each point's own address is its qtObj, so the pointer difference below recovers the point's
  // index in Pts.
  for (TFPoint& P : Pts) M().AddObject_ByObjCXY(Root, P, &P, 0, 0);
  TList Leaves;
  ASSERT_TRUE(M().GetBottomNodesList(Root, &Leaves));
  std::vector<int> Seen(Pts.size());
  for (int32_t l = 0; l < Leaves.Count(); ++l) {
    const TQuadTreeNode& N = *static_cast<TQuadTreeNode*>(Leaves.Items(l));
    // The check allows a leaf to hold one record more than the limit of 64.
    EXPECT_LE(ObjectsIn(N), 64 + 1);
    for (int32_t i = 0; i < N.nodeObjects->Count(); ++i) {
      const TQtObject& R = *static_cast<PQtObject>(N.nodeObjects->Items(i));
      const TFPoint& P = *static_cast<TFPoint*>(R.qtObj);
      // A point on a shared edge can be counted in several leaves, which is why the final check is
      // at least 1 rather than exactly 1.
      ++Seen[std::size_t(&P - Pts.data())];
      // The bounds are closed because points on node edges and corners are inside the node.
      EXPECT_TRUE(N.nodeMinMax.Left <= P.X && P.X <= N.nodeMinMax.Right && N.nodeMinMax.Bottom <= P.Y &&
                  P.Y <= N.nodeMinMax.Top);
    }
  }
  for (std::size_t i = 0; i < Seen.size(); ++i) ASSERT_GE(Seen[i], 1) << i;
}

}  // namespace
