// The shared vocabulary of the raster imaging library: pixel and colour records, row-pointer
// arrays, the bitmap descriptor, raw images, view, transform, sprite and pattern records, the
// image-process and image-effect records of a processing pipeline, the enumerations that select
// operations, and the two name tables filled at start-up.
//
// The 32-bit pixel is called TBGR32 here: it is the toolkit's TRGBQuad (blue, green, red,
// reserved), so colour tables pass between bitmaps and the raster code unchanged, and no name of
// the Windows headers is declared twice in a file that includes both.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/EnumSet.h"
#include "Runtime/SysString.h"
#include "Runtime/Types.h"
#include "Toolkit/Colors.h"
#include "Toolkit/Graphics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

class TList;

// ---- enumerations ----------------------------------------------------------------------------

enum TRasPaintMode : uint8_t { rmOr, rmXor, rmSrc, rmAnd, rmNotSrc, rmAddition, rmSubtraction };
enum TPatternType : int32_t { pTImage, ptCrossMark, ptCircle, ptCorner, ptBlob, ptCrossMarkDirect, ptCircleDirect };
enum TBmpAlign : uint8_t {
  baCentral, baLeft, baTop, baRight, baBottom, baLeftTop, baRightTop, baLeftBottom, baRightBottom
};
enum THSVMode : uint8_t { cHue, cSaturation, cValue };
enum TRGBChannel : uint8_t { chRed, chGreen, chBlue };
// gsRGB: gray = channel mean; gsHSV: gray = V of HSV (the largest channel).
enum TGrayScaleMethod : uint8_t { gsRGB, gsHSV };
enum TLogicMode : uint8_t { lmOr, lmAnd, lmXor, lmNot };
enum TBriCtrSatmode : uint8_t { bcsBrightness, bcsContrast, bcsSaturation };
enum TMeanMedianMode : uint8_t { mmMean, mmMedian, mmMin, mmMax };
enum TEroDilationMode : uint8_t { edErosion, edDilation };
enum TBlurMode : uint8_t { bmGaussian, bmSplit };
enum TReduceColorMode : uint8_t { rcPalette, rcPosterize };
enum TGrayMode : uint8_t { gmDichotomy, gmGrayScale, gmGrayLevel, gmGrayInterval, gmGrayWeight };
enum TSetRgbMode : uint8_t { srAdd, srDelete, srExtract, srSmooth, srAverage };
enum TPixelMode : uint8_t { pmPixelize, pmNoise, pmMosaic };
enum TSFXMode : uint8_t { smSkeleton, smRipple, smFishEye, smOutline, smTwist, smMelt, smShear };
enum TColorSegmentMode : uint8_t { csRgbTol, csSqrRgbTol };
enum TImageProcessMode : int32_t {
  ipNone, ipFilterBox, ipGray, ipSetRGB, ipColorLevel, ipBriCtrSat, ipReduceColor, ipMeanMedian, ipPixel,
  ipEroDilation, ipInvert, ipBlur, ipSFX, ipDifference, ipDetectSkin, ipFillHole, ipPixelFormat, ipRgbSegment,
  ipAlphaValue
};
enum TFilterMethod : uint8_t {
  fmEdgeDetect, fmEdgeDetectEX, fmLaplace, fmHipass, fmSharpen, fmSoften, fmEdgeEnhance, fmGauss, fmDryPaint,
  fmDryPaintLight, fmMonoType, fmColorPencil, fmColorEmboss, fmBlur, fmBurn, fmColorNoise, fmBump, fmPrewittV,
  fmPrewittH, fmSobelV, fmSobelH, fmDilation, fmMean
};
enum TImageType : int32_t { itRGB24, itRGBA32 };

inline constexpr int32_t ImageProcessModeCount = 19;
inline constexpr int32_t FilterMethodCount = 23;

using TRGBChannels = TEnumSet<TRGBChannel, 3>;
using TImageProcessModes = TEnumSet<TImageProcessMode, ImageProcessModeCount>;
using TDynImageProcessModes = std::vector<TImageProcessMode>;  // where order matters

// ---- pixels and colours ----------------------------------------------------------------------

struct TBGR24 {
  uint8_t B, G, R;
  friend constexpr bool operator==(const TBGR24&, const TBGR24&) = default;
};
static_assert(sizeof(TBGR24) == 3, "a 24-bit pixel has no padding");
using PBGR24 = TBGR24*;

