// The quadtree beside Boost.Geometry's R-tree (R*, bulk-loaded and inserted one by one) on the
// same 1,000,000 random points: building, then 100,000 window queries that count the points in
// each window; every structure must find the same counts. And the data manager's quadtree path
// linking of 100,000 points beside the plain nearest-neighbour walk over the same points, each
// with the total length of its path.
#include "Math2dLib/M2dQuadTreeManage.h"
#include "Startup.h"
#include "UtilityLib/UtyDataManage.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// Each build inserts all of these points. Run divides this by the mean build time, so 1.0 s of
// building over 2 iterations (0.5 s each) gives 2,000,000 inserts/s.
constexpr int32_t PointCount = 1000000;
constexpr int32_t QueryCount = 100000;
constexpr double Side = 1000;       // the points lie in [0, 1000) x [0, 1000)
constexpr double WindowSide = 10;   // about 100 points per window
constexpr int32_t LeafObjects = 32;

// Points and windows are drawn from fixed seeds, so every structure and every iteration sees the
// same data. The constructor also starts the library, which the path benchmarks rely on.
struct TData {
  std::vector<TFPoint> Points;
  std::vector<TFRect> Windows;
  TData() {
    StartLibrary();
    std::mt19937_64 Rng(42);
    // Window corners are drawn from [0, 990), so each 10 x 10 window stays inside the [0, 1000)
    // square.
    std::uniform_real_distribution<double> U(0, Side), W(0, Side - WindowSide);
    Points.resize(PointCount);
    for (TFPoint& P : Points) P = {U(Rng), U(Rng)};
    Windows.resize(QueryCount);
    for (TFRect& R : Windows) {
      R.Left = W(Rng);
      R.Bottom = W(Rng);
      R.Right = R.Left + WindowSide;
      R.Top = R.Bottom + WindowSide;
    }
  }
};

// The function-local static is built on the first call and shared by all benchmarks. Run calls it
// before its loop, so generation is never timed.
const TData& Data() {
  static const TData D;
  return D;
}

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BPoint, uint32_t>;
using BTree = bgi::rtree<BValue, bgi::rstar<16>>;

// Left and Bottom become the min corner, Right and Top the max corner.
BBox ToBox(const TFRect& R) { return BBox(BPoint(R.Left, R.Bottom), BPoint(R.Right, R.Top)); }

// The counts of every window: all structures must agree with the first one computed.
std::vector<int64_t>& Reference() {
  // This is empty until the first Check of the process. Whichever structure runs first sets the
  // counts the others must match.
  static std::vector<int64_t> Ref;
  return Ref;
}

// The whole vectors are compared, so one differing window out of 100,000 fails the benchmark.
void Check(const std::vector<int64_t>& Counts, benchmark::State& State) {
  if (Reference().empty()) Reference() = Counts;
  if (Counts != Reference()) State.SkipWithError("window counts differ between structures");
}

int64_t Sum(const std::vector<int64_t>& V) {
  int64_t S = 0;
  for (int64_t c : V) S += c;
  return S;
}

// Counts the points in each window from the bottom nodes that meet it; a point filed in two
// leaves (on their shared edge) is counted once through its stamp.
std::vector<int64_t> QueryQuadTree(TQuadTreeNode& Root, const TData& D) {
  std::vector<int64_t> Counts(D.Windows.size());
  // A point's slot holds q + 1 for the last window that counted it. Using q + 1 keeps 0 meaning
  // "never counted", so the array needs no clearing between windows: window 0 stamps 1, window 1
  // stamps 2.
  std::vector<uint32_t> Stamp(D.Points.size(), 0);
  TList Nodes;
  for (std::size_t q = 0; q < D.Windows.size(); ++q) {
    const TFRect& W = D.Windows[q];
    M2dQuadTreeManager->Get_TQuadTreeNodeList_IntersectMinMax(Root, W, &Nodes);
    int64_t n = 0;
    for (int32_t i = 0; i < Nodes.Count(); ++i) {
      const TList& Objs = *static_cast<TQuadTreeNode*>(Nodes.Items(i))->nodeObjects;
      for (int32_t k = 0; k < Objs.Count(); ++k) {
        const TQtObject& R = *static_cast<PQtObject>(Objs.Items(k));
        const TFPoint& P = R.qtCXY;
        // The bounds are inclusive, like the R-tree's covered_by, so a point lying on a window
        // edge is counted by both structures.
        if (P.X < W.Left || P.X > W.Right || P.Y < W.Bottom || P.Y > W.Top) continue;
        // The object's pointer is the point's address inside D.Points, as added in the build
        // lambda. The difference from data() gives the point's index.
        const std::size_t Id = std::size_t(static_cast<const TFPoint*>(R.qtObj) - D.Points.data());
        if (Stamp[Id] == q + 1) continue;
        Stamp[Id] = uint32_t(q + 1);
        ++n;
      }
    }
    Counts[q] = n;
  }
  return Counts;
}

