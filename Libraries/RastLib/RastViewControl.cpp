/*
 * Converts points, sizes and rectangles between image, real and canvas coordinates for a raster
 * view, and keeps a TRastView record consistent when its real rectangle, canvas or scale changes.
 * Canvas and real are linked by a scale about two centres, the zone centre ZCX/ZCY and the canvas
 * centre ZCnvCX/ZCnvCY, followed by a turn and a mirror about the canvas centre. Image and real
 * are linked by per-axis scale, a turn and mirror about ImgRotMrCX/ImgRotMrCY, and a shift. The
 * rounded public forms are built on unrounded helpers, and the "Quick" forms take precomputed
 * cosines, sines and doubled centres so that the four corners of a rectangle can share them. A
 * view history is kept as a TList of heap-allocated TRastView copies that Del_TRastView and
 * Clear_TRastViewList delete, and it is saved and loaded as one comma-separated line per view in
 * the column order of ViewFields.
 */
#include "RastLib/RastViewControl.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Runtime/Classes.h"
#include "Runtime/DateTime.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"
#include "Toolkit/Dialogs.h"
#include "UtilityLib/MsgVocabulary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

// The shared controller. It is null until StartRastViewControl creates it, and StopRastViewControl
// frees it and sets it back to null.
TRastViewControler* RastViewControler = nullptr;

// The abstract base gives these two entries no behaviour of their own beyond calling
// AbstractError.
void TAbstractRastViewControler::RastViewControlerProc(int32_t) { AbstractError(); }
bool TAbstractRastViewControler::RastViewControlerFunc(int32_t) { AbstractError(); }

void TRastViewControler::Init() {
  TAbstractRastViewControler::Init();
  SetUnitFileName(u"RastViewControl");
}

