#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dPolygonManager& PM() { return *M2dPolygonManager; }

TDynFPoints Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The polygons filed in each cell, as indexes into the set, row by row.
std::vector<std::vector<std::set<int>>> Filed(const TDynDynGrids& G, const TDynDynFPoints& Set) {
  std::vector<std::vector<std::set<int>>> Cells;
  for (const TDynGrids& Row : G) {
    Cells.emplace_back();
    for (const TGrid& Cell : Row) {
      Cells.back().emplace_back();
      for (int32_t k = 0; k < Cell.grdObjList->Count(); ++k) {
        auto Item = static_cast<const TGridPolygon*>(Cell.grdObjList->Items(k));
        const int Index = int(Item->gpPolygon - Set.data());
        Cells.back().back().insert(Index);
        TFRect M;
        M2dQueryer->GetMinMax_TDynFPoints1(Set[std::size_t(Index)], M);
        EXPECT_EQ(Item->gpMinMax.Left, M.Left);
        EXPECT_EQ(Item->gpMinMax.Top, M.Top);
        EXPECT_EQ(Item->gpMinMax.Right, M.Right);
        EXPECT_EQ(Item->gpMinMax.Bottom, M.Bottom);
      }
    }
  }
  return Cells;
}

// Releases the grid at the end of a test.
struct TGridHolder {
  TDynDynGrids G;
  ~TGridHolder() { M2dManager->Release_TDynDynGrids(G); }
};

}  // namespace

TEST(M2dPolygonManagerGrid, CellsCountFromTheLowerLeftCornerOfThePolygons) {
  // Far from the origin: a 5 x 2 grid from (1000, 1000); extents that end on a cell border are
  // filed in the cell beyond it too.
  const TDynFPoints Far{{1012, 1001}, {1018, 1001}, {1015, 1008}};
  const TDynDynFPoints Set{Box(1000, 1000, 1010, 1010), Box(1031, 1002, 1040, 1006), Far};
  TGridHolder H;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  ASSERT_TRUE(PM().GroupPolygons_Grid(Set, 10, MinX, MinY, MaxX, MaxY, H.G));
  EXPECT_EQ(MinX, 1000);
  EXPECT_EQ(MinY, 1000);
  EXPECT_EQ(MaxX, 1040);
  EXPECT_EQ(MaxY, 1010);
  ASSERT_EQ(H.G.size(), 2u);
  ASSERT_EQ(H.G[0].size(), 5u);
  EXPECT_EQ(H.G[0][0].grdWidth, 10);
  using S = std::set<int>;
  const std::vector<std::vector<S>> Want{{S{0}, S{0, 2}, S{}, S{1}, S{1}}, {S{0}, S{0}, S{}, S{}, S{}}};
  EXPECT_EQ(Filed(H.G, Set), Want);

  // A single polygon anywhere has a 1 x 1 grid and is filed in it.
  const TDynDynFPoints One{Box(-5000, 7000, -4990, 7003)};
  ASSERT_TRUE(PM().GroupPolygons_Grid(One, 2.5, MinX, MinY, MaxX, MaxY, H.G));
  ASSERT_EQ(H.G.size(), 1u);
  ASSERT_EQ(H.G[0].size(), 1u);
  EXPECT_EQ(Filed(H.G, One)[0][0], S{0});
}

TEST(M2dPolygonManagerGrid, RefusesCellWidthsThatAreNotPositiveNumbers) {
  const TDynDynFPoints Set{Box(0, 0, 10, 10), Box(20, 0, 30, 10)};
  const double Bad[] = {0, -1, std::nan(""), std::numeric_limits<double>::infinity(), 1e-9};
  for (const double W : Bad) {
    TGridHolder H;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    ASSERT_TRUE(PM().GroupPolygons_Grid(Set, 5, MinX, MinY, MaxX, MaxY, H.G));  // an old grid, released
    MinX = MinY = MaxX = MaxY = -7;
    EXPECT_FALSE(PM().GroupPolygons_Grid(Set, W, MinX, MinY, MaxX, MaxY, H.G)) << W;
    EXPECT_TRUE(H.G.empty()) << W;
    EXPECT_EQ(MinX, -7) << W;
  }
  TGridHolder H;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  EXPECT_FALSE(PM().GroupPolygons_Grid({}, 5, MinX, MinY, MaxX, MaxY, H.G));
  EXPECT_FALSE(PM().GroupPolygons_Grid({{}, {}}, 5, MinX, MinY, MaxX, MaxY, H.G));
  EXPECT_TRUE(H.G.empty());
}

// Fill lines of a polygon too thin for them: none, the old lines freed, the spacing untouched.
TEST(M2dPolygonManagerGrid, NoFillLinesAndNoTrianglesSaySo) {
  TList Lines;
  Lines.Add(new TFLine{});
  Lines.Add(new TFLine{});
  double Space = 3;
  EXPECT_FALSE(PM().PolygonFill_Lines(Box(0, 0, 10, 0.1), &Lines, 0.1, 0.2, &Space, 45));
  EXPECT_EQ(Lines.Count(), 0);  // the old lines were freed
  EXPECT_EQ(Space, 3);
  EXPECT_FALSE(PM().PolygonFill_Lines(Box(0, 0, 10, 10), nullptr, 0.1, 0.2, nullptr, 0));
  TDynDynFPoints Tri{Box(0, 0, 1, 1)};
  EXPECT_FALSE(PM().PolygonToTriangles(Box(0, 0, 10, 10), Tri));
  EXPECT_TRUE(Tri.empty());
}

TEST(M2dPolygonManagerGrid, TolerantPointInPolygonTakesTheOutline) {
  const TDynFPoints Sq = Box(0, 0, 10, 10);
  struct TCase {
    TFPoint P;
    double Tol;
    bool In;
  };
  const TCase Cases[] = {
      {{5, 5}, 0, true},        {{10, 5}, 1e-8, true},  // the right edge: outside for the strict test
      {{5, 10}, 0, true},       {{10 + 5e-9, 5}, 1e-8, true}, {{10.1, 5}, 1e-8, false},
      {{10.1, 5}, 0.2, true},   {{10.1, 5}, -1, false}, {{10.1, 5}, std::nan(""), false},
      {{-0.1, -0.1}, 0.15, true}, {{-0.1, -0.1}, 0.1, false},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(PM().IsPtInPolygonA(C.P, Sq, C.Tol), C.In) << C.P.X << ", " << C.P.Y << " tol " << C.Tol;
  EXPECT_FALSE(PM().IsPtInPolygonA({0, 0}, {}));
}