// This walks the query iterator and counts hits without storing the matched values.
std::vector<int64_t> QueryRTree(const BTree& T, const TData& D) {
  std::vector<int64_t> Counts(D.Windows.size());
  for (std::size_t q = 0; q < D.Windows.size(); ++q) {
    int64_t n = 0;
    for (auto It = T.qbegin(bgi::covered_by(ToBox(D.Windows[q]))); It != T.qend(); ++It) ++n;
    Counts[q] = n;
  }
  return Counts;
}

// Build and query are timed separately with steady_clock. The tree is destroyed at the end of each
// iteration, outside both measured spans. Found keeps the last iteration's total.
template <class Build, class Query>
void Run(benchmark::State& State, Build&& B, Query&& Q) {
  const TData& D = Data();
  double BuildSec = 0, QuerySec = 0;
  int64_t Found = 0;
  for (auto _ : State) {
    auto T0 = std::chrono::steady_clock::now();
    auto Tree = B(D);
    auto T1 = std::chrono::steady_clock::now();
    const std::vector<int64_t> Counts = Q(*Tree, D);
    auto T2 = std::chrono::steady_clock::now();
    BuildSec += std::chrono::duration<double>(T1 - T0).count();
    QuerySec += std::chrono::duration<double>(T2 - T1).count();
    Check(Counts, State);
    Found = Sum(Counts);
  }
  const double n = double(State.iterations());
  // This is the per-iteration mean: for example BuildSec 1.0 with n = 2 gives 0.5 s per build.
  State.counters["inserts/s"] = PointCount / (BuildSec / n);
  State.counters["queries/s"] = QueryCount / (QuerySec / n);
  State.counters["found"] = double(Found);
}

// Release is tied to unique_ptr destruction, so Run can drop the quadtree just as it drops an
// R-tree.
struct TQuadTreeOwner {
  TQuadTreeNode Root{};
  ~TQuadTreeOwner() { M2dQuadTreeManager->ReleaseQuadTreeRoot(Root); }
};

void BM_QuadTree_InsertByCentre_WindowQueries(benchmark::State& State) {
  Run(
      State,
      [](const TData& D) {
        auto T = std::make_unique<TQuadTreeOwner>();
        TFRect Box;
        Box.Left = 0;
        Box.Bottom = 0;
        Box.Right = Side;
        Box.Top = Side;
        M2dQuadTreeManager->InitialQuadTreeRoot(T->Root, Box, LeafObjects, 0.01);
        // The pointer filed with each object is the point's own address in D.Points. QueryQuadTree
        // turns it back into an index.
        for (const TFPoint& P : D.Points) M2dQuadTreeManager->AddObject_ByObjCXY(T->Root, P, const_cast<TFPoint*>(&P), 0, 0);
        return T;
      },
      [](TQuadTreeOwner& T, const TData& D) { return QueryQuadTree(T.Root, D); });
}

void BM_RTree_RStar_BulkLoaded_WindowQueries(benchmark::State& State) {
  Run(
      State,
      [](const TData& D) {
        std::vector<BValue> V;
        V.reserve(D.Points.size());
        for (std::size_t i = 0; i < D.Points.size(); ++i) V.emplace_back(BPoint(D.Points[i].X, D.Points[i].Y), uint32_t(i));
        return std::make_unique<BTree>(V);  // packing
      },
      [](const BTree& T, const TData& D) { return QueryRTree(T, D); });
}