namespace {

using Ext = long double;

// Zoom factors: out is 0.8, not the inverse of in.
constexpr float ZoomInFactor = 1.2f;
// The two factors do not cancel: zooming in and then out multiplies the scale by 1.2 * 0.8 = 0.96.
constexpr float ZoomOutFactor = 0.8f;
// Zooming stops at zones narrower than this.
constexpr int32_t MinZoomZone = 5;
// The farthest a zoomed-out zone may reach, so that its corners, and its width and height, stay
// 32-bit numbers.
constexpr Ext MaxZoneCoord = 1073741823.0L;  // 2^30 - 1
// A history entry matches a view whose centre lies closer, whose width differs by less and whose
// degree differs by less than these.
constexpr int32_t SameViewDistance = 50;
constexpr int32_t SameViewWidth = 50;
// The tolerance is in the units of ViewDegree. The comparison is strict, so two views exactly 2
// degrees apart do not match.
constexpr double SameViewDegree = 2;
// Progress of a history read is reported every so many lines.
constexpr size_t ProgressLines = 5000;

// Turns a long double into an int32 through detail::RoundSaturated. The conversions below keep
// full precision and round only at their last step.
int32_t Rnd(Ext V) { return detail::RoundSaturated(V); }

// Clamps into the int32 range instead of wrapping. For example, INT32_MAX + 1, computed in 64
// bits, comes back as INT32_MAX.
int32_t Sat(int64_t V) {
  return int32_t(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The sum arrives in 64 bits, so two int32 extremes cannot overflow before halving. For example,
// canvas 0..799 gives a sum of 799 and a centre of 399, and a sum of -3 gives -1.
int32_t Half(int64_t Sum) { return Sat(Sum / 2); }  // div 2: towards zero

// Both tests use the M2dQueryer tolerance comparison rather than exact equality, so a value very
// close to 0 or 1 counts as that value.
bool IsZero(double V) { return M2dQueryer->IsEqual_Float(V, 0); }
bool IsOne(double V) { return M2dQueryer->IsEqual_Float(V, 1); }

// The scale a view converts with: its own when it is a positive finite number, else 1.
Ext ScaleOf(const TRastView& V) {
  const float S = V.ScaleCanvasDivReal;
  // NaN, infinity, zero and negative scales all fall back to 1, so the divisions by this result
  // below never divide by zero.
  return std::isfinite(S) && S > 0 ? Ext(S) : 1.0L;
}

// The same test as ScaleOf but without the fallback. RefreshView4 and RefreshView5 use it to
// ignore a requested scale that ScaleOf would replace.
bool UsableScale(float S) { return std::isfinite(S) && S > 0; }

// A product of scales as a float: beyond the float range it stays at the largest float.
float ToFloat(Ext V) {
  constexpr Ext Max = std::numeric_limits<float>::max();
  // NaN passes through unchanged instead of going into std::clamp. A product such as 1e40 becomes
  // the largest float instead of infinity, so ScaleOf keeps using it.
  return std::isnan(V) ? float(V) : float(std::clamp(V, -Max, Max));
}

// A transform scale as the conversions use it: 0 counts as 1.
Ext ImgScale(float S) { return IsZero(S) ? 1.0L : Ext(S); }

// Rotates (X, Y) about (cX, cY) by Degree through M2dManager. Each inverse conversion passes the
// negated degree to undo the forward turn.
TFPoint Turn(double cX, double cY, double X, double Y, double Degree) {
  return M2dManager->RotateXY_Degree(cX, cY, X, Y, Degree);
}

// ---- the unrounded conversions every rounded form is built on --------------------------------

TFPoint CanvasToReal(const TRastView& V, double X, double Y) {
  // Undoes RealToCanvas in reverse order: mirror about the canvas centre, turn back by
  // -ViewDegree, then unscale. For example, with ZCnvCX 399, ZCX 500, scale 2 and no turn, canvas
  // X 401 gives (401 - 399) / 2 + 500 = 501.
  if (V.ViewMirrorX) X = 2.0 * V.ZCnvCX - X;
  // At zero degree the turn is skipped, so an unturned view needs no trigonometry and its values
  // pass through unchanged.
  if (!IsZero(V.ViewDegree)) {
    const TFPoint P = Turn(V.ZCnvCX, V.ZCnvCY, X, Y, -double(V.ViewDegree));
    X = P.X, Y = P.Y;
  }
  const Ext S = ScaleOf(V);
  return {double((X - V.ZCnvCX) / S + V.ZCX), double((Y - V.ZCnvCY) / S + V.ZCY)};
}

// The caller supplies 2 * ZCnvCX and the cosine and sine of -ViewDegree. The rotation always runs,
// and at zero degree (cos 1, sin 0) it leaves the point as it is.
TFPoint CanvasToRealQuick(const TRastView& V, double X, double Y, double _2ViewCX, double Cos, double Sin) {
  if (V.ViewMirrorX) X = _2ViewCX - X;
  const TFPoint P = M2dManager->RotateXY(V.ZCnvCX, V.ZCnvCY, X, Y, Cos, Sin);
  const Ext S = ScaleOf(V);
  return {double((P.X - V.ZCnvCX) / S + V.ZCX), double((P.Y - V.ZCnvCY) / S + V.ZCY)};
}

// Forward order: scale about the zone centre onto the canvas centre, turn about the canvas centre,
// then mirror about it. The mirror comes last here and first in CanvasToReal.
TFPoint RealToCanvas(const TRastView& V, double X, double Y) {
  const Ext S = ScaleOf(V);
  double x = double((X - Ext(V.ZCX)) * S + V.ZCnvCX), y = double((Y - Ext(V.ZCY)) * S + V.ZCnvCY);
  if (!IsZero(V.ViewDegree)) {
    const TFPoint P = Turn(V.ZCnvCX, V.ZCnvCY, x, y, V.ViewDegree);
    x = P.X, y = P.Y;
  }
  if (V.ViewMirrorX) x = 2.0 * V.ZCnvCX - x;
  return {x, y};
}

// Same order as RealToCanvas, with the caller's forward cosine and sine, and 2 * ZCnvCX for the
// mirror.
TFPoint RealToCanvasQuick(const TRastView& V, double X, double Y, double _2ViewCX, double Cos, double Sin) {
  const Ext S = ScaleOf(V);
  const double x = double((X - Ext(V.ZCX)) * S + V.ZCnvCX), y = double((Y - Ext(V.ZCY)) * S + V.ZCnvCY);
  TFPoint P = M2dManager->RotateXY(V.ZCnvCX, V.ZCnvCY, x, y, Cos, Sin);
  if (V.ViewMirrorX) P.X = _2ViewCX - P.X;
  return P;
}

// A null transform makes image and real coordinates the same. Otherwise: scale each axis (0 counts
// as 1), turn about the transform centre, mirror about its X, then shift.
TFPoint ImageToReal(const TImageTransform* T, double X, double Y) {
  if (!T) return {X, Y};
  double x = double(X * ImgScale(T->ImgScaleX)), y = double(Y * ImgScale(T->ImgScaleY));
  if (!IsZero(T->ImgZRotateDegree)) {
    const TFPoint P = Turn(T->ImgRotMrCX, T->ImgRotMrCY, x, y, T->ImgZRotateDegree);
    x = P.X, y = P.Y;
  }
  if (T->ImgMirrorX) x = 2.0 * T->ImgRotMrCX - x;
  return {x + T->ImgShiftX, y + T->ImgShiftY};
}

// Same order as ImageToReal, but the turn always runs with the caller's cosine and sine, and the
// mirror uses the caller's 2 * ImgRotMrCX.
TFPoint ImageToRealQuick(const TImageTransform* T, double X, double Y, double _2ImgRotMrCX, double Cos, double Sin) {
  if (!T) return {X, Y};
  const double x = double(X * ImgScale(T->ImgScaleX)), y = double(Y * ImgScale(T->ImgScaleY));
  TFPoint P = M2dManager->RotateXY(T->ImgRotMrCX, T->ImgRotMrCY, x, y, Cos, Sin);
  if (T->ImgMirrorX) P.X = _2ImgRotMrCX - P.X;
  return {P.X + T->ImgShiftX, P.Y + T->ImgShiftY};
}

// Undoes ImageToReal in reverse order: unshift, unmirror, turn back, unscale. For example, with
// shift 10 and X scale 2, real X 30 gives (30 - 10) / 2 = 10.
TFPoint RealToImage(const TImageTransform* T, double X, double Y) {
  if (!T) return {X, Y};
  double x = X - T->ImgShiftX, y = Y - T->ImgShiftY;
  if (T->ImgMirrorX) x = 2.0 * T->ImgRotMrCX - x;
  if (!IsZero(T->ImgZRotateDegree)) {
    const TFPoint P = Turn(T->ImgRotMrCX, T->ImgRotMrCY, x, y, -double(T->ImgZRotateDegree));
    x = P.X, y = P.Y;
  }
  return {double(x / ImgScale(T->ImgScaleX)), double(y / ImgScale(T->ImgScaleY))};
}

// The reverse chain with precomputed values: the caller passes the cosine and sine of
// -ImgZRotateDegree.
TFPoint RealToImageQuick(const TImageTransform* T, double X, double Y, double _2ImgRotMrCX, double Cos, double Sin) {
  if (!T) return {X, Y};
  double x = X - T->ImgShiftX;
  const double y = Y - T->ImgShiftY;
  if (T->ImgMirrorX) x = _2ImgRotMrCX - x;
  const TFPoint P = M2dManager->RotateXY(T->ImgRotMrCX, T->ImgRotMrCY, x, y, Cos, Sin);
  return {double(P.X / ImgScale(T->ImgScaleX)), double(P.Y / ImgScale(T->ImgScaleY))};
}

// Rounds each axis on its own with Rnd.
TPoint Rounded(const TFPoint& P) { return {Rnd(P.X), Rnd(P.Y)}; }

// The bounding box of four points, larger Y in Top.
template <class Fn>
TRect BoundingBox(double MinX, double MinY, double MaxX, double MaxY, Fn&& Convert) {
  // Converts all four corners because a turn can make any of them the extreme one. For a square
  // turned 45 degrees, the box grows to about 1.41 times the side.
  const TPoint C[4] = {Convert(MinX, MinY), Convert(MaxX, MinY), Convert(MaxX, MaxY), Convert(MinX, MaxY)};
  TRect R{C[0].X, C[0].Y, C[0].X, C[0].Y};
  for (const TPoint& P : C) {
    R.Left = std::min(R.Left, P.X), R.Right = std::max(R.Right, P.X);
    R.Bottom = std::min(R.Bottom, P.Y), R.Top = std::max(R.Top, P.Y);
  }
  return R;
}

// The rectangle's four values as two corners, whatever their order.
template <class Fn>
TRect BoundingBox(const TRect& R, Fn&& Convert) {
  // The rectangle's fields are read as minima and maxima, but all four corners are converted and
  // then reordered, so a rectangle whose Top is below its Bottom gives the same box.
  return BoundingBox(R.Left, R.Bottom, R.Right, R.Top, Convert);
}

// A TFRect is rounded by M2dManager->ToTRect, and a TRectF field by field with Rnd.
TRect RoundedRect(const TFRect& R) { return M2dManager->ToTRect(R); }
TRect RoundedRect(const TRectF& R) { return {Rnd(R.Left), Rnd(R.Top), Rnd(R.Right), Rnd(R.Bottom)}; }

// The vocabulary's word, or the word itself while the vocabulary is not filled.
String Word(const std::vector<String>& Table, size_t Index, const char16_t* Fallback) {
  // An index beyond the table, including any index into an empty table, returns the built-in word.
  return Index < Table.size() ? Table[Index] : String(Fallback);
}
// Each helper reads one fixed entry of the MsgVerbs, MsgNouns or MsgAdjectives table.
String VerbOpen() { return Word(MsgVerbs, 0, u"Open"); }
String VerbSave() { return Word(MsgVerbs, 1, u"Save"); }
String VerbView() { return Word(MsgVerbs, 46, u"View"); }
String NounFile() { return Word(MsgNouns, 0, u"File"); }
String NounData() { return Word(MsgNouns, 3, u"Data"); }
String AdjSuccess() { return Word(MsgAdjectives, 4, u"Success"); }

}  // namespace

// ---- initial records --------------------------------------------------------------------------

void TRastViewControler::InitialView(TRastView& aView) const {
  // Fits real 0..800 x 0..600 onto canvas 0..800 x 0..600. Both are 801 x 601, the ratios are
  // equal, so the width decides and the scale comes out as 801 / 801 = 1.
  aView = TRastView{};
  aView.ViewDegree = 0;
  aView.ViewMirrorX = false;
  RefreshView1(aView, 0, 0, 800, 600, 0, 0, 800, 600);
}

void TRastViewControler::InitialTransform(TImageTransform& aImgTransform) const {
  // Starts from a default record with both scales set to 1, which makes the transform the
  // identity.
  aImgTransform = TImageTransform{};
  aImgTransform.ImgScaleX = aImgTransform.ImgScaleY = 1.0f;
}

// True when any field moves a point away from the identity. The turn-and-mirror centre is not
// checked, because it has no effect without a turn or a mirror.
bool TRastViewControler::HasTransformData(const TImageTransform& aImgTransform) const {
  return !IsZero(aImgTransform.ImgZRotateDegree) || bool(aImgTransform.ImgMirrorX) ||
         !IsOne(aImgTransform.ImgScaleX) || !IsOne(aImgTransform.ImgScaleY) || aImgTransform.ImgShiftX != 0 ||
         aImgTransform.ImgShiftY != 0;
}

void TRastViewControler::SetTransform1(TImageTransform& aImgTransform, float aScaleX, float aScaleY,
                                       float aRotDegree, bool aMirrorX, int32_t aShiftX, int32_t aShiftY,
                                       int32_t aRotMrCX, int32_t aRotMrCY) const {
  // A zero scale, within tolerance, is stored as 1, the same rule ImgScale applies during the
  // conversions.
  aImgTransform.ImgScaleX = IsZero(aScaleX) ? 1.0f : aScaleX;
  aImgTransform.ImgScaleY = IsZero(aScaleY) ? 1.0f : aScaleY;
  aImgTransform.ImgZRotateDegree = aRotDegree;
  aImgTransform.ImgMirrorX = aMirrorX;
  aImgTransform.ImgShiftX = aShiftX;
  aImgTransform.ImgShiftY = aShiftY;
  aImgTransform.ImgRotMrCX = aRotMrCX;
  aImgTransform.ImgRotMrCY = aRotMrCY;
}

void TRastViewControler::SetTransform2(TImageTransform& aImgTransform, int32_t aRotMrDatumnX,
                                       int32_t aRotMrDatumnY) const {
  // Replaces only the turn-and-mirror centre and leaves scale, angle, mirror and shift as they
  // are.
  aImgTransform.ImgRotMrCX = aRotMrDatumnX;
  aImgTransform.ImgRotMrCY = aRotMrDatumnY;
}

// ---- fitting and refreshing -------------------------------------------------------------------

namespace {

// Stores the canvas rectangle (ordered) with its size and centre.
void StoreCanvas(TRastView& V, int32_t MinX, int32_t MinY, int32_t MaxX, int32_t MaxY) {
  // The rectangle is stored ordered. The centre comes from Half, and the size counts both edges
  // and is at least 1. For example, 0..799 gives centre 399 and width 800.
  if (MinX > MaxX) std::swap(MinX, MaxX);
  if (MinY > MaxY) std::swap(MinY, MaxY);
  V.ZCnvMinX = MinX, V.ZCnvMinY = MinY, V.ZCnvMaxX = MaxX, V.ZCnvMaxY = MaxY;
  V.ZCnvCX = Half(int64_t(MinX) + MaxX);
  V.ZCnvCY = Half(int64_t(MinY) + MaxY);
  V.ZCnvW = Sat(std::max<int64_t>(int64_t(MaxX) - MinX + 1, 1));
  V.ZCnvH = Sat(std::max<int64_t>(int64_t(MaxY) - MinY + 1, 1));
}

// The scale that fits a real rectangle w x h whole into the canvas; 1 where that comes out as 0.
float FitScale(const TRastView& V, Ext w, Ext h, bool WidthWinsTies) {
  // The height binds when the canvas is relatively wider than the real rectangle; on equal ratios
  // the width is used. For example, canvas 800 x 600 and real 400 x 100 give ratios 1.33 and 4, so
  // S = 800 / 400 = 2.
  const Ext CnvRatio = Ext(V.ZCnvW) / V.ZCnvH, ViewRatio = w / h;
  const bool ByHeight = WidthWinsTies ? ViewRatio < CnvRatio : CnvRatio > ViewRatio;
  float S = float(ByHeight ? V.ZCnvH / h : V.ZCnvW / w);
  // A real rectangle too large for float resolution can make S round to 0. The fallback of 1 keeps
  // the scale usable.
  if (IsZero(S)) S = 1;
  return S;
}

// The real rectangle the canvas shows around (cx, cy) at the view's scale.
void StoreZone(TRastView& V, Ext cx, Ext cy) {
  // Each zone edge lies as far from (cx, cy) as the matching canvas edge lies from the canvas
  // centre, divided by the scale. For example, canvas 0..799 (centre 399), scale 1 and cx 500 give
  // ZMinX 101, ZMaxX 900 and ZW 800.
  const Ext S = ScaleOf(V);
  V.ZMinX = Rnd(cx - (V.ZCnvCX - Ext(V.ZCnvMinX)) / S);
  V.ZMaxX = Rnd(cx + (V.ZCnvMaxX - Ext(V.ZCnvCX)) / S);
  V.ZMinY = Rnd(cy - (V.ZCnvCY - Ext(V.ZCnvMinY)) / S);
  V.ZMaxY = Rnd(cy + (V.ZCnvMaxY - Ext(V.ZCnvCY)) / S);
  V.ZW = Sat(std::llabs(int64_t(V.ZMaxX) - V.ZMinX) + 1);
  V.ZH = Sat(std::llabs(int64_t(V.ZMaxY) - V.ZMinY) + 1);
}

}  // namespace

void TRastViewControler::RefreshView1(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX,
                                      int32_t aVMaxY, int32_t aCnvMinX, int32_t aCnvMinY, int32_t aCnvMaxX,
                                      int32_t aCnvMaxY) const {
  // Rebuilds every derived field from scratch: ordered real rectangle, canvas, centre, fitting
  // scale and zone. The sizes are computed in long double so that int32 extremes cannot overflow.
  // The zone keeps the whole real rectangle in view and can be wider than it along one axis.
  if (aVMinX > aVMaxX) std::swap(aVMinX, aVMaxX);
  if (aVMinY > aVMaxY) std::swap(aVMinY, aVMaxY);
  const Ext vw = std::max<Ext>(Ext(aVMaxX) - aVMinX + 1, 1), vh = std::max<Ext>(Ext(aVMaxY) - aVMinY + 1, 1);
  aView.VMinX = aVMinX, aView.VMinY = aVMinY, aView.VMaxX = aVMaxX, aView.VMaxY = aVMaxY;
  StoreCanvas(aView, aCnvMinX, aCnvMinY, aCnvMaxX, aCnvMaxY);
  aView.ZCX = Half(int64_t(aVMinX) + aVMaxX);
  aView.ZCY = Half(int64_t(aVMinY) + aVMaxY);
  aView.ScaleCanvasDivReal = FitScale(aView, vw, vh, false);
  StoreZone(aView, aView.ZCX, aView.ZCY);
}

void TRastViewControler::RefreshView1(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX,
                                      int32_t aVMaxY, float aCnvMinX, float aCnvMinY, float aCnvMaxX,
                                      float aCnvMaxY) const {
  // The float canvas edges are rounded first, then handled exactly like integer edges.
  RefreshView1(aView, aVMinX, aVMinY, aVMaxX, aVMaxY, Rnd(aCnvMinX), Rnd(aCnvMinY), Rnd(aCnvMaxX), Rnd(aCnvMaxY));
}

void TRastViewControler::RefreshView1_FloatIn(TRastView& aView, double aVMinX, double aVMinY, double aVMaxX,
                                              double aVMaxY, int32_t aCnvMinX, int32_t aCnvMinY,
                                              int32_t aCnvMaxX, int32_t aCnvMaxY) const {
  // Keeps the fractional centre for the zone and rebuilds the stored real rectangle symmetrically
  // around it. For example, 0.5..9.5 gives width 10 and centre 5, so VMinX is 0, VMaxX is 10 and
  // ZCX is 5.
  if (aVMinX > aVMaxX) std::swap(aVMinX, aVMaxX);
  if (aVMinY > aVMaxY) std::swap(aVMinY, aVMaxY);
  Ext w = std::fabs(Ext(aVMaxX) - aVMinX) + 1, h = std::fabs(Ext(aVMaxY) - aVMinY) + 1;
  if (!(w >= 1)) w = 1;  // also NaN
  if (!(h >= 1)) h = 1;
  const Ext cx = (Ext(aVMinX) + aVMaxX) / 2, cy = (Ext(aVMinY) + aVMaxY) / 2;
  aView.VMinX = Rnd(cx - w / 2), aView.VMaxX = Rnd(cx + w / 2);
  aView.VMinY = Rnd(cy - h / 2), aView.VMaxY = Rnd(cy + h / 2);
  aView.ZCX = Rnd(cx), aView.ZCY = Rnd(cy);
  StoreCanvas(aView, aCnvMinX, aCnvMinY, aCnvMaxX, aCnvMaxY);
  aView.ScaleCanvasDivReal = FitScale(aView, w, h, true);
  // A non-finite centre, for example from NaN input, places the zone around 0 instead.
  StoreZone(aView, std::isfinite(cx) ? cx : 0, std::isfinite(cy) ? cy : 0);
}

void TRastViewControler::RefreshView2(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX,
                                      int32_t aVMaxY) const {
  // A new real rectangle on the canvas already stored, with the scale refitted.
  RefreshView1(aView, aVMinX, aVMinY, aVMaxX, aVMaxY, aView.ZCnvMinX, aView.ZCnvMinY, aView.ZCnvMaxX,
               aView.ZCnvMaxY);
}

void TRastViewControler::RefreshView2A(TRastView& aView, double aVMinX, double aVMinY, double aVMaxX,
                                       double aVMaxY) const {
  // Rounds the double edges before refitting.
  RefreshView2(aView, Rnd(aVMinX), Rnd(aVMinY), Rnd(aVMaxX), Rnd(aVMaxY));
}

void TRastViewControler::RefreshView3(TRastView& aView, int32_t aCnvMinX, int32_t aCnvMinY, int32_t aCnvMaxX,
                                      int32_t aCnvMaxY) const {
  // A new canvas for the real rectangle already stored. The scale is refitted to the new canvas
  // size.
  RefreshView1(aView, aView.VMinX, aView.VMinY, aView.VMaxX, aView.VMaxY, aCnvMinX, aCnvMinY, aCnvMaxX, aCnvMaxY);
}

void TRastViewControler::RefreshView4(TRastView& aView, float aCnvDivRealScale) const {
  // Sets the given scale while keeping the centre: a and b are half the canvas size in real units.
  // For example, an 800-wide canvas at scale 2 gives a = 200, so the real rectangle becomes ZCX -
  // 200..ZCX + 200. An unusable scale changes nothing.
  if (!UsableScale(aCnvDivRealScale)) return;
  const int64_t a = Rnd((Ext(aView.ZCnvMaxX) - aView.ZCnvMinX + 1) / aCnvDivRealScale / 2);
  const int64_t b = Rnd((Ext(aView.ZCnvMaxY) - aView.ZCnvMinY + 1) / aCnvDivRealScale / 2);
  RefreshView2(aView, Sat(aView.ZCX - a), Sat(aView.ZCY - b), Sat(aView.ZCX + a), Sat(aView.ZCY + b));
  // The refit derives its own scale from the rounded rectangle, so the requested scale is written
  // over it afterwards.
  aView.ScaleCanvasDivReal = aCnvDivRealScale;
}

void TRastViewControler::RefreshView5(TRastView& aView, float aCnvDivRealScale, int32_t aCnvW, int32_t aCnvH,
                                      const TPoint* PViewCXY) const {
  if (!UsableScale(aCnvDivRealScale)) return;
  // The canvas becomes 0..aCnvW - 1 x 0..aCnvH - 1, and a and b are the real extents it covers.
  // For example, width 800 at scale 2 gives a = 400, so a centre of 1000 spans 800..1200.
  const Ext a = Ext(aCnvW) / aCnvDivRealScale, b = Ext(aCnvH) / aCnvDivRealScale;
  if (PViewCXY) {
    const Ext cx = PViewCXY->X, cy = PViewCXY->Y;
    RefreshView1(aView, Rnd(cx - a / 2), Rnd(cy - b / 2), Rnd(cx + a / 2), Rnd(cy + b / 2), 0, 0,
                 Sat(int64_t(aCnvW) - 1), Sat(int64_t(aCnvH) - 1));
  } else {
    // Without a centre, the real rectangle starts at the origin 0, 0.
    RefreshView1(aView, 0, 0, Rnd(a), Rnd(b), 0, 0, Sat(int64_t(aCnvW) - 1), Sat(int64_t(aCnvH) - 1));
  }
  aView.ScaleCanvasDivReal = aCnvDivRealScale;
}

void TRastViewControler::RefreshView6(TRastView& aView, const TRastView& aRefView) const {
  // Copies the other view's centre and scale, keeps this view's canvas size, and rebuilds the
  // canvas from 0, 0.
  const TPoint Centre = aRefView.ZCXY;
  RefreshView5(aView, aRefView.ScaleCanvasDivReal, aView.ZCnvW, aView.ZCnvH, &Centre);
}

// ---- moving and zooming -----------------------------------------------------------------------

void TRastViewControler::ViewAt(TRastView& aView, const TPoint& rlXY) const {
  // Moves the centre and keeps ZW and ZH. The scale and canvas are untouched, and the stored real
  // rectangle is set to the new zone. For example, ZW 801 and ZCX 1000 give 600..1400, since 801 /
  // 2 = 400.
  aView.ZCX = rlXY.X, aView.ZCY = rlXY.Y;
  aView.ZMinX = Sat(int64_t(aView.ZCX) - aView.ZW / 2);
  aView.ZMaxX = Sat(int64_t(aView.ZCX) + aView.ZW / 2);
  aView.ZMinY = Sat(int64_t(aView.ZCY) - aView.ZH / 2);
  aView.ZMaxY = Sat(int64_t(aView.ZCY) + aView.ZH / 2);
  aView.VMinMax = aView.ZMinMax;
}

void TRastViewControler::ViewLeft(TRastView& aView, double aStepRatio) const {
  // The step is a fraction of the zone width, so 0.5 moves half a zone. Left and up subtract from
  // the centre, right and down add to it, and each result is clamped to int32.
  ViewAt(aView, {Sat(int64_t(aView.ZCX) - Rnd(Ext(aView.ZW) * aStepRatio)), aView.ZCY});
}

void TRastViewControler::ViewRight(TRastView& aView, double aStepRatio) const {
  ViewAt(aView, {Sat(int64_t(aView.ZCX) + Rnd(Ext(aView.ZW) * aStepRatio)), aView.ZCY});
}

void TRastViewControler::ViewUp(TRastView& aView, double aStepRatio) const {
  ViewAt(aView, {aView.ZCX, Sat(int64_t(aView.ZCY) - Rnd(Ext(aView.ZH) * aStepRatio))});
}

void TRastViewControler::ViewDown(TRastView& aView, double aStepRatio) const {
  ViewAt(aView, {aView.ZCX, Sat(int64_t(aView.ZCY) + Rnd(Ext(aView.ZH) * aStepRatio))});
}

void TRastViewControler::ViewLimit(TRastView& aView, int32_t aMinX, int32_t aMinY, int32_t aMaxX,
                                   int32_t aMaxY) const {
  // The bounds are ordered first because std::clamp requires its lower bound not to exceed the
  // upper one.
  if (aMinX > aMaxX) std::swap(aMinX, aMaxX);
  if (aMinY > aMaxY) std::swap(aMinY, aMaxY);
  ViewAt(aView, {std::clamp(aView.ZCX, aMinX, aMaxX), std::clamp(aView.ZCY, aMinY, aMaxY)});
}

namespace {

// Zooms by Factor: the zone the canvas would show at the new scale, refitted. False (nothing
// changed) for a narrow zone, a record without a canvas, or a zone that would leave the 32-bit
// range.
bool Zoom(const TRastViewControler& C, TRastView& V, float Factor) {
  // Changes are made on the copy Z, so V stays exactly as it was whenever the function returns
  // false.
  if (V.ZW < MinZoomZone || V.ZH < MinZoomZone || V.ZCnvW < 1 || V.ZCnvH < 1) return false;
  TRastView Z = V;
  // The product is clamped to the float range, so a very large zoom cannot store infinity.
  Z.ScaleCanvasDivReal = ToFloat(ScaleOf(V) * Factor);
  const Ext S = ScaleOf(Z);
  // These are the real coordinates of the canvas edges at the new scale. The negated <= test below
  // also rejects NaN, which fails every comparison.
  const Ext X1 = (0 - Ext(Z.ZCnvCX)) / S + Z.ZCX, X2 = (Ext(Z.ZCnvW) - 1 - Z.ZCnvCX) / S + Z.ZCX;
  const Ext Y1 = (0 - Ext(Z.ZCnvCY)) / S + Z.ZCY, Y2 = (Ext(Z.ZCnvH) - 1 - Z.ZCnvCY) / S + Z.ZCY;
  for (Ext E : {X1, X2, Y1, Y2})
    if (!(std::fabs(E) <= MaxZoneCoord)) return false;
  // The real rectangle under the whole canvas at the new scale is refitted, so the stored scale
  // stays close to the requested one. For example, ZW 800 at scale 1 zooms in to about 800 / 1.2,
  // roughly 667 wide.
  C.RefreshView2(Z, C.CanvasToRealX(Z, 0), C.CanvasToRealY(Z, 0), C.CanvasToRealX(Z, Z.ZCnvW - 1),
                 C.CanvasToRealY(Z, Z.ZCnvH - 1));
  V = Z;
  return true;
}

}  // namespace

// The result is discarded. A zoom that is refused leaves the view as it was.
void TRastViewControler::ViewZoomIn(TRastView& aView) const { Zoom(*this, aView, ZoomInFactor); }

void TRastViewControler::ViewZoomOut(TRastView& aView) const { Zoom(*this, aView, ZoomOutFactor); }

// ---- points: canvas and real ------------------------------------------------------------------

TPoint TRastViewControler::CanvasToRealXY(const TRastView& aView, int32_t cnvX, int32_t cnvY) const {
  // Converted without rounding and rounded only at the end, so a turned or mirrored view loses no
  // precision in between.
  return Rounded(CanvasToReal(aView, cnvX, cnvY));
}

TPoint TRastViewControler::CanvasToRealXY(const TRastView& aView, const TPoint& cnvXY) const {
  return CanvasToRealXY(aView, cnvXY.X, cnvXY.Y);
}

// The float canvas point is rounded to whole pixels before the conversion.
TPoint TRastViewControler::CanvasToRealXY(const TRastView& aView, float cnvX, float cnvY) const {
  return CanvasToRealXY(aView, Rnd(cnvX), Rnd(cnvY));
}

TFPoint TRastViewControler::CanvasToRealXY_TFPoint(const TRastView& aView, double cnvX, double cnvY) const {
  return CanvasToReal(aView, cnvX, cnvY);
}

// The caller passes 2 * ZCnvCX and the cosine and sine of -ViewDegree, the same values
// CanvasToImageMinMax computes once for four corners.
TPoint TRastViewControler::CanvasToRealXY_Quick(const TRastView& aView, int32_t cnvX, int32_t cnvY,
                                                double _2ViewCX, double ViewReverseCosTheta,
                                                double ViewReverseSinTheta) const {
  return Rounded(CanvasToRealQuick(aView, cnvX, cnvY, _2ViewCX, ViewReverseCosTheta, ViewReverseSinTheta));
}

// One axis at a time, with scale and centres only; the view's turn and mirror are not applied.
// Zoom uses it to find the real edges under the canvas.
int32_t TRastViewControler::CanvasToRealX(const TRastView& aView, int32_t cnvX) const {
  return Rnd((Ext(cnvX) - aView.ZCnvCX) / ScaleOf(aView) + aView.ZCX);
}

int32_t TRastViewControler::CanvasToRealY(const TRastView& aView, int32_t cnvY) const {
  return Rnd((Ext(cnvY) - aView.ZCnvCY) / ScaleOf(aView) + aView.ZCY);
}

TPoint TRastViewControler::RealToCanvasXY(const TRastView& aView, int32_t rlX, int32_t rlY) const {
  return Rounded(RealToCanvas(aView, rlX, rlY));
}

TPoint TRastViewControler::RealToCanvasXY(const TRastView& aView, const TPoint& rlXY) const {
  return RealToCanvasXY(aView, rlXY.X, rlXY.Y);
}

// The real point is rounded before the conversion, unlike RealToCanvasXY_TFPoint, which converts
// the exact values.
TPoint TRastViewControler::RealToCanvasXYA(const TRastView& aView, double rlX, double rlY) const {
  return RealToCanvasXY(aView, Rnd(rlX), Rnd(rlY));
}

TFPoint TRastViewControler::RealToCanvasXY_TFPoint(const TRastView& aView, double rlX, double rlY) const {
  return RealToCanvas(aView, rlX, rlY);
}

// Holds the rounded canvas point as floats, so the fraction is dropped.
TPointF TRastViewControler::RealToCanvasXY_TPointF(const TRastView& aView, double rlX, double rlY) const {
  const TPoint P = Rounded(RealToCanvas(aView, rlX, rlY));
  return {float(P.X), float(P.Y)};
}

// The caller passes 2 * ZCnvCX and the forward cosine and sine of ViewDegree.
TPoint TRastViewControler::RealToCanvasXY_Quick(const TRastView& aView, double rlX, double rlY, double _2ViewCX,
                                                double ViewCosTheta, double ViewSinTheta) const {
  return Rounded(RealToCanvasQuick(aView, rlX, rlY, _2ViewCX, ViewCosTheta, ViewSinTheta));
}

// Scale and centres only, with no turn or mirror, like CanvasToRealX.
int32_t TRastViewControler::RealToCanvasX(const TRastView& aView, int32_t rlX) const {
  return Rnd((Ext(rlX) - aView.ZCX) * ScaleOf(aView) + aView.ZCnvCX);
}

int32_t TRastViewControler::RealToCanvasY(const TRastView& aView, int32_t rlY) const {
  return Rnd((Ext(rlY) - aView.ZCY) * ScaleOf(aView) + aView.ZCnvCY);
}

// ---- points: image, real and canvas -----------------------------------------------------------

TPoint TRastViewControler::ImageToRealXY(const TImageTransform* pImgTransform, int32_t imgX, int32_t imgY) const {
  // Both directions round only once, at the end of the image chain.
  return Rounded(ImageToReal(pImgTransform, imgX, imgY));
}

TPoint TRastViewControler::RealToImageXY(const TImageTransform* pImgTransform, int32_t rlX, int32_t rlY) const {
  return Rounded(RealToImage(pImgTransform, rlX, rlY));
}

// Image to real to canvas without intermediate rounding.
TPoint TRastViewControler::ImageToCanvasXY(const TRastView& aView, const TImageTransform* pImgTransform,
                                           int32_t imgX, int32_t imgY) const {
  return Rounded(ImageToCanvasXY_TFPoint(aView, pImgTransform, imgX, imgY));
}

TFPoint TRastViewControler::ImageToCanvasXY_TFPoint(const TRastView& aView, const TImageTransform* pImgTransform,
                                                    double imgX, double imgY) const {
  const TFPoint R = ImageToReal(pImgTransform, imgX, imgY);
  return RealToCanvas(aView, R.X, R.Y);
}

// Takes two sets of precomputed values: the image's forward cosine, sine and doubled centre, then
// the view's.
TPoint TRastViewControler::ImageToCanvasXY_Quick(const TRastView& aView, const TImageTransform* pImgTransform,
                                                 int32_t imgX, int32_t imgY, double _2ImgRotMrCX,
                                                 double ImgCosTheta, double ImgSinTheta, double _2ViewCX,
                                                 double ViewCosTheta, double ViewSinTheta) const {
  const TFPoint R = ImageToRealQuick(pImgTransform, imgX, imgY, _2ImgRotMrCX, ImgCosTheta, ImgSinTheta);
  return Rounded(RealToCanvasQuick(aView, R.X, R.Y, _2ViewCX, ViewCosTheta, ViewSinTheta));
}

// Canvas to real to image without intermediate rounding.
TPoint TRastViewControler::CanvasToImageXY(const TRastView& aView, const TImageTransform* pImgTransform,
                                           int32_t cnvX, int32_t cnvY) const {
  const TFPoint R = CanvasToReal(aView, cnvX, cnvY);
  return Rounded(RealToImage(pImgTransform, R.X, R.Y));
}

TPoint TRastViewControler::CanvasToImageXY_Quick(const TRastView& aView, const TImageTransform* pImgTransform,
                                                 int32_t cnvX, int32_t cnvY, double _2ViewCX,
                                                 double ViewReverseCosTheta, double ViewReverseSinTheta,
                                                 double _2ImgRotMrCX, double ImgReverseCosTheta,
                                                 double ImgReverseSinTheta) const {
  const TFPoint R = CanvasToRealQuick(aView, cnvX, cnvY, _2ViewCX, ViewReverseCosTheta, ViewReverseSinTheta);
  return Rounded(RealToImageQuick(pImgTransform, R.X, R.Y, _2ImgRotMrCX, ImgReverseCosTheta, ImgReverseSinTheta));
}

// ---- sizes and displacements ------------------------------------------------------------------

int32_t TRastViewControler::CanvasToRealSize(const TRastView& aView, int32_t n) const {
  // A length with no centre or turn, only the scale. For example, at scale 2, 10 canvas units are
  // 5 real units.
  return Rnd(Ext(n) / ScaleOf(aView));
}

double TRastViewControler::CanvasToRealSize_TFloat(const TRastView& aView, int32_t n) const {
  // Returns the rounded integer size as a double.
  return CanvasToRealSize(aView, n);
}

int32_t TRastViewControler::RealToCanvasSize(const TRastView& aView, int32_t n) const {
  return Rnd(Ext(n) * ScaleOf(aView));
}

// The real size is rounded to an integer first. RealToCanvasSizeB returns that same integer as a
// double.
int32_t TRastViewControler::RealToCanvasSizeA(const TRastView& aView, double x) const {
  return RealToCanvasSize(aView, Rnd(x));
}

double TRastViewControler::RealToCanvasSizeB(const TRastView& aView, double x) const {
  return RealToCanvasSizeA(aView, x);
}

TPoint TRastViewControler::CanvasToRealDXY(const TRastView& aView, int32_t cnvDX, int32_t cnvDY) const {
  // The size rounded in 64 bits (beyond 32 it saturates anyway), so that -2^31 keeps its sign.
  const auto One = [&](int32_t d) {
    // The size is capped at 2^32 so Round always gets a bounded value, and Sat then clamps it. For
    // example, at scale 0.5, d = -3 gives 6 and then -6.
    const int64_t Size = Round(std::min<Ext>(std::fabs(Ext(d)) / ScaleOf(aView), 4294967296.0L));
    return Sat(d < 0 ? -Size : Size);
  };
  return {One(cnvDX), One(cnvDY)};
}

TPoint TRastViewControler::CanvasToImageDXY(const TRastView& aView, const TImageTransform* pImgTransform,
                                            int32_t cnvDX, int32_t cnvDY) const {
  // Displacements have no position, so mirrors become negations, turns run about the origin, and
  // the image shift is left out. The steps follow the point chain: view mirror, view turn, view
  // scale, then image mirror, turn and scale.
  double dx = cnvDX, dy = cnvDY;
  if (aView.ViewMirrorX) dx = -dx;
  if (!IsZero(aView.ViewDegree)) {
    const TFPoint P = Turn(0, 0, dx, dy, -double(aView.ViewDegree));
    dx = P.X, dy = P.Y;
  }
  const Ext S = ScaleOf(aView);
  dx = double(dx / S), dy = double(dy / S);
  if (pImgTransform) {
    if (pImgTransform->ImgMirrorX) dx = -dx;
    if (!IsZero(pImgTransform->ImgZRotateDegree)) {
      const TFPoint P = Turn(0, 0, dx, dy, -double(pImgTransform->ImgZRotateDegree));
      dx = P.X, dy = P.Y;
    }
    dx = double(dx / ImgScale(pImgTransform->ImgScaleX));
    dy = double(dy / ImgScale(pImgTransform->ImgScaleY));
  }
  return {Rnd(dx), Rnd(dy)};
}

// ---- rectangles -------------------------------------------------------------------------------

void TRastViewControler::CanvasToRealMinMax(const TRastView& aView, int32_t cnvMinX, int32_t cnvMinY,
                                            int32_t cnvMaxX, int32_t cnvMaxY, int32_t& rlMinX, int32_t& rlMinY,
                                            int32_t& rlMaxX, int32_t& rlMaxY) const {
  // Left, Bottom, Right and Top hold min X, min Y, max X and max Y.
  const TRect R = CanvasToRealMinMaxA(aView, cnvMinX, cnvMinY, cnvMaxX, cnvMaxY);
  rlMinX = R.Left, rlMinY = R.Bottom, rlMaxX = R.Right, rlMaxY = R.Top;
}

TRect TRastViewControler::CanvasToRealMinMax(const TRastView& aView, const TRect& aCnvRect) const {
  // Each corner is rounded to whole canvas pixels and converted to a rounded real point before the
  // box is taken.
  return BoundingBox(aCnvRect, [&](double x, double y) { return CanvasToRealXY(aView, Rnd(x), Rnd(y)); });
}

TRect TRastViewControler::CanvasToRealMinMax(const TRastView& aView, const TFRect& aCnvRect) const {
  return CanvasToRealMinMax(aView, RoundedRect(aCnvRect));
}

TRect TRastViewControler::CanvasToRealMinMax(const TRastView& aView, const TRectF& aCnvRect) const {
  return CanvasToRealMinMax(aView, RoundedRect(aCnvRect));
}

TRect TRastViewControler::CanvasToRealMinMaxA(const TRastView& aView, double cnvMinX, double cnvMinY,
                                              double cnvMaxX, double cnvMaxY) const {
  // Built with Top as the larger Y and Bottom as the smaller, the order BoundingBox also returns.
  return CanvasToRealMinMax(aView, TRect{Rnd(cnvMinX), Rnd(cnvMaxY), Rnd(cnvMaxX), Rnd(cnvMinY)});
}

void TRastViewControler::RealToCanvasMinMax(const TRastView& aView, int32_t rlMinX, int32_t rlMinY,
                                            int32_t rlMaxX, int32_t rlMaxY, int32_t& cnvMinX, int32_t& cnvMinY,
                                            int32_t& cnvMaxX, int32_t& cnvMaxY) const {
  const TRect R = RealToCanvasMinMaxA(aView, rlMinX, rlMinY, rlMaxX, rlMaxY);
  cnvMinX = R.Left, cnvMinY = R.Bottom, cnvMaxX = R.Right, cnvMaxY = R.Top;
}

TRect TRastViewControler::RealToCanvasMinMax(const TRastView& aView, const TRect& aRlRect) const {
  return BoundingBox(aRlRect, [&](double x, double y) { return RealToCanvasXY(aView, Rnd(x), Rnd(y)); });
}

TRect TRastViewControler::RealToCanvasMinMax(const TRastView& aView, const TFRect& aRlRect) const {
  return RealToCanvasMinMax(aView, RoundedRect(aRlRect));
}

TRect TRastViewControler::RealToCanvasMinMax(const TRastView& aView, const TRectF& aRlRect) const {
  return RealToCanvasMinMax(aView, RoundedRect(aRlRect));
}

TRect TRastViewControler::RealToCanvasMinMaxA(const TRastView& aView, double rlMinX, double rlMinY, double rlMaxX,
                                              double rlMaxY) const {
  return RealToCanvasMinMax(aView, TRect{Rnd(rlMinX), Rnd(rlMaxY), Rnd(rlMaxX), Rnd(rlMinY)});
}

TRect TRastViewControler::ImageToCanvasMinMax(const TRastView& aView, const TImageTransform* pImgTransform,
                                              const TRect& aImgRect) const {
  // The angles and doubled centres are computed once for all four corners. With a null transform
  // the image values are unused, because the image step returns the point unchanged.
  const double ImgDeg = pImgTransform ? pImgTransform->ImgZRotateDegree : 0;
  const double _2ImgCX = pImgTransform ? 2.0 * pImgTransform->ImgRotMrCX : 0;
  const double _2ViewCX = 2.0 * aView.ZCnvCX;
  const double ImgCos = std::cos(M2dManager->DegreeToRadian(ImgDeg)), ImgSin = std::sin(M2dManager->DegreeToRadian(ImgDeg));
  const double ViewCos = std::cos(M2dManager->DegreeToRadian(aView.ViewDegree)), ViewSin = std::sin(M2dManager->DegreeToRadian(aView.ViewDegree));
  return BoundingBox(aImgRect, [&](double x, double y) {
    return ImageToCanvasXY_Quick(aView, pImgTransform, Rnd(x), Rnd(y), _2ImgCX, ImgCos, ImgSin, _2ViewCX, ViewCos,
                                 ViewSin);
  });
}

TRect TRastViewControler::CanvasToImageMinMax(const TRastView& aView, const TImageTransform* pImgTransform,
                                              const TRect& aCnvRect) const {
  const double ImgDeg = pImgTransform ? pImgTransform->ImgZRotateDegree : 0;
  const double _2ImgCX = pImgTransform ? 2.0 * pImgTransform->ImgRotMrCX : 0;
  const double _2ViewCX = 2.0 * aView.ZCnvCX;
  // The reverse direction uses the negated angles of both the view and the image.
  const double ImgCos = std::cos(M2dManager->DegreeToRadian(-ImgDeg)), ImgSin = std::sin(M2dManager->DegreeToRadian(-ImgDeg));
  const double ViewCos = std::cos(M2dManager->DegreeToRadian(-aView.ViewDegree)),
               ViewSin = std::sin(M2dManager->DegreeToRadian(-aView.ViewDegree));
  return BoundingBox(aCnvRect, [&](double x, double y) {
    return CanvasToImageXY_Quick(aView, pImgTransform, Rnd(x), Rnd(y), _2ViewCX, ViewCos, ViewSin, _2ImgCX, ImgCos,
                                 ImgSin);
  });
}

TRect TRastViewControler::ImageToRealMinMax(const TImageTransform* pImgTransform, const TRect& aImgRect) const {
  // With no transform, only the corners are rounded and ordered.
  if (!pImgTransform) return BoundingBox(aImgRect, [](double x, double y) { return TPoint{Rnd(x), Rnd(y)}; });
  const TImageTransform& T = *pImgTransform;
  const Ext sx = ImgScale(T.ImgScaleX), sy = ImgScale(T.ImgScaleY);
  // The rectangle is scaled edge by edge, turned as a rectangle by RotateRect_Degree, reflected in
  // X with its edges reordered, and then shifted. Unlike the point chain, the four corners are not
  // converted one by one.
  TFRect R = M2dManager->FRect(double(aImgRect.Left * sx), double(aImgRect.Top * sy), double(aImgRect.Right * sx),
                               double(aImgRect.Bottom * sy), true);
  R = M2dManager->RotateRect_Degree(T.ImgRotMrCX, T.ImgRotMrCY, R, T.ImgZRotateDegree);
  if (T.ImgMirrorX) {
    R.Left = 2.0 * T.ImgRotMrCX - R.Left;
    R.Right = 2.0 * T.ImgRotMrCX - R.Right;
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
  }
  return {Rnd(R.Left + T.ImgShiftX), Rnd(R.Top + T.ImgShiftY), Rnd(R.Right + T.ImgShiftX), Rnd(R.Bottom + T.ImgShiftY)};
}

TRect TRastViewControler::RealToImageMinMax(const TImageTransform* pImgTransform, const TRect& aRlRect) const {
  return BoundingBox(aRlRect, [&](double x, double y) { return Rounded(RealToImage(pImgTransform, x, y)); });
}

// ---- merging ----------------------------------------------------------------------------------

bool TRastViewControler::Merge_TRastView_TImageTransForm0(const TImageTransform& aImgTransform,
                                                          const TRastView& aView, TRastView& aMerged) const {
  // Folds the image transform into a copy of the view. A transform with no data leaves the copy as
  // it is and counts as exact.
  aMerged = aView;
  if (!HasTransformData(aImgTransform)) return true;
  const TImageTransform& T = aImgTransform;
  // Each angle is normalised by RegularDegree_Float, and so is their sum.
  const double Degree = M2dManager->RegularDegree_Float(M2dManager->RegularDegree_Float(aView.ViewDegree) +
                                                        M2dManager->RegularDegree_Float(T.ImgZRotateDegree));
  aMerged.ViewDegree = float(Degree);
  double nX = T.ImgShiftX, nY = T.ImgShiftY;
  // An image mirror toggles the view's mirror and reflects the shift about the view centre.
  if (T.ImgMirrorX) {
    aMerged.ViewMirrorX = !aView.ViewMirrorX;
    nX = 2.0 * aView.ZCX - nX;
  }
  // The shift is turned back by the combined angle about the view centre before it moves the
  // centre.
  if (!IsZero(Degree)) {
    const TFPoint P = Turn(aView.ZCX, aView.ZCY, nX, nY, -Degree);
    nX = P.X, nY = P.Y;
  }
  // The view centre moves against the shift.
  TPoint rl{Sat(int64_t(aView.ZCX) - Rnd(nX)), Sat(int64_t(aView.ZCY) - Rnd(nY))};
  ViewAt(aMerged, rl);
  const Ext e = ImgScale(T.ImgScaleX);
  // Only the X scale is used, both for the centre and for the scale product below.
  rl = {Rnd(rl.X / e), Rnd(rl.Y / e)};
  // The new scale is the product of the image X scale and the view scale, clamped to float.
  RefreshView4(aMerged, ToFloat(e * ScaleOf(aView)));
  // The centre is turned by the view's own angle about the origin before the last move.
  if (!IsZero(aView.ViewDegree)) rl = Rounded(Turn(0, 0, rl.X, rl.Y, aView.ViewDegree));
  ViewAt(aMerged, rl);

  // What the merge leaves out: the Y scale, the centre of a turn or mirror, and a mirror under a
  // turned view (whose turns then combine as a difference, not a sum).
  const bool TurnsOrMirrors = !IsZero(T.ImgZRotateDegree) || bool(T.ImgMirrorX);
  const bool Exact = e > 0 && M2dQueryer->IsEqual_Float(ImgScale(T.ImgScaleX), ImgScale(T.ImgScaleY)) &&
                     UsableScale(ToFloat(e * ScaleOf(aView))) &&
                     (!TurnsOrMirrors || (T.ImgRotMrCX == 0 && T.ImgRotMrCY == 0)) &&
                     !(T.ImgMirrorX && !IsZero(aView.ViewDegree));
  return Exact;
}

// ---- view history -----------------------------------------------------------------------------

bool TRastViewControler::Exists_TRastView(TList* aViewList, const TRastView& aView, int32_t& existId) const {
  // A linear search that returns the first match and skips null entries. existId stays -1 when
  // nothing matches. Height, scale and mirror are not compared.
  existId = -1;
  if (!aViewList) return false;
  for (int32_t i = 0; i < aViewList->Count(); ++i) {
    const auto* V = static_cast<const TRastView*>(aViewList->Items(i));
    if (!V) continue;
    const Ext dx = Ext(V->ZCX) - aView.ZCX, dy = Ext(V->ZCY) - aView.ZCY;
    // The distance between centres is rounded before the strict comparison, so 49.6 rounds to 50
    // and does not match.
    if (Rnd(std::sqrt(dx * dx + dy * dy)) < SameViewDistance && std::llabs(int64_t(V->ZW) - aView.ZW) < SameViewWidth &&
        std::fabs(double(V->ViewDegree) - aView.ViewDegree) < SameViewDegree) {
      existId = i;
      return true;
    }
  }
  return false;
}

void TRastViewControler::Add_TRastView(TList* aViewList, const TRastView& aView, bool blDeleteExistOld,
                                       const int32_t* pLimitCount) const {
  if (!aViewList) return;
  int32_t Id = -1;
  // Only the first matching entry is removed before the new copy is added.
  if (blDeleteExistOld && Exists_TRastView(aViewList, aView, Id)) Del_TRastView(aViewList, Id);
  // The list receives its own heap copy, which Del_TRastView and Clear_TRastViewList delete.
  aViewList->Add(new TRastView(aView));
  if (pLimitCount) {
    // The oldest entries, at the front, go first. A negative limit counts as 0 and empties the
    // list, including the entry just added. For example, limit 3 and count 4 deletes index 0.
    const int32_t Limit = std::max(*pLimitCount, 0);
    while (aViewList->Count() > Limit) Del_TRastView(aViewList, 0);
  }
}

void TRastViewControler::Del_TRastView(TList* aViewList, int32_t aDelID) const {
  // An index outside the list and a null list are ignored. Otherwise the record is deleted before
  // its slot is removed.
  if (!aViewList || aDelID < 0 || aDelID >= aViewList->Count()) return;
  delete static_cast<TRastView*>(aViewList->Items(aDelID));
  aViewList->Delete(aDelID);
}

void TRastViewControler::Clear_TRastViewList(TList* aViewList) const {
  if (!aViewList) return;
  // Every record is deleted before the slots are cleared, so no entry can be left pointing at
  // freed memory.
  for (int32_t i = 0; i < aViewList->Count(); ++i) delete static_cast<TRastView*>(aViewList->Items(i));
  aViewList->Clear();
}

// ---- the view-history file --------------------------------------------------------------------

namespace {

// The members of one line, in the file's order (which is not the record's).
enum class TFieldKind : uint8_t { Int, Float, Bool };
// Exactly one of the three member pointers is set, the one that Kind names.
struct TViewField {
  TFieldKind Kind;
  int32_t TRastView::*Int;
  float TRastView::*Float;
  LongBool TRastView::*Bool;
};
constexpr TViewField IntField(int32_t TRastView::*M) { return {TFieldKind::Int, M, nullptr, nullptr}; }
constexpr TViewField FloatField(float TRastView::*M) { return {TFieldKind::Float, nullptr, M, nullptr}; }
constexpr TViewField BoolField(LongBool TRastView::*M) { return {TFieldKind::Bool, nullptr, nullptr, M}; }

// Reading and writing both walk this table, so reordering it changes the file's column order.
const TViewField ViewFields[] = {
    IntField(&TRastView::VMinX),    IntField(&TRastView::VMinY),    IntField(&TRastView::VMaxX),
    IntField(&TRastView::VMaxY),    IntField(&TRastView::ZMinX),    IntField(&TRastView::ZMinY),
    IntField(&TRastView::ZMaxX),    IntField(&TRastView::ZMaxY),    IntField(&TRastView::ZW),
    IntField(&TRastView::ZH),       IntField(&TRastView::ZCX),      IntField(&TRastView::ZCY),
    IntField(&TRastView::ZCnvMinX), IntField(&TRastView::ZCnvMinY), IntField(&TRastView::ZCnvMaxX),
    IntField(&TRastView::ZCnvMaxY), IntField(&TRastView::ZCnvW),    IntField(&TRastView::ZCnvH),
    IntField(&TRastView::ZCnvCX),   IntField(&TRastView::ZCnvCY),   FloatField(&TRastView::ScaleCanvasDivReal),
    FloatField(&TRastView::ViewDegree), BoolField(&TRastView::ViewMirrorX),
};
// The assert keeps the count that SplitValues and ParseView rely on equal to the table's length.
constexpr size_t ViewFieldCount = 23;
static_assert(std::size(ViewFields) == ViewFieldCount);
// The decimals are written with 5 places, or more where 5 would not read back the same number.
constexpr int WrittenDecimals = 5;

// The shortest fixed form that reads back as the same float, with at least 5 decimals.
std::string DecimalText(float V) {
  // std::to_chars in fixed form without a precision gives the shortest text that reads back as the
  // same float, and 128 characters hold any such form. For example, 1.5f becomes "1.5" and is
  // padded to "1.50000".
  char Buf[128];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed);
  std::string S(Buf, R.ptr);
  // Infinity and NaN are returned as to_chars writes them, without padding.
  if (!std::isfinite(V)) return S;
  const size_t Dot = S.find('.');
  const size_t Places = Dot == std::string::npos ? 0 : S.size() - Dot - 1;
  if (Dot == std::string::npos) S += '.';
  if (Places < size_t(WrittenDecimals)) S.append(size_t(WrittenDecimals) - Places, '0');
  return S;
}

// Only spaces and tabs are removed.
std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

bool AllDigits(std::string_view S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal integer with an optional sign that fits 32 bits; nothing else (no hex, no blanks
// inside, no trailing text).
bool ParseInt(std::string_view S, int32_t& V) {
  S = Trimmed(S);
  // std::from_chars does not accept a leading '+', so it is removed first. AllDigits rejects "",
  // "-" and "1 2". A number outside int32, such as 2147483648, makes from_chars report an error
  // and the parse fail.
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  const std::string_view Digits = !S.empty() && S.front() == '-' ? S.substr(1) : S;
  if (!AllDigits(Digits)) return false;
  const auto R = std::from_chars(S.data(), S.data() + S.size(), V);
  return R.ec == std::errc() && R.ptr == S.data() + S.size();
}

// A finite decimal number, "." before its fraction, an optional exponent; no hex, no NaN, no
// infinity, nothing that overflows a float.
bool ParseFloat(std::string_view S, float& V) {
  S = Trimmed(S);
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  // The grammar is checked by hand because std::from_chars also accepts forms such as "inf" and
  // "nan". For example, ".5" and "5." pass, while "." and "1e" fail.
  size_t i = !S.empty() && S.front() == '-' ? 1 : 0;
  size_t Digits = 0;
  while (i < S.size() && S[i] >= '0' && S[i] <= '9') ++i, ++Digits;
  if (i < S.size() && S[i] == '.') {
    ++i;
    while (i < S.size() && S[i] >= '0' && S[i] <= '9') ++i, ++Digits;
  }
  if (Digits == 0) return false;
  if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    ++i;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
    if (!AllDigits(S.substr(i))) return false;
    i = S.size();
  }
  if (i != S.size()) return false;
  const auto R = std::from_chars(S.data(), S.data() + S.size(), V, std::chars_format::general);
  // An overflowing number such as 1e39 makes from_chars report an error, so it is rejected.
  return R.ec == std::errc() && R.ptr == S.data() + S.size() && std::isfinite(V);
}

// The 23 values of a line. A line written where the decimal separator is a comma has 25: each of
// the two decimals split into its whole part and its digits after the separator.
bool SplitValues(std::string_view Line, std::vector<std::string>& Values) {
  Values.clear();
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Line.find(',', Start);
    if (Comma == std::string_view::npos) {
      const std::string_view Last = Trimmed(Line.substr(Start));
      // The writer ends every value with a comma, so the last piece is empty and dropped.
      if (!Last.empty()) Values.emplace_back(Last);  // a last value without its comma is taken
      break;
    }
    // A line with many commas is refused early instead of filling the vector. Any count other than
    // 23 or 25 is refused below.
    if (Values.size() > ViewFieldCount + 2) return false;
    // The pieces are kept untrimmed, since ParseInt and ParseFloat trim their own input.
    Values.emplace_back(Line.substr(Start, Comma - Start));
    Start = Comma + 1;
  }
  if (Values.size() == ViewFieldCount) return true;
  if (Values.size() != ViewFieldCount + 2) return false;
  // Values 21 and 23 (from 1) are then the digits after a decimal comma.
  for (size_t Frac : {size_t(21), size_t(22)}) {
    // Index 21 holds the scale's digits. Once it is merged and erased, the degree's digits have
    // moved down to 22. For example, "1" and "5" become "1.5". A whole part that already has a '.'
    // is refused.
    const std::string Digits(Trimmed(Values[Frac]));
    if (!AllDigits(Digits) || Values[Frac - 1].find('.') != std::string::npos) return false;
    Values[Frac - 1] += '.' + Digits;
    Values.erase(Values.begin() + std::ptrdiff_t(Frac));
  }
  return true;
}

bool ParseView(std::string_view Line, TRastView& V) {
  // A line containing a NUL character is refused.
  if (Line.find('\0') != std::string_view::npos) return false;
  std::vector<std::string> Values;
  if (!SplitValues(Line, Values)) return false;
  // The record starts from its default state before the fields are filled in.
  V = TRastView{};
  for (size_t i = 0; i < ViewFieldCount; ++i) {
    const TViewField& F = ViewFields[i];
    int32_t N = 0;
    switch (F.Kind) {
      case TFieldKind::Int:
        if (!ParseInt(Values[i], V.*F.Int)) return false;
        break;
      case TFieldKind::Float:
        if (!ParseFloat(Values[i], V.*F.Float)) return false;
        break;
      case TFieldKind::Bool:
        if (!ParseInt(Values[i], N)) return false;
        // Any nonzero number counts as true, so both the writer's -1 and a 1 read as mirrored.
        V.*F.Bool = N != 0;
        break;
    }
  }
  // A line that parses but describes an unusable view is still refused.
  return detail::IsUsableView(V);
}

// A line as a message may show it: printable ASCII, at most 80 characters.
std::string Shown(std::string_view Line) {
  // Anything outside printable ASCII shows as '?', and a cut line ends with "...".
  constexpr size_t MaxShown = 80;
  std::string S;
  for (char c : Line.substr(0, MaxShown)) S += c >= ' ' && c <= '~' ? c : '?';
  if (Line.size() > MaxShown) S += "...";
  return S;
}

}  // namespace

// Every value, including the last, is followed by a comma, and no line end is added;
// SaveViewHistry0 adds CRLF. std::to_string and std::to_chars write the decimal point as '.'.
std::string detail::ViewHistoryLine(const TRastView& aView) {
  std::string Line;
  for (const TViewField& F : ViewFields) {
    switch (F.Kind) {
      case TFieldKind::Int: Line += std::to_string(aView.*F.Int); break;
      case TFieldKind::Float: Line += DecimalText(aView.*F.Float); break;
      case TFieldKind::Bool: Line += (aView.*F.Bool) ? "-1" : "0"; break;
    }
    Line += ',';
  }
  return Line;
}

// Requires a usable scale, a finite degree, sizes of at least 1 and ordered rectangles. ParseView
// refuses any record that fails this check.
bool detail::IsUsableView(const TRastView& aView) {
  return UsableScale(aView.ScaleCanvasDivReal) && std::isfinite(aView.ViewDegree) && aView.ZW >= 1 &&
         aView.ZH >= 1 && aView.ZCnvW >= 1 && aView.ZCnvH >= 1 && aView.VMinX <= aView.VMaxX &&
         aView.VMinY <= aView.VMaxY && aView.ZMinX <= aView.ZMaxX && aView.ZMinY <= aView.ZMaxY &&
         aView.ZCnvMinX <= aView.ZCnvMaxX && aView.ZCnvMinY <= aView.ZCnvMaxY;
}

detail::TViewHistoryRead detail::ReadViewHistoryText(std::string_view Text, std::vector<TRastView>& Views,
                                                     const TViewHistoryProgress& Progress) {
  // Views are appended to the given vector, which is not cleared first. A UTF-8 byte order mark is
  // skipped.
  TViewHistoryRead Read;
  const size_t Total = Text.size();
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  size_t LineNo = 0;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    ++LineNo;
    // Lines end at LF, and a trailing CR is removed so that CRLF files read the same way.
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    // Every 5000th line, blank lines included, reports the bytes consumed, measured against the
    // size including any byte order mark.
    if (Progress && LineNo % ProgressLines == 0) Progress(Total - Text.size());
    // Blank lines are skipped but still counted, so FirstBadLine matches the line number in the
    // file.
    if (Trimmed(Line).empty()) continue;
    TRastView V;
    if (ParseView(Line, V)) {
      Views.push_back(V);
      ++Read.Views;
    } else if (Read.BadLines++ == 0) {
      Read.FirstBadLine = int32_t(std::min<size_t>(LineNo, std::numeric_limits<int32_t>::max()));
      Read.FirstBadText = Shown(Line);
    }
  }
  return Read;
}

