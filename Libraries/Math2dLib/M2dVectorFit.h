// The vector fitter: turns chains of points (typically the pixels of a traced outline, held as a
// doubly linked TVecPoint chain) into compact vector geometry: the best straight line, cubic
// Bezier segments within an error tolerance, or a thinned polyline by one of several rules.
//
// Conventions:
//  - input chains are read from head to tail; a walk stops at the tail, at a null link, or where
//    the links come back to a node already passed, so a chain corrupted into a cycle still ends;
//  - output chains and lists are new and belong to the caller (chains are built and released with
//    M2dManager's linked-list operations); where an operation releases the output it is given,
//    the input is read first, so passing the same chain as input and output is safe;
//  - aPixelNum reports the number of input points, pointNum the number of output points;
//  - d2(P, Q) below is the squared distance; "equal" points agree within 1e-8 on each coordinate;
//  - no operation keeps state between calls or limits the length of its input: every per-point
//    table grows with the input, and no algorithm recurses on the call stack.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <cstddef>
#include <cstdint>

namespace detail {
// The number of nodes a walk from Head visits: up to and including Tail, or to a null link; when
// the links come back to a node already passed (a chain corrupted into a cycle that misses the
// tail), every distinct node counts once. Brent's cycle search: linear time, no extra memory.
template <class Node>
std::size_t ChainLength(Node* Head, Node* Tail) {
  if (!Head) return 0;
  std::size_t n = 1, Power = 1, Lam = 0;
  Node* Mark = Head;
  for (Node* N = Head; N != Tail;) {
    N = N->next;
    if (!N) break;
    ++Lam;
    if (N == Mark) {
      // A cycle of Lam nodes: the distinct nodes are the run up to it and the cycle itself.
      Node* A = Head;
      Node* B = Head;
      for (std::size_t i = 0; i < Lam; ++i) B = B->next;
      std::size_t Mu = 0;
      for (; A != B; A = A->next, B = B->next) ++Mu;
      return Mu + Lam;
    }
    ++n;
    if (Lam == Power) {
      Mark = N;
      Power *= 2;
      Lam = 0;
    }
  }
  return n;
}

// Calls F on the nodes from Head as ChainLength counts them, in order.
template <class Node, class Fn>
void ForChain(Node* Head, Node* Tail, Fn F) {
  Node* N = Head;
  for (std::size_t i = ChainLength(Head, Tail); i > 0 && N; --i, N = N->next) F(N);
}
}  // namespace detail

class TAbstractM2dVectorFitter : public TOneInstance<TAbstractM2dVectorFitter> {
protected:
  friend class TOneInstance<TAbstractM2dVectorFitter>;
  TAbstractM2dVectorFitter() = default;
};

class TM2dVectorFitter : public TAbstractM2dVectorFitter {
public:
  static TM2dVectorFitter* Create() { return CreateInstance<TM2dVectorFitter>(); }

  // ---- lines and arcs -----------------------------------------------------------------------

  // The orthogonal least-squares line A*x + B*y + C = 0 through every point of the chain, with
  // the extent of the points along it (lineSXY .. lineEXY) and the point count. An empty chain
  // sets C and aPixelNum to 0 and nothing else. A single point or points all equal give the
  // horizontal line through them, of no length. PAverageError (optional) receives the mean
  // absolute residual, measured in y for lines within 45 degrees of horizontal and in x
  // otherwise (0 for a line of no length).
  void FitLine(PVecPoint aPixelHead, PVecPoint aPixelTail, double& A, double& B, double& C, TFPoint& lineSXY,
               TFPoint& lineEXY, int32_t& aPixelNum, PFloat PAverageError = nullptr) const;
  // The least-squares circle through the points pFr..pTo, as an arc from the first point to the
  // last about the fitted centre, turning the way the points run. pAverageSqrErr (optional)
  // receives the mean squared distance of the points from the circle. True when at least three
  // points not on one line were fitted and that mean is at most aErrorTol; false leaves the
  // outputs as they were (pAverageSqrErr is still written when a circle was found).
  bool FitArc(PVecPoint pFr, PVecPoint pTo, double aErrorTol, TFPoint& arcSXY, TFPoint& arcEXY, TFPoint& arcCXY,
              TRotateOrient& arcOrnt, PFloat pAverageSqrErr = nullptr) const;

  // ---- Bezier curves --------------------------------------------------------------------------

  // Fits cubic Bezier segments to the chain (Schneider's method): a segment is accepted when the
  // largest squared distance of a point from it is below aErrorTol, otherwise the run is split at
  // the worst point. Consecutive equal points count once. A closed shape joins its end to its
  // start smoothly; aKeepShape first adds a side point in the middle of every step longer than
  // 2 * aErrorTol. The outputs are set to the new chain (null when nothing was fitted: an empty
  // chain, fewer than two distinct points, or aErrorTol 0 or not a number); true when a chain
  // was produced. The caller owns the chain.
  bool FitBezierCurves(PVecPoint aPixelHead, PVecPoint aPixelTail, double aErrorTol, PBzPoint& aBzCurveHead,
                       PBzPoint& aBzCurveTail, bool aIsClosedShape, bool aKeepShape) const;
  // Releases the given output chain, fits as FitBezierCurves and expands the segments into points
  // (the shape decoder's BezierPolyLineToPolyLines) as a new TVecPoint chain. True when that
  // chain is not empty.
  bool FitBezierCuvesA(PVecPoint aPixelHead, PVecPoint aPixelTail, double aErrorTol, PVecPoint& nPixelHead,
                       PVecPoint& nPixelTail, bool aIsClosedShape, bool aKeepShape) const;