using TBGR32 = TRGBQuad;  // blue, green, red, reserved (alpha)
using PBGR32 = TBGR32*;

using TColorTable = std::array<TBGR32, 256>;
static_assert(sizeof(TColorTable) == 1024);
using PColorTable = TColorTable*;
using PColor = TColor*;

using THistogramTable = std::array<uint32_t, 256>;

// ---- rows ------------------------------------------------------------------------------------

// Widest row any row-based operation accepts.
inline constexpr int32_t MaxRowPixels = 5000000;

// A row is reached through a pointer to its first element; the arrays of row pointers index the
// image top-down (element 0 = the top row) whatever the order of the rows in memory. They do not
// own the pixels and are valid while the image's memory is neither freed nor reallocated.
// The row types themselves, bounded at the widest row; only ever reached through pointers.
using TConstBGR24s = TBGR24[MaxRowPixels];
using TConstBGR32s = TBGR32[MaxRowPixels];
using TConstRGB8s = uint8_t[MaxRowPixels];
using PConstBGR24s = TBGR24*;
using PConstBGR32s = TBGR32*;
using PConstRGB8s = uint8_t*;
using TPConstBGR24sArray = std::vector<PConstBGR24s>;
using TPConstBGR32sArray = std::vector<PConstBGR32s>;
using TPConstRGB8sArray = std::vector<PConstRGB8s>;

using TDynBGR24s = std::vector<TBGR24>;
using TDynBGR32s = std::vector<TBGR32>;
using TDynIntColors = std::vector<int32_t>;  // 0x00BBGGRR; -1 = no pixel
using TGridIntColors = std::vector<TDynIntColors>;  // [row][column]

// ---- bitmap descriptor and raw image ---------------------------------------------------------

struct TScan0Param {
  TBitmap* spBmp = nullptr;  // not owned
  TPixelFormat spPxlFormat = pfDevice;
  uint8_t* spScan0 = nullptr;  // the first row in memory (the bottom row when spDIBUpWard)
  int32_t spRowBytes = 0;
  int32_t spBytesPerPixel = 0;  // 0 for one-bit images
  int32_t spBitsPerPixel = 0;
  LongBool spDIBUpWard;
};

// A self-contained pixel buffer, rows bottom to top. itRGB24: red, green, blue per pixel, rows
// padded with zeros to 4 bytes; itRGBA32: 4 bytes per pixel, no padding. pData is freed by the
// raster manager.
struct TImageRaw {
  TImageType ImgTp = itRGB24;
  int32_t ImgW = 0, ImgH = 0;
  uint8_t* pData = nullptr;
  uint32_t DataByte = 0;
};

// Bytes of one row of a raw image of this type and width (64 bits: never wraps).
int64_t ImageRawStride(TImageType aType, int64_t aWidth);

// ---- transform, view, sprite, pattern --------------------------------------------------------

struct TImageTransform {
  int32_t ImgRotMrCX = 0, ImgRotMrCY = 0;
  float ImgScaleX = 0, ImgScaleY = 0;
  float ImgZRotateDegree = 0;
  LongBool ImgMirrorX;
  int32_t ImgShiftX = 0, ImgShiftY = 0;
};
using PImageTransform = TImageTransform*;

// One view of an image on a canvas. Each group is one rectangle or point, its fields also named
// one by one; the top field of a rectangle holds the larger Y.
struct TRastView {
  float ViewDegree = 0;
  LongBool ViewMirrorX;
  float ScaleCanvasDivReal = 0;
  union {
    __extension__ struct { int32_t VMinX, VMaxY, VMaxX, VMinY; };
    TRect VMinMax{};
  };
  union {
    __extension__ struct { int32_t ZMinX, ZMaxY, ZMaxX, ZMinY; };
    TRect ZMinMax{};
  };
  union {
    __extension__ struct { int32_t ZW, ZH; };
    TPoint ZWH{};
  };
  union {
    __extension__ struct { int32_t ZCX, ZCY; };
    TPoint ZCXY{};
  };
  union {
    __extension__ struct { int32_t ZCnvMinX, ZCnvMaxY, ZCnvMaxX, ZCnvMinY; };
    TRect ZCnvMinMax{};
  };
  union {
    __extension__ struct { int32_t ZCnvW, ZCnvH; };
    TPoint ZCnvWH{};
  };
  union {
    __extension__ struct { int32_t ZCnvCX, ZCnvCY; };
    TPoint ZCnvCXY{};
  };
};
using PRastView = TRastView*;