bool TRastViewControler::SaveViewHistry0(TList* aViewList, const String& aFn) {
  // A null or empty list returns false without writing anything.
  if (!aViewList || aViewList->Count() == 0) return false;
  TScreenCursorScope Busy;
  if (FOnOutputLogInfo)
    FOnOutputLogInfo(Format(u"*** %s [ %s %s ] -> %s", {VerbSave(), VerbView(), NounData(), aFn}));
  const auto Started = std::chrono::steady_clock::now();
  std::string Text;
  for (int32_t i = 0; i < aViewList->Count(); ++i)
    if (const auto* V = static_cast<const TRastView*>(aViewList->Items(i))) Text += detail::ViewHistoryLine(*V) + "\r\n";
  // A failed write throws, so the log lines after it are not written.
  if (!WriteFileReplacing(aFn, Text)) throw EInOutError(Format(u"Cannot write the view file \"%s\"", {aFn}));
  if (FOnOutputLogInfo) {
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Started);
    const int64_t Total = Ms.count();
    // The minutes are capped at 99999. For example, 65432 ms shows as 01:05"432.
    const int32_t Minutes = int32_t(std::min<int64_t>(Total / 60000, 99999)), Seconds = int32_t(Total / 1000 % 60),
                  Millis = int32_t(Total % 1000);
    FOnOutputLogInfo(Format(u"    T: %.*d:%.*d\"%.*d", {2, Minutes, 2, Seconds, 3, Millis}));
    FOnOutputLogInfo(Format(u"*** %s %s %s", {VerbSave(), aFn, AdjSuccess()}));
    FOnOutputLogInfo(u" ");
  }
  return true;
}

