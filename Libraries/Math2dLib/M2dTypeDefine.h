// The shared vocabulary of the plane geometry library: enumerations and their sets, point, line,
// rectangle and shape records, the dynamic arrays and pointer-list items in which geometry is
// passed around, and the callback types of long operations.
//
// Coordinates are Doubles unless a type says integer. Angles are counter-clockwise positive with
// X to the right and Y up. A TFRect does not fix which of Top and Bottom holds the smaller Y:
// each operation that writes or reads one says which form it uses.
//
// Records keep their field order. Enumerations are stored in 32 bits, as the text form of an
// editable shape writes them. The variant parts are anonymous unions, so a field of any variant
// is reached directly (Shape.cirRad, Line.sXY, Rect.LeftTop).
#pragma once

#include "Runtime/Classes.h"
#include "Runtime/EnumSet.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Enumerations and sets

enum TEditShapeType : int32_t { esNone, esPoint, esLine, esArc, esCircle, esRectangle, esPolygon, esDummyType };
enum TShapeState : int32_t { ssSel, ssHide, ssDel, ssFreezed, ssShowCtrlPt, ssMarked, ssUsed, ssNewCreated };
enum TAxisType : int32_t { axsX, axsY, axsZ };
enum TValueUnit : int32_t { uInch, uMil, uCM, uMM, uUM, uNM };
enum TM2dAlign : int32_t {
  maCentral, maLeft, maTop, maRight, maBottom, maLeftTop, maRightTop, maLeftBottom, maRightBottom
};
enum TCorner : int32_t { cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight };
enum TBezierCurveType : int32_t { btCubic, btQuadratic, btLinear };
enum TLineEndType : int32_t { leRound, leSqrExtend, leSqrFlat, leShape };
enum TShapeInterctMode : int32_t { itmNone, itmIntersected, itmInside };
enum TLineIntersectionMode : int32_t { lNoIntersection, lTouch, lIntersection, lOverlap };
enum TLinesResult : int32_t { lrCoLine, lrParallel, lrCross };
enum TRotateOrient : int32_t { oCCW, oCW };
enum TLineArcMode : int32_t { laPts, laArc };

using TShapeStates = TEnumSet<TShapeState, 8>;
using TAxisTypes = TEnumSet<TAxisType, 3>;
using TCorners = TEnumSet<TCorner, 4>;
using TShapeInterctModes = TEnumSet<TShapeInterctMode, 3>;
using TLineIntersectionModes = TEnumSet<TLineIntersectionMode, 4>;
using TRotateOrients = TEnumSet<TRotateOrient, 2>;

using PLineIntersectionMode = TLineIntersectionMode*;  // optional output: null = not wanted
using PLinesResult = TLinesResult*;                    // optional output: null = not wanted
using PFloat = double*;

// ---------------------------------------------------------------------------------------------
// Points, rectangles and lines

struct TFPoint {
  double X, Y;
};
using PFPoint = TFPoint*;

// The same four Doubles are also two points: LeftTop = (Left, Top), RightBottom = (Right, Bottom).
struct TFRect {
  union {
    __extension__ struct {
      double Left, Top, Right, Bottom;
    };
    __extension__ struct {
      TFPoint LeftTop, RightBottom;
    };
  };
};
using PFRect = TFRect*;

namespace detail {
// A rectangle from its four sides, in the order of the record.
inline TFRect MakeRect(double L, double T, double R, double B) {
  TFRect Rc;
  Rc.Left = L;
  Rc.Top = T;
  Rc.Right = R;
  Rc.Bottom = B;
  return Rc;
}
}  // namespace detail

// A segment with a width. Its end points answer to three sets of names over one storage.
struct TFLine {
  double lnW;         // line width
  double dummyFloat;  // free for the caller
  union {
    __extension__ struct {
      double x1, y1, x2, y2;
    };
    __extension__ struct {
      double sx, sy, ex, ey;
    };
    __extension__ struct {
      TFPoint sXY, eXY;
    };
  };
};
using PFLine = TFLine*;

