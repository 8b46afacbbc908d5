// The arithmetic of looking at raster images through a window. A view (TRastView) says which
// rectangle of the real plane is shown on which rectangle of a canvas, at which scale, rotation
// and mirroring; an image transform (TImageTransform) places an image in the real plane. The
// controller fits views to canvases, moves and zooms them, converts points, sizes and rectangles
// between the three spaces (image pixels, the real plane, canvas pixels), folds an image
// transform into a view, and keeps a history of views in lists and in ".vhi" files.
//
// It holds no view of its own: every operation works on the records the caller passes.
//
// Conventions:
//  - every result rounded into 32 bits saturates (NaN gives 0), so no conversion overflows;
//  - a view whose scale is not a positive finite number converts as if its scale were 1, and a
//    transform scale equal to 0 counts as 1 in both directions, so nothing divides by zero;
//  - "equal to 0 or 1" is within 1e-8;
//  - rectangles come back as bounding boxes with Left/Right the smaller/larger X and Top/Bottom
//    the larger/smaller Y, as the view's own rectangles are kept.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TList;

class TAbstractRastViewControler : public TOneInstance<TAbstractRastViewControler> {
public:
  // Declared for derived controllers and implemented by none: calling one raises EAbstractError.
  virtual void RastViewControlerProc(int32_t x);
  virtual bool RastViewControlerFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractRastViewControler>;
  TAbstractRastViewControler() = default;
};

class TRastViewControler : public TAbstractRastViewControler {
public:
  static TRastViewControler* Create() { return CreateInstance<TRastViewControler>(); }

  int32_t mRastViewControler = 0;  // kept for callers; read by nothing here
  TOnOutputLogInfoProc FOnOutputLogInfo;
  TRunningProgressProc FOnRunningProgress;

  // The two callbacks, to read or to assign.
  TOnOutputLogInfoProc& OnOutputLogInfo() { return FOnOutputLogInfo; }
  TRunningProgressProc& OnRunningProgress() { return FOnRunningProgress; }

  // ---- initial records ---------------------------------------------------------------------

  // A zeroed view of the real rectangle (0, 0)-(800, 600) on the canvas (0, 0)-(800, 600): scale 1.
  void InitialView(TRastView& aView) const;
  // A zeroed transform with both scales 1.
  void InitialTransform(TImageTransform& aImgTransform) const;
  // A rotation, a mirror, a scale other than 1 or a shift.
  bool HasTransformData(const TImageTransform& aImgTransform) const;
  // Stores every member; a scale equal to 0 is stored as 1.
  void SetTransform1(TImageTransform& aImgTransform, float aScaleX, float aScaleY, float aRotDegree, bool aMirrorX,
                     int32_t aShiftX, int32_t aShiftY, int32_t aRotMrCX, int32_t aRotMrCY) const;
  // Sets only the centre of rotation and mirroring.
  void SetTransform2(TImageTransform& aImgTransform, int32_t aRotMrDatumnX, int32_t aRotMrDatumnY) const;

  // ---- fitting and refreshing --------------------------------------------------------------

  // Shows the real rectangle (aVMin..aVMax) whole on the canvas rectangle (aCnvMin..aCnvMax),
  // corners in any order: the scale fits the limiting side, the zone is what the canvas shows.
  void RefreshView1(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX, int32_t aVMaxY,
                    int32_t aCnvMinX, int32_t aCnvMinY, int32_t aCnvMaxX, int32_t aCnvMaxY) const;
  // The same with canvas corners that are rounded first.
  void RefreshView1(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX, int32_t aVMaxY,
                    float aCnvMinX, float aCnvMinY, float aCnvMaxX, float aCnvMaxY) const;
  // The same with a real-valued view rectangle.
  void RefreshView1_FloatIn(TRastView& aView, double aVMinX, double aVMinY, double aVMaxX, double aVMaxY,
                            int32_t aCnvMinX, int32_t aCnvMinY, int32_t aCnvMaxX, int32_t aCnvMaxY) const;
  // A new view rectangle on the view's own canvas (RefreshView2A rounds its corners first).
  void RefreshView2(TRastView& aView, int32_t aVMinX, int32_t aVMinY, int32_t aVMaxX, int32_t aVMaxY) const;
  void RefreshView2A(TRastView& aView, double aVMinX, double aVMinY, double aVMaxX, double aVMaxY) const;
  // The view's own view rectangle on a new canvas rectangle.
  void RefreshView3(TRastView& aView, int32_t aCnvMinX, int32_t aCnvMinY, int32_t aCnvMaxX, int32_t aCnvMaxY) const;
  // Keeps the centre and canvas and sets the scale to aCnvDivRealScale. A scale that is not a
  // positive finite number changes nothing.
  void RefreshView4(TRastView& aView, float aCnvDivRealScale) const;
  // A view of a canvas aCnvW x aCnvH at the given scale, centred on *PViewCXY or, without one,
  // with the real origin at the canvas origin. A scale that is not a positive finite number
  // changes nothing.
  void RefreshView5(TRastView& aView, float aCnvDivRealScale, int32_t aCnvW, int32_t aCnvH,
                    const TPoint* PViewCXY) const;
  // The reference view's scale and centre on this view's canvas size.
  void RefreshView6(TRastView& aView, const TRastView& aRefView) const;