  // ---- polylines ------------------------------------------------------------------------------

  // Keeps a point farther than the pixel tolerance (at least 1) from the last kept point; of
  // those, outputs the first, every one whose incoming direction turns by more than the degree
  // tolerance (at least 0.5) from the direction last output, and the last.
  void FitPolyLines_Degree(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol, double aDegreeTol,
                           PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                           int32_t& pointNum) const;
  // Walks from the first point: a point with d2(point, key) > tol^2 is kept, after the point
  // between them farthest from both, and becomes the key; the last point ends the output. A
  // closed loop that keeps fewer than 4 points becomes its first point and the two points
  // farthest out. Fewer than 2 points: pointNum = the count and the output is left as it was;
  // a tolerance of 0 or below copies the chain.
  void FitPolyLines_LeastSquare(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                                int32_t& pointNum) const;
  // The same walk over an array (the kernel of the chain form and of the curve simplification):
  // false, and nPts untouched, for fewer than 2 points.
  bool FitPolyLines_LeastSquare(const TDynFPoints& oPts, double aPxlTol, TDynFPoints& nPts) const;
  // FitPolyLines_LeastSquare nStep times (at least once) with tolerances tol*k/nStep, each pass
  // on the output of the one before.
  void FitPolyLines_LeastSquare_SteppingTolerance(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                                  PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail,
                                                  int32_t& aPixelNum, int32_t& pointNum, int32_t nStep) const;
  // As FitPolyLines_LeastSquare without the closed-loop rule, but a point is kept when the running
  // sum of d2(point, key) since the key exceeds tol^2.
  void FitPolyLines_IncreaseLength(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                   PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                                   int32_t& pointNum) const;
  // Opheim's rule: from the key, points nearer than aPxlTolMin are passed over; the next fixes the
  // direction; the first point at aPxlTolMax or more from the key, or at aPxlTolMin or more from
  // the direction line, is output and the search restarts from its predecessor (from the point
  // itself when that predecessor is the key, so the walk always advances). The last point ends
  // the output. Two points or fewer, or a tolerance of 0, copy the chain.
  void FitPolyLines_Opheim(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTolMin, double aPxlTolMax,
                           PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                           int32_t& pointNum) const;
  // Douglas-Peucker simplification of the chain into a new chain (released first).
  void FitPolyLines_L2P(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTolMin, PVecPoint& nPolyLineHead,
                        PVecPoint& nPolyLineTail, int32_t& aPixelNum, int32_t& pointNum) const;
  // The same in place: the chain is replaced by its simplification.
  void FitPolyLines_L2P(PVecPoint& aPixelHead, PVecPoint& aPixelTail, double aPxlTol) const;

  // ---- point lists and polygons ----------------------------------------------------------------

  // Douglas-Peucker: nPtLst is cleared (its points freed) and receives the first point, every
  // point whose squared distance from the chord of its range exceeds aDistL2pTol^2, and the last;
  // new copies with blAllocateNewPoint, else the input's own records. Two points or fewer are
  // copied as they are. False for a null list (either); otherwise true when the output is not
  // empty or the input was copied. oPtLst may be nPtLst: the result is then made of new copies.
  bool FitPoints_L2P(TList* oPtLst, TList* nPtLst, double aDistL2pTol, bool blAllocateNewPoint) const;
  // The same over arrays (the kernel of every form): nPts = the kept points.
  bool FitPoints_L2P(const TDynFPoints& oPts, TDynFPoints& nPts, double aDistL2pTol) const;

  // The polygon through FitPolyLines_LeastSquare; replaced only when the result is shorter.
  void FitPolygon_LeastSquare(TDynFPoints& aPolygon, double aPointTol, int32_t& oPtNum, int32_t& nPtNum) const;
  // The same into nPolygon (always written); true when it has fewer points than oPolygon.
  bool FitPolygon_LeastSquareA(const TDynFPoints& oPolygon, TDynFPoints& nPolygon, double aPointTol,
                               int32_t& oPtNum, int32_t& nPtNum) const;

  // FitPoints_L2P into new point records.
  bool Simplify_TFPointList(TList* oFPtLst, TList* nFPtLst, double aDistL2pTol) const;
  // Simplifies the list in place (its old points freed); false for a null or empty list.
  bool Simplify_TFPointList1(TList* ptLst, double aDistL2pTol) const;
  // Simplifies a list of heap TPoint in place (rounded back to whole numbers); always false.
  bool Simplify_TPointList(TList* ptLst, int32_t aDistL2pTol) const;

protected:
  friend class TOneInstance<TAbstractM2dVectorFitter>;
  TM2dVectorFitter() = default;
  void Init() override;
};

// The process's one vector fitter, from the module's start step to its stop step.
extern TM2dVectorFitter* M2dVectorFitter;

void StartM2dVectorFit();
void StopM2dVectorFit();