bool TRastViewControler::LoadViewHistry0(TList* aViewList, const String& aFn) {
  if (!aViewList) return false;
  // The list is cleared first, so it is also empty when the file does not exist and the function
  // returns false.
  Clear_TRastViewList(aViewList);
  if (!FileExists(aFn)) return false;
  TScreenCursorScope Busy;
  std::string Text;
  {
    // The file is read whole, in binary, so line ends reach the parser unchanged.
    std::ifstream In(std::filesystem::path(aFn), std::ios::binary);
    if (!In) throw EInOutError(Format(u"Cannot read the view file \"%s\"", {aFn}));
    std::ostringstream Buf;
    Buf << In.rdbuf();
    if (In.bad()) throw EInOutError(Format(u"Cannot read the view file \"%s\"", {aFn}));
    Text = std::move(Buf).str();
  }
  std::vector<TRastView> Views;
  detail::TViewHistoryProgress Progress;
  if (FOnRunningProgress) {
    const String Caption = Format(u"%s %s...", {VerbOpen(), String(u"VHI")});
    const size_t Size = Text.size();
    Progress = [this, Caption, Size](size_t BytesRead) {
      // The 1 keeps the reported value ahead of the bytes read. For example, 500000 of 1000000
      // bytes gives 51. Size is never zero here, since the progress callback only runs after 5000
      // lines.
      const int64_t Percent = Round(Ext(BytesRead) / Ext(Size) * 100) + 1;
      FOnRunningProgress(Caption, uint8_t(std::clamp<int64_t>(Percent, 0, 255)), nullptr, nullptr);
    };
  }
  const detail::TViewHistoryRead Read = detail::ReadViewHistoryText(Text, Views, Progress);
  // The capacity is set once before the copies are added.
  aViewList->SetCapacity(int32_t(std::min<size_t>(Views.size(), std::numeric_limits<int32_t>::max())));
  for (const TRastView& V : Views) aViewList->Add(new TRastView(V));
  // Lines that are not views are reported but do not fail the load. Only a file with no view at
  // all returns false.
  if (Read.BadLines > 0)
    ShowMessage(Format(u"The view file \"%s\" has %d line(s) that are no view; they were skipped. The first, line %d: %s",
                       {aFn, Read.BadLines, Read.FirstBadLine, FromUtf8(Read.FirstBadText)}));
  return Read.Views > 0;
}