struct TRastSprite {
  String rsFullFileName;
  String rsName;
  TBitmap* rsBmp = nullptr;  // owned
};

struct TPatternData {
  String pdName;
  TBitmap* pdBmp = nullptr;  // owned
  TRect pdImgMinMax{};
  TPatternType pdPatternTp = pTImage;
  PVecPoint pdR2vPxlsHead = nullptr, pdR2vPxlsTail = nullptr;
  void* pdPR2vBlobsGroup = nullptr;  // owned by the caller
  TFPoint pdCXY{};
  TShapeStates pdStates;
  TFPoint pdAnchorXY{};
  TFLine pdSkeleton{};
  double pdSkeletonDegree = 0;
  TFRect pdCalibratedMinMax{};
  double pdArea = 0;
  TColor pdBlobColor = 0;
  double pdMatchScore = 0;
  uint32_t pdUniqueID = 0;
  TFPoint pdGlobalCXY{}, pdGlobalMachCXY{}, pdFindMachXY{};
  int32_t pdFoundPatternCount = 0;
  TList* pdMovingXYLst = nullptr;  // owned
  TFPoint pdFindXY{}, pdLastXY{};
  double pdFindDegree = 0, pdLastDegree = 0;
  TFPoint pdSkeletonNormal{};
  TList* pdCornersLst = nullptr;  // owned
  double pdCalibratedAreaRatio = 0;
  int32_t pdConvexPointNum = 0, pdConcavePointNum = 0, pdDummyInteger = 0, pdDummyInteger1 = 0;
  double pdDummyFloat = 0;
  // A circle pattern's radius, or the two lines of a corner pattern.
  union {
    double pdCircleRad;
    TFLine pdCornerLines[2];
    uint8_t pdSharedArea[96]{};
  };
};
static_assert(sizeof(TFLine[2]) == 96, "the corner lines fill the shared area");

// ---- image processes -------------------------------------------------------------------------

using TRasFilterBox = std::vector<std::vector<int16_t>>;  // [row][column]
using T3DRasFilterBox = std::array<std::array<int16_t, 3>, 3>;  // rows top to bottom
static_assert(sizeof(T3DRasFilterBox) == 18);

// One parameter of an image process: an integer (also a colour, 0x00BBGGRR), a Boolean or a kernel.
using TImageProcessVar = std::variant<int32_t, bool, TRasFilterBox>;
// The parameter as an integer: itself, -1 for true and 0 for false, 0 for a kernel.
int32_t ImageProcessVarToInt(const TImageProcessVar& aVar);

struct TImageProcess {
  String igName;
  TImageProcessMode igMainMode = ipNone;
  uint8_t igSubMode = 0;  // the ordinal of the main mode's sub-mode enumeration
  TShapeStates igStates;
  TRGBChannels igRGBChannels;
  std::array<TImageProcessVar, 6> igVars{};  // each the integer 0 when fresh
};
using TDynImageProcesses = std::vector<TImageProcess>;

struct TImageEffect {
  String ieName;
  TShapeStates ieStates;
  TBitmap* ieThumbBmp = nullptr;  // owned
  TDynImageProcesses ieImagePrcs;
};
using PImageEffect = TImageEffect*;

// ---- neighbourhood callbacks of the 3 x 3 box operations -------------------------------------

using T3x3BGR24Func = std::function<TBGR24(const TDynBGR24s&)>;
using T3x3BGR32Func = std::function<TBGR32(const TDynBGR32s&)>;
using T3x3IntFunc = std::function<uint8_t(const TDynIntegers&)>;

// ---- name tables, filled by the start step ---------------------------------------------------

// Display names of TImageProcessMode by ordinal.
extern std::array<String, ImageProcessModeCount> ImageProcessModeNames;
// Names of the image-transform kinds: none, shift, rotate, mirror, scale.
extern std::array<String, 5> ImageTransformNames;

void StartRastTypeDefine();
void StopRastTypeDefine();