// One piece of a line-and-arc outline: a run of up to three polyline vertices (laPts) or an arc
// swept from its start to its end about its centre (laArc). Consecutive pieces need not repeat
// the point they share.
struct TFLineArc {
  TLineArcMode laType;
  double lnW;
  union {
    __extension__ struct {
      uint8_t laPtNum;  // points in use, 1..3
      TFPoint laPoints[3];
    };
    __extension__ struct {
      TFPoint laArcSXY, laArcEXY, laArcCXY;
      TRotateOrient laArcOrient;
    };
  };
};
using PFLineArc = TFLineArc*;

// ---------------------------------------------------------------------------------------------
// Linked point records: nodes of doubly linked lists kept by the data manager's list services.

struct TVecPoint;
using PVecPoint = TVecPoint*;
struct TVecPoint {
  PVecPoint prior, next;
  TFPoint XY;
};

struct TBzPoint;
using PBzPoint = TBzPoint*;
// One cubic Bezier segment: start point, two control points, end point.
struct TBzPoint {
  PBzPoint prior, next;
  TFPoint XY1, CP1, CP2, XY2;
};

struct TNurbControlPoint;
using PNurbControlPoint = TNurbControlPoint*;
struct TNurbControlPoint {
  PNurbControlPoint prior, next;
  TFPoint nbCtrlXY;
  double nbCtrlWeight;
};

// A polygon as a linked vertex list, with its bounding box and the box's centre. A heap
// TVecPolygon owns its vertex list.
struct TVecPolygon {
  TFPoint vpCXY;
  TFRect vpMinMax;
  PVecPoint vpPolyHead, vpPolyTail;
};
using PVecPolygon = TVecPolygon*;

// ---------------------------------------------------------------------------------------------
// Editable shape

// The number of 32-bit cells that the text form writes for the variant part of a shape.
inline constexpr int32_t EditShapeCellCount = 21;

// A named shape that a user draws and edits. The variant part, chosen by esShapeTp, is also
// addressable as 21 signed 32-bit cells (dummyIntegers), which is how its text form stores it: a
// Double takes two cells, low half first; an enumeration takes one. The arc's pen radius starts
// at cell 13, right after the 32-bit orientation, so that variant is packed to 4 bytes.
// A polygon shape owns fPointLst (heap TFPoint items): clearing the shape frees them and the list.
// The list pointer lies outside the cells: a 64-bit pointer would take two of them, and cell 0 of
// any other shape holds coordinate bits, which must never be taken for a list.
struct TEditShape {
  String esName;
  TEditShapeType esShapeTp = esNone;
  TFRect esMinMax{};
  uint8_t esExtraID = 0;
  int32_t esDummyInt = 0;
  double esDummyFloat = 0;
  void* esDummyPointer = nullptr;
  union {
    int32_t dummyIntegers[EditShapeCellCount] = {};
    __extension__ struct {  // esPoint
      TFPoint ptXY;
      double ptRad;
    };
    __extension__ struct {  // esLine
      TFPoint lineSXY, lineEXY;
      double lineRad;
    };
#pragma pack(push, 4)
    __extension__ struct {  // esArc
      TFPoint arcSXY, arcEXY, arcCXY;
      TRotateOrient arcOrnt;
      double arcLineRad;
    };
#pragma pack(pop)
    __extension__ struct {  // esCircle
      TFPoint cirCXY;
      double cirRad;
    };
    __extension__ struct {  // esRectangle
      TFPoint rectCXY;
      double rectRadX, rectRadY;
    };
  };
  TList* fPointLst = nullptr;  // esPolygon: its points; null for every other type
};
using PEditShape = TEditShape*;
using TDynEditShapes = std::vector<TEditShape>;