  // ---- moving and zooming ------------------------------------------------------------------

  // Centres the zone, of the same size, on rlXY; the view rectangle becomes the zone.
  void ViewAt(TRastView& aView, const TPoint& rlXY) const;
  // Moves the centre by aStepRatio of the zone's width or height.
  void ViewLeft(TRastView& aView, double aStepRatio) const;
  void ViewRight(TRastView& aView, double aStepRatio) const;
  void ViewUp(TRastView& aView, double aStepRatio) const;
  void ViewDown(TRastView& aView, double aStepRatio) const;
  // Clamps the centre into the limits (in any order).
  void ViewLimit(TRastView& aView, int32_t aMinX, int32_t aMinY, int32_t aMaxX, int32_t aMaxY) const;
  // Scale times 1.2 or 0.8, the zone refitted. Nothing for a zone narrower than 5 units, nor for a
  // zoom out whose zone would leave the range of 32-bit coordinates.
  void ViewZoomIn(TRastView& aView) const;
  void ViewZoomOut(TRastView& aView) const;

  // ---- points: canvas and real ---------------------------------------------------------------

  // Undoes the mirror, then the rotation about the canvas centre, then the scale.
  TPoint CanvasToRealXY(const TRastView& aView, int32_t cnvX, int32_t cnvY) const;
  TPoint CanvasToRealXY(const TRastView& aView, const TPoint& cnvXY) const;
  TPoint CanvasToRealXY(const TRastView& aView, float cnvX, float cnvY) const;  // rounded first
  TFPoint CanvasToRealXY_TFPoint(const TRastView& aView, double cnvX, double cnvY) const;
  // With 2 x the canvas centre's X and the cosine and sine of -ViewDegree computed by the caller.
  TPoint CanvasToRealXY_Quick(const TRastView& aView, int32_t cnvX, int32_t cnvY, double _2ViewCX,
                              double ViewReverseCosTheta, double ViewReverseSinTheta) const;
  // The scale alone (no mirror, no rotation).
  int32_t CanvasToRealX(const TRastView& aView, int32_t cnvX) const;
  int32_t CanvasToRealY(const TRastView& aView, int32_t cnvY) const;

  // Scale, then rotation about the canvas centre, then mirror.
  TPoint RealToCanvasXY(const TRastView& aView, int32_t rlX, int32_t rlY) const;
  TPoint RealToCanvasXY(const TRastView& aView, const TPoint& rlXY) const;
  TPoint RealToCanvasXYA(const TRastView& aView, double rlX, double rlY) const;  // rounded first
  TFPoint RealToCanvasXY_TFPoint(const TRastView& aView, double rlX, double rlY) const;
  TPointF RealToCanvasXY_TPointF(const TRastView& aView, double rlX, double rlY) const;
  // With 2 x the canvas centre's X and the cosine and sine of +ViewDegree computed by the caller.
  TPoint RealToCanvasXY_Quick(const TRastView& aView, double rlX, double rlY, double _2ViewCX, double ViewCosTheta,
                              double ViewSinTheta) const;
  int32_t RealToCanvasX(const TRastView& aView, int32_t rlX) const;
  int32_t RealToCanvasY(const TRastView& aView, int32_t rlY) const;

  // ---- points: image, real and canvas --------------------------------------------------------
  // A nil transform is the identity.

