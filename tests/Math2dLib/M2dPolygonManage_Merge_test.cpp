#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dPolygonManager& PM() { return *M2dPolygonManager; }

TDynFPoints Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TDynFPoints Reversed(TDynFPoints P) {
  std::reverse(P.begin(), P.end());
  return P;
}

TDynFPoints Circle(double cx, double cy, double r, int n, double phase) {
  TDynFPoints P;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * std::numbers::pi * i / n;
    P.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return P;
}

void ExpectPoints(const TDynFPoints& Got, const TDynFPoints& Want, const std::string& What, double Tol = 1e-9) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (std::size_t i = 0; i < Got.size(); ++i) {
    EXPECT_NEAR(Got[i].X, Want[i].X, Tol) << What << " #" << i;
    EXPECT_NEAR(Got[i].Y, Want[i].Y, Tol) << What << " #" << i;
  }
}

double SignedArea(const TDynFPoints& P) {
  double S = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const TFPoint& A = P[i];
    const TFPoint& B = P[(i + 1) % P.size()];
    S += A.X * B.Y - A.Y * B.X;
  }
  return S / 2;
}

// Sets the merge type and gap for one test and puts the manager's settings back afterwards.
class MergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    FOldType = PM().FPolygonMergeType;
    FOldGap = PM().FPolygonMergeGap;
  }
  void TearDown() override {
    PM().FPolygonMergeType = FOldType;
    PM().FPolygonMergeGap = FOldGap;
  }
  static void Use(TPolygonMergeType aType, double aGap) {
    PM().FPolygonMergeType = aType;
    PM().FPolygonMergeGap = aGap;
  }

private:
  TPolygonMergeType FOldType = mgHorizon;
  double FOldGap = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// One hole into its outer boundary

TEST_F(MergeTest, HorizonBridgeRunsLeftFromTheHolesTopLeftVertex) {
  for (const double g : {0.0, 0.25}) {
    Use(mgHorizon, g);
    // Either orientation and either argument order give the same outline.
    for (int Variant = 0; Variant < 4; ++Variant) {
      TDynFPoints Out = Box(0, 0, 10, 10), Inn = Box(4, 4, 6, 6), Tar{{99, 99}};
      if (Variant & 1) Out = Reversed(Out);
      if (Variant & 2) Inn = Reversed(Inn);
      const bool Swapped = Variant == 3;
      ASSERT_TRUE(Swapped ? PM().MergeOutInnPolygon(Inn, Out, Tar) : PM().MergeOutInnPolygon(Out, Inn, Tar));
      const std::string What = "gap " + std::to_string(g) + " variant " + std::to_string(Variant);
      ExpectPoints(Tar,
                   {{0, 10}, {0, 6}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6 - g}, {0, 6 - g}, {0, 0}, {10, 0},
                    {10, 10}, {0, 10}},
                   What);
      // The caller's polygons were oriented, re-sequenced and closed in place.
      ExpectPoints(Out, {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}, What + " outer");
      ExpectPoints(Inn, {{4, 6}, {4, 4}, {6, 4}, {6, 6}, {4, 6}}, What + " hole");
      EXPECT_NEAR(SignedArea(Tar), 100 - 4 - 4 * g, 1e-9) << What;
    }
  }
}

TEST_F(MergeTest, HorizonBridgeTakesTheNearestOuterEdgeAndSkipsRepeatedVertices) {
  Use(mgHorizon, 0);
  // A notch in the left side: the ray from (6, 6) meets the notch's edge at x = 3 before the
  // outer left edge; repeated vertices in either outline do not count as edges.
  TDynFPoints Out{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 8}, {3, 8}, {3, 8}, {3, 4}, {0, 4}};
  TDynFPoints Inn{{6, 5}, {7, 5}, {7, 5}, {7, 6}, {6, 6}};
  TDynFPoints Tar;
  ASSERT_TRUE(PM().MergeOutInnPolygon(Out, Inn, Tar));
  ExpectPoints(Tar,
               {{0, 10}, {0, 8}, {3, 8}, {3, 6}, {6, 6}, {7, 6}, {7, 5}, {6, 5}, {6, 6}, {3, 6}, {3, 4}, {0, 4},
                {0, 0}, {10, 0}, {10, 10}, {0, 10}},
               "notch");
  EXPECT_NEAR(SignedArea(Tar), 100 - 12 - 1, 1e-9);
}