// The text form of a shape relies on this placement of the variant fields over the cells.
namespace detail {
constexpr std::size_t EditShapeCell(std::size_t Offset) {
  return (Offset - offsetof(TEditShape, dummyIntegers)) / sizeof(int32_t);
}
}  // namespace detail
static_assert(std::is_standard_layout_v<TEditShape>);
static_assert(sizeof(TFPoint) == 16 && sizeof(TFRect) == 32);
static_assert(sizeof(TEditShapeType) == 4 && sizeof(TRotateOrient) == 4);
static_assert(offsetof(TEditShape, dummyIntegers) % 8 == 0);
static_assert(offsetof(TEditShape, ptXY) == offsetof(TEditShape, dummyIntegers));
static_assert(detail::EditShapeCell(offsetof(TEditShape, ptRad)) == 4);
static_assert(detail::EditShapeCell(offsetof(TEditShape, lineEXY)) == 4);
static_assert(detail::EditShapeCell(offsetof(TEditShape, lineRad)) == 8);
static_assert(detail::EditShapeCell(offsetof(TEditShape, arcEXY)) == 4);
static_assert(detail::EditShapeCell(offsetof(TEditShape, arcCXY)) == 8);
static_assert(detail::EditShapeCell(offsetof(TEditShape, arcOrnt)) == 12);
static_assert(detail::EditShapeCell(offsetof(TEditShape, arcLineRad)) == 13);
static_assert(offsetof(TEditShape, arcLineRad) + sizeof(double) <=
              offsetof(TEditShape, dummyIntegers) + EditShapeCellCount * sizeof(int32_t));
static_assert(detail::EditShapeCell(offsetof(TEditShape, cirRad)) == 4);
static_assert(detail::EditShapeCell(offsetof(TEditShape, rectRadX)) == 4);
static_assert(detail::EditShapeCell(offsetof(TEditShape, rectRadY)) == 6);
static_assert(offsetof(TEditShape, fPointLst) >=
              offsetof(TEditShape, dummyIntegers) + EditShapeCellCount * sizeof(int32_t));

// ---------------------------------------------------------------------------------------------
// Step and repeat

// One placement of a piece: turned about the datum, optionally mirrored, then shifted; the
// repeat counts and the D-code share their four bytes.
struct TStepRepeat {
  TFPoint srDatumnXY;
  double srCcwRotDeg;
  LongBool srMirrorX;
  TFPoint srShiftXY;
  union {
    __extension__ struct {
      uint16_t srNX, srNY;
    };
    int32_t srStpRptDCode;
  };
  double srDX, srDY;
};
using PStepRepeat = TStepRepeat*;
using TDynStepRepeats = std::vector<TStepRepeat>;
using TConstStepRepeats = std::array<TStepRepeat, 50>;

// ---------------------------------------------------------------------------------------------
// Dynamic and fixed arrays

// A Boolean element of one byte. (std::vector<bool> packs bits and hands out no references.)
struct TBoolByte {
  bool Value = false;
  constexpr TBoolByte() = default;
  constexpr TBoolByte(bool V) : Value(V) {}
  constexpr operator bool() const { return Value; }
};
static_assert(sizeof(TBoolByte) == 1);

using TDynPoints = std::vector<TPoint>;
using TDynDynPoints = std::vector<TDynPoints>;
using TDynStrings = std::vector<String>;
using TDynIntegers = std::vector<int32_t>;
using TDynFloats = std::vector<double>;
using TDynBooleans = std::vector<TBoolByte>;
using PDynBooleans = TDynBooleans*;
using TDynBytes = std::vector<uint8_t>;
using TDynColors = std::vector<int32_t>;  // 32-bit colour values
using PDynColors = TDynColors*;
// One polygon or polyline.
using TDynFPoints = std::vector<TFPoint>;
using TDynDynFPoints = std::vector<TDynFPoints>;  // a set of polygons
using PDynDynFPoints = TDynDynFPoints*;
using TDynFLines = std::vector<TFLine>;

// Caller-owned contiguous point storage for the _TConstFPoints operations is a TFPoint array with
// a start index and a count; TConstPoints is the integer counterpart of fixed size.
using TConstPoints = std::array<TPoint, 2000000>;

// One piece and its placements, with the previous values kept for comparison.
struct TEditStepRepeat {
  String esPieceName;
  TFRect esPieceMinMax{};
  TDynFPoints esPiecePoints;
  TFPoint esPieceDatumn{};
  double esPieceCcwRotDeg = 0;
  LongBool esPieceMirrorX;
  TFPoint esPieceShiftXY{};
  TShapeStates esPieceStates;
  TDynStepRepeats esStepRepeats;
  TFRect esOldPieceMinMax{};
  TStepRepeat esOldPieceStpRpt{};
};
using TDynEditStepRepeats = std::vector<TEditStepRepeat>;