void BM_RTree_RStar_Inserted_WindowQueries(benchmark::State& State) {
  Run(
      State,
      [](const TData& D) {
        auto T = std::make_unique<BTree>();
        // One insert per point, with no packing, unlike the bulk-loaded variant.
        for (std::size_t i = 0; i < D.Points.size(); ++i) T->insert(BValue(BPoint(D.Points[i].X, D.Points[i].Y), uint32_t(i)));
        return T;
      },
      [](const BTree& T, const TData& D) { return QueryRTree(T, D); });
}

// ---- path linking ----------------------------------------------------------------------------

struct TPathRec {
  double X, Y;
  // Only the quadtree linker is given this field's offset.
  int32_t Mark;
  int32_t Id;
};
constexpr int32_t PathPoints = 100000;

std::vector<TPathRec> PathData() {
  std::mt19937_64 Rng(7);
  std::uniform_real_distribution<double> U(0, Side);
  std::vector<TPathRec> R(PathPoints);
  // Id equals the record's index, so EveryRecordOnce can use it directly as a slot in Seen.
  for (int32_t i = 0; i < PathPoints; ++i) R[std::size_t(i)] = {U(Rng), U(Rng), 0, i};
  return R;
}

// Only segments between consecutive records are summed; there is no closing edge back to the first
// record.
double PathLength(const TList& L) {
  double Len = 0;
  for (int32_t i = 1; i < L.Count(); ++i) {
    auto A = static_cast<const TPathRec*>(L.Items(i - 1)), B = static_cast<const TPathRec*>(L.Items(i));
    Len += std::hypot(B->X - A->X, B->Y - A->Y);
  }
  return Len;
}

// The post-increment catches any record seen twice. The count check at the end catches any record
// that was dropped.
bool EveryRecordOnce(const TList& L) {
  std::vector<char> Seen(PathPoints, 0);
  for (int32_t i = 0; i < L.Count(); ++i) {
    auto R = static_cast<const TPathRec*>(L.Items(i));
    if (Seen[std::size_t(R->Id)]++) return false;
  }
  return L.Count() == PathPoints;
}

template <class Op>
void RunPath(benchmark::State& State, Op&& Link) {
  Data();  // the library is started there
  std::vector<TPathRec> Recs = PathData();
  TList L;
  double Len = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // Linking reorders L, so the list is rebuilt in the records' original order before each timed
    // run. This happens with timing paused.
    L.Clear();
    for (TPathRec& R : Recs) L.Add(&R);
    State.ResumeTiming();
    Link(L);
    State.PauseTiming();
    if (!EveryRecordOnce(L)) State.SkipWithError("the path lost or repeated a record");
    Len = PathLength(L);
    State.ResumeTiming();
  }
  State.counters["length"] = Len;
  // An iteration-invariant rate is multiplied by the iteration count and divided by the measured
  // time, giving points per second.
  State.counters["points/s"] = benchmark::Counter(double(PathPoints), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LinkPath_QuadTree_100k(benchmark::State& State) {
  RunPath(State, [](TList& L) {
    // The offsets tell the linker where each record's X, Y and Mark lie.
    UtyDataManager->LinkPathByDoubleXY_QuadTree(&L, offsetof(TPathRec, X), offsetof(TPathRec, Y),
                                                offsetof(TPathRec, Mark));
  });
}

void BM_LinkPath_PlainNearestNeighbour_100k(benchmark::State& State) {
  RunPath(State, [](TList& L) {
    // The whole list, from index 0 to Count() - 1, is linked.
    UtyDataManager->LinkPathByDoubleXY(&L, 0, L.Count() - 1, offsetof(TPathRec, X), offsetof(TPathRec, Y));
  });
}

}  // namespace

// Iteration counts are fixed. With 2, the second build's window counts are also checked against
// the reference.
BENCHMARK(BM_QuadTree_InsertByCentre_WindowQueries)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RTree_RStar_BulkLoaded_WindowQueries)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RTree_RStar_Inserted_WindowQueries)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinkPath_QuadTree_100k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinkPath_PlainNearestNeighbour_100k)->Unit(benchmark::kMillisecond)->Iterations(1);