  // Scale, rotation about the transform's centre, mirror across it, shift.
  TPoint ImageToRealXY(const TImageTransform* pImgTransform, int32_t imgX, int32_t imgY) const;
  // The exact inverse, in the inverse order.
  TPoint RealToImageXY(const TImageTransform* pImgTransform, int32_t rlX, int32_t rlY) const;

  // Image to real to canvas without rounding in between.
  TPoint ImageToCanvasXY(const TRastView& aView, const TImageTransform* pImgTransform, int32_t imgX,
                         int32_t imgY) const;
  TFPoint ImageToCanvasXY_TFPoint(const TRastView& aView, const TImageTransform* pImgTransform, double imgX,
                                  double imgY) const;
  // With the doubled centres and the cosines and sines of +ImgZRotateDegree and +ViewDegree.
  TPoint ImageToCanvasXY_Quick(const TRastView& aView, const TImageTransform* pImgTransform, int32_t imgX,
                               int32_t imgY, double _2ImgRotMrCX, double ImgCosTheta, double ImgSinTheta,
                               double _2ViewCX, double ViewCosTheta, double ViewSinTheta) const;
  // Canvas to real to image without rounding in between.
  TPoint CanvasToImageXY(const TRastView& aView, const TImageTransform* pImgTransform, int32_t cnvX,
                         int32_t cnvY) const;
  // With the doubled centres and the cosines and sines of -ViewDegree and -ImgZRotateDegree.
  TPoint CanvasToImageXY_Quick(const TRastView& aView, const TImageTransform* pImgTransform, int32_t cnvX,
                               int32_t cnvY, double _2ViewCX, double ViewReverseCosTheta,
                               double ViewReverseSinTheta, double _2ImgRotMrCX, double ImgReverseCosTheta,
                               double ImgReverseSinTheta) const;

  // ---- sizes and displacements ---------------------------------------------------------------

  int32_t CanvasToRealSize(const TRastView& aView, int32_t n) const;  // Round(n / S)
  double CanvasToRealSize_TFloat(const TRastView& aView, int32_t n) const;
  int32_t RealToCanvasSize(const TRastView& aView, int32_t n) const;  // Round(n * S)
  int32_t RealToCanvasSizeA(const TRastView& aView, double x) const;  // of Round(x)
  double RealToCanvasSizeB(const TRastView& aView, double x) const;
  // Each component's size converted, its sign kept.
  TPoint CanvasToRealDXY(const TRastView& aView, int32_t cnvDX, int32_t cnvDY) const;
  // A canvas displacement as a vector: the view's mirror and rotation undone, divided by the
  // scale, and with a transform its mirror, rotation and scales undone too (no shift and no
  // centre: a displacement has no position).
  TPoint CanvasToImageDXY(const TRastView& aView, const TImageTransform* pImgTransform, int32_t cnvDX,
                          int32_t cnvDY) const;

  // ---- rectangles ----------------------------------------------------------------------------
  // The bounding box of the four converted corners.

  void CanvasToRealMinMax(const TRastView& aView, int32_t cnvMinX, int32_t cnvMinY, int32_t cnvMaxX,
                          int32_t cnvMaxY, int32_t& rlMinX, int32_t& rlMinY, int32_t& rlMaxX, int32_t& rlMaxY) const;
  TRect CanvasToRealMinMax(const TRastView& aView, const TRect& aCnvRect) const;
  TRect CanvasToRealMinMax(const TRastView& aView, const TFRect& aCnvRect) const;  // rounded first
  TRect CanvasToRealMinMax(const TRastView& aView, const TRectF& aCnvRect) const;  // rounded first
  TRect CanvasToRealMinMaxA(const TRastView& aView, double cnvMinX, double cnvMinY, double cnvMaxX,
                            double cnvMaxY) const;
  void RealToCanvasMinMax(const TRastView& aView, int32_t rlMinX, int32_t rlMinY, int32_t rlMaxX, int32_t rlMaxY,
                          int32_t& cnvMinX, int32_t& cnvMinY, int32_t& cnvMaxX, int32_t& cnvMaxY) const;
  TRect RealToCanvasMinMax(const TRastView& aView, const TRect& aRlRect) const;
  TRect RealToCanvasMinMax(const TRastView& aView, const TFRect& aRlRect) const;  // rounded first
  TRect RealToCanvasMinMax(const TRastView& aView, const TRectF& aRlRect) const;  // rounded first
  TRect RealToCanvasMinMaxA(const TRastView& aView, double rlMinX, double rlMinY, double rlMaxX,
                            double rlMaxY) const;
  TRect ImageToCanvasMinMax(const TRastView& aView, const TImageTransform* pImgTransform,
                            const TRect& aImgRect) const;
  TRect CanvasToImageMinMax(const TRastView& aView, const TImageTransform* pImgTransform,
                            const TRect& aCnvRect) const;
  // Scaled, turned as a rectangle about the transform's centre, mirrored, shifted.
  TRect ImageToRealMinMax(const TImageTransform* pImgTransform, const TRect& aImgRect) const;
  // The image-space bounding box of a real rectangle (the four corners through RealToImageXY).
  TRect RealToImageMinMax(const TImageTransform* pImgTransform, const TRect& aRlRect) const;