// ---------------------------------------------------------------------------------------------
// Grid and quadtree

// One grid cell: its width and an owned pointer list whose items are heap blocks freed with it.
struct TGrid {
  double grdWidth;
  TList* grdObjList;
};
using TDynGrids = std::vector<TGrid>;        // a row of cells (index = column, X)
using TDynDynGrids = std::vector<TDynGrids>;  // rows (index = row, Y)

struct TQuadTreeNode;
using TQuadTreeNodes = std::array<TQuadTreeNode, 4>;
using PQuadTreeNodes = TQuadTreeNodes*;
// A node of a quadtree: its area, the caller's objects filed here, and null or an owned block of
// exactly four children. The dummy fields are the caller's.
struct TQuadTreeNode {
  TFRect nodeMinMax;
  TList* nodeObjects;
  PQuadTreeNodes nodeChilds;
  int32_t nodeIntDummy;
  double nodeFloatDummy, nodeFloatDummy1;
  void* nodeDummyPointer;
};

// ---------------------------------------------------------------------------------------------
// Items of pointer lists
//
// Many operations take a TList of untyped pointers; the suffix of the operation's name says what
// the items are, and the list owns them unless an allocate/dispose parameter says otherwise:
//   _TFPointList, _PFPointList     heap TFPoint
//   _TPointList                    heap TPoint
//   _TRectList                     heap TRect
//   _PFRectList                    heap TFRect
//   _TFLinesList                   heap TFLine
//   _TFLineArcList                 heap TFLineArc
//   _TFLineArcListList, _TFPointListList   owned inner lists of the kind named
//   _TEditShapeList                heap TEditShape
//   _TVecPolygonsList              heap TVecPolygon (each owns its vertex list)
//   _TXYSortList, _TXyTrekList, _TMinMaxSortList, _TArcList, _TObjGroupList   the records below
//   _TIntList / _TIntIntList       32-bit integers kept in the pointer slots (as intptr_t) /
//                                  owned inner integer lists

// _TXYSortList: a point followed by caller data, all zero when created. The object pointer
// comes right after the point and the row number (the data manager's row sort) later; the
// fields between them give callers room for their own values.
struct TXYSort {
  TFPoint XY;
  void* xyDummyPointer;
  int32_t xyDummyInt;
  double xyDummyFloat;
  TFPoint xyDummyXY;
  int32_t xyGroupID;
  int32_t xyDummyInt1;
  double xyDummyFloat1;
};
using PXYSort = TXYSort*;

// _TXyTrekList: one leg of a path from a start to an end point, copied whole.
struct TXyTrek {
  TFPoint trkSXY, trkEXY;
  int32_t trkID;
  int32_t trkDummyInt;
  double trkDummyFloat;
};
using PXyTrek = TXyTrek*;

// _TMinMaxSortList: a box, a value, a group number and an area.
struct TMinMaxSort {
  TFRect mmMinMax;
  int32_t mmValue;
  int32_t mmGroupID;
  double mmArea;
};
using PMinMaxSort = TMinMaxSort*;

// _TArcList: centre, start and end, then the sweep orientation.
struct TArc {
  TFPoint arcCXY, arcSXY, arcEXY;
  TRotateOrient arcOrient;
};
using PArc = TArc*;

// _TObjGroupList: a group whose last field is the owned list of its objects.
struct TObjGroup {
  int32_t grpID;
  TFRect grpMinMax;
  TList* grpObjList;
};
using PObjGroup = TObjGroup*;

// ---------------------------------------------------------------------------------------------
// Callbacks (set by the caller; an empty one is not called)

// Progress of a long operation: a caption, the percentage 0..100 and, when the pointers are set,
// the elapsed and remaining milliseconds.
using TRunningProgressProc =
    std::function<void(const String& aCaption, uint8_t aPersent, uint32_t* pEllapsedMSec, uint32_t* pRemainMSec)>;
// One line of log text.
using TOnOutputLogInfoProc = std::function<void(const String& sLog)>;
// A text handed back to the caller, with the object that sends it.
using TSetStringProc = std::function<void(void* Sender, const String& aStr)>;