namespace {

// The file dialog of the history: "Save View File" or "Open View File", ".vhi" files.
bool AskViewFile(bool Save, String& aFn) {
  // A cancelled dialog returns false and leaves aFn unchanged.
  TFileDialogForm Form;
  Form.Save = Save;
  Form.Title = Format(u"%s %s %s", {Save ? VerbSave() : VerbOpen(), VerbView(), NounFile()});
  Form.Filter = u"View File(*.VHI)|*.vhi";
  if (Save) Form.DefaultExt = u"vhi";
  Form.FileName = aFn;
  if (!ShowFileDialog(Form)) return false;
  aFn = Form.FileName;
  // When saving, ".vhi" is added unless the name already ends in it, compared without regard to
  // case. For example, "views" becomes "views.vhi", while "a.VHI" stays as it is.
  if (Save && !SameText(ExtractFileExt(aFn), u".vhi")) aFn += u".vhi";
  return true;
}

}  // namespace

bool TRastViewControler::SaveViewHistry1(TList* aViewList, String& aFn) {
  // An empty list returns false before the dialog is shown.
  if (!aViewList || aViewList->Count() == 0) return false;
  if (!AskViewFile(true, aFn)) return false;
  return SaveViewHistry0(aViewList, aFn);
}

bool TRastViewControler::LoadViewHistry1(TList* aViewList, String& aFn) {
  if (!aViewList) return false;
  // LoadViewHistry0 clears the list once a file has been chosen, even if nothing can be read from
  // it.
  if (!AskViewFile(false, aFn)) return false;
  return LoadViewHistry0(aViewList, aFn);
}

// Replaces the global pointer with a new controller.
void StartRastViewControl() { RastViewControler = TRastViewControler::Create(); }

// Frees the controller and sets the global pointer back to null.
void StopRastViewControl() { FreeAndNil(RastViewControler); }