  // ---- merging an image transform into a view --------------------------------------------------

  // Puts into aMerged a view that shows the untransformed image as aView shows the transformed
  // one, so painting can skip the per-pixel transform. The merge knows one scale and turns and
  // mirrors about the real origin; it is True only where that is the whole transform (equal
  // scales above 0, a centre at the origin or no turn and no mirror, no mirror under a turned
  // view). On False aMerged still holds the approximation, and callers convert pixel by pixel.
  bool Merge_TRastView_TImageTransForm0(const TImageTransform& aImgTransform, const TRastView& aView,
                                        TRastView& aMerged) const;

  // ---- view history ----------------------------------------------------------------------------
  // A view list holds pointers to TRastView records the list owns (new / delete).

  // Appends a copy of aView; with blDeleteExistOld a matching entry (Exists_TRastView) goes
  // first; with pLimitCount the oldest entries go while there are more than max(*pLimitCount, 0).
  void Add_TRastView(TList* aViewList, const TRastView& aView, bool blDeleteExistOld,
                     const int32_t* pLimitCount) const;
  // The first entry whose centre lies less than 50 units away (rounded), whose width differs by
  // less than 50 and whose degree by less than 2. existId is its index, or -1.
  bool Exists_TRastView(TList* aViewList, const TRastView& aView, int32_t& existId) const;
  void Del_TRastView(TList* aViewList, int32_t aDelID) const;
  void Clear_TRastViewList(TList* aViewList) const;

  // Writes the list as a ".vhi" file, replacing the file whole (a reader never sees half of it,
  // and a failed write leaves the old file). False for a nil or empty list; a write error raises
  // EInOutError.
  bool SaveViewHistry0(TList* aViewList, const String& aFn);
  // Empties the list and reads the file into it. False for a nil list, a missing file or a file
  // without a usable view; a file that exists but cannot be read raises EInOutError. Lines that
  // are not views are skipped and reported in one message box.
  bool LoadViewHistry0(TList* aViewList, const String& aFn);
  // The same after asking the user for the file name, returned in aFn.
  bool SaveViewHistry1(TList* aViewList, String& aFn);
  bool LoadViewHistry1(TList* aViewList, String& aFn);

protected:
  friend class TOneInstance<TAbstractRastViewControler>;
  TRastViewControler() = default;
  void Init() override;
};

// The process's one controller, from the module's start step to its stop step.
extern TRastViewControler* RastViewControler;

void StartRastViewControl();
void StopRastViewControl();

namespace detail {

// The ".vhi" text: one view a line, 23 values each followed by a comma, decimals written with a
// "." whatever the process's decimal separator.
std::string ViewHistoryLine(const TRastView& aView);

// What reading a ".vhi" text found.
struct TViewHistoryRead {
  int32_t Views = 0;         // usable views appended
  int32_t BadLines = 0;      // lines that were not usable views (blank lines do not count)
  int32_t FirstBadLine = 0;  // its number, from 1
  std::string FirstBadText;  // its text, cut short and with anything unprintable replaced
};
// Called every 5000 lines with the bytes read so far.
using TViewHistoryProgress = std::function<void(size_t BytesRead)>;
// Appends the usable views of Text to Views. Any bytes are read without harm: lines with too few
// or too many values, numbers that do not fit, hex, NaN, NUL bytes and a byte-order mark leave
// the line unread. Decimals may be written with "." or with ",".
TViewHistoryRead ReadViewHistoryText(std::string_view Text, std::vector<TRastView>& Views,
                                     const TViewHistoryProgress& Progress = {});
// A finite positive scale, a finite degree, sizes of at least 1 and every minimum at most its
// maximum.
bool IsUsableView(const TRastView& aView);

}  // namespace detail