TEST_F(MergeTest, NearBridgeJoinsTheClosestVertexAndEdge) {
  struct TCase {
    const char* Name;
    TDynFPoints Out, Inn;
    double Gap;
    TDynFPoints Want;
    double Area;
  };
  const double h = 0.25;  // half of the gap 0.5
  const TCase Cases[] = {
      {"right edge", Box(0, 0, 10, 10), Box(7, 2, 9, 3), 0,
       {{0, 10}, {0, 0}, {10, 0}, {10, 2}, {9, 2}, {7, 2}, {7, 3}, {9, 3}, {9, 2}, {10, 2}, {10, 10}, {0, 10}},
       98},
      {"right edge, slit", Box(0, 0, 10, 10), Box(7, 2, 9, 3), 2 * h,
       {{0, 10}, {0, 0}, {10, 0}, {10, 2}, {9, 2}, {7, 2}, {7, 3}, {9, 3}, {9, 2 + h}, {10, 2 + h}, {10, 10},
        {0, 10}},
       98 - h},
      // The nearest outer point is the L's inner corner, the end of the edge found first: that
      // corner is not repeated after the way back.
      {"inner corner", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, Box(3, 3, 4, 4), 0,
       {{0, 10}, {0, 0}, {10, 0}, {10, 5}, {5, 5}, {4, 4}, {4, 3}, {3, 3}, {3, 4}, {4, 4}, {5, 5}, {5, 10}, {0, 10}},
       74},
  };
  for (const TCase& C : Cases) {
    Use(mgNear, C.Gap);
    TDynFPoints Out = C.Out, Inn = C.Inn, Tar;
    ASSERT_TRUE(PM().MergeOutInnPolygon(Out, Inn, Tar)) << C.Name;
    ExpectPoints(Tar, C.Want, C.Name);
    EXPECT_NEAR(SignedArea(Tar), C.Area, 1e-9) << C.Name;
  }
}

TEST_F(MergeTest, RingsOfManySidesKeepTheirAreaLessTheSlit) {
  // The outlines the shape decoder merges: concentric and off-centre rings, both merge types.
  for (const TPolygonMergeType Type : {mgHorizon, mgNear}) {
    for (const double Gap : {0.0, 0.01}) {
      if (Type == mgHorizon && Gap != 0) continue;
      for (int Case = 0; Case < 6; ++Case) {
        Use(Type, Gap);
        const double Phase = 0.1 * Case, Off = 0.4 * (Case % 3);
        TDynFPoints Out = Circle(5, 5, 3, 64, Phase), Inn = Circle(5 + Off, 5 - Off / 2, 1, 32 + Case, -Phase);
        if (Case & 1) Inn = Reversed(Inn);
        const double Want = std::fabs(SignedArea(Out)) - std::fabs(SignedArea(Inn));
        TDynFPoints Tar;
        ASSERT_TRUE(PM().MergeOutInnPolygon(Out, Inn, Tar)) << Type << " " << Case;
        EXPECT_EQ(Tar.size(), Out.size() + Inn.size() + 2) << Case;
        // The slit costs at most its width times the distance between the two outlines.
        const double Slit = (Type == mgHorizon ? Gap : Gap / 2) * 3;
        EXPECT_LE(SignedArea(Tar), Want + 1e-9) << Type << " " << Case;
        EXPECT_GE(SignedArea(Tar), Want - Slit - 1e-9) << Type << " " << Case;
        EXPECT_FALSE(PM().IsPolygonSelfIntersected(Tar)) << Type << " " << Case;
      }
    }
  }
}

TEST_F(MergeTest, RefusesWhatCannotBeMerged) {
  Use(mgHorizon, 0);
  TDynFPoints Empty, Sq = Box(0, 0, 10, 10), Tar{{1, 1}};
  EXPECT_FALSE(PM().MergeOutInnPolygon(Sq, Empty, Tar));
  EXPECT_TRUE(Tar.empty());
  Tar = {{1, 1}};
  EXPECT_FALSE(PM().MergeOutInnPolygon(Empty, Sq, Tar));
  EXPECT_TRUE(Tar.empty());
  // Apart or overlapping without containing each other's first vertex.
  for (const TDynFPoints& Other : {Box(20, 0, 30, 10), Box(5, 12, 8, 15), Box(5, 5, 15, 15)}) {
    TDynFPoints A = Box(0, 0, 10, 10), B = Other;
    Tar = {{1, 1}};
    EXPECT_FALSE(PM().MergeOutInnPolygon(A, B, Tar));
    EXPECT_TRUE(Tar.empty());
  }
}

TEST_F(MergeTest, TargetMayBeOneOfThePolygons) {
  Use(mgHorizon, 0);
  TDynFPoints Out = Box(0, 0, 10, 10), Inn = Box(4, 4, 6, 6);
  ASSERT_TRUE(PM().MergeOutInnPolygon(Out, Inn, Out));
  EXPECT_EQ(Out.size(), 12u);
  EXPECT_NEAR(SignedArea(Out), 96, 1e-9);
  // On failure the polygon given as the target is not lost.
  TDynFPoints A = Box(0, 0, 10, 10), B = Box(20, 0, 30, 10);
  EXPECT_FALSE(PM().MergeOutInnPolygon(A, B, A));
  EXPECT_NEAR(std::fabs(SignedArea(A)), 100, 1e-9);
}
