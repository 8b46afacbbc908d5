// The process dispatcher of the raster processor: one TImageProcess record run on a bitmap, and
// the names and parameter counts shown for a process.
#include "RastLib/RastProcess.h"

#include "RastLib/RastFilt.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastSFX.h"
#include "Runtime/SysString.h"

#include <variant>

namespace {

// Hole and fill colours of ipFillHole.
constexpr TColor FillHoleHoleColor = 0x000000;
constexpr TColor FillHoleFillColor = 0xFFFFFF;
// The cut that makes an image binary before its skeleton is taken.
constexpr uint8_t SkeletonThreshold = 125;
// The ratio ipGray passes to the weighted gray.
constexpr double GrayWeightRatio = 0.5;

// Pixel formats a process may switch a bitmap to: 1, 8, 24 and 32 bits.
bool IsProcessFormat(int32_t Ordinal) {
  // Compared as ordinals, so the same test serves both the bitmap's own format and a sub-mode byte
  // that holds the format ipPixelFormat asks for.
  return Ordinal == pf1bit || Ordinal == pf8bit || Ordinal == pf24bit || Ordinal == pf32bit;
}

}  // namespace

// Runs the one process aImgPrc names on aBmp and returns its result. The operation is chosen by
// igMainMode and, for most modes, by igSubMode. It returns false for an absent or empty bitmap, a
// pixel format other than 1, 8, 24 or 32 bits, an unknown mode or sub-mode, or a missing
// RastFilter, RastSFXer or aBmp2. pValidMinMax is passed on unchanged as R.
LongBool TRastProcessor::ImageProcess0(TBitmap* aBmp, const TImageProcess& aImgPrc, TBitmap* aBmp2,
                                       const TRect* pValidMinMax) {
  if (!aBmp || aBmp->Empty()) return false;
  const TPixelFormat Format = aBmp->PixelFormat();
  // Refused before the copy below is made, so a bitmap in another format is never copied.
  if (!IsProcessFormat(Format)) return false;
  // V reads parameter i as an integer, and B and S narrow it with a plain cast and no clamping: V
  // = 300 gives B = 44, and V = 40000 gives S = -25536.
  auto V = [&](size_t i) { return ImageProcessVarToInt(aImgPrc.igVars[i]); };
  auto B = [&](size_t i) { return static_cast<uint8_t>(V(i)); };
  auto S = [&](size_t i) { return static_cast<int16_t>(V(i)); };
  const uint8_t Sub = aImgPrc.igSubMode;
  const TRect* R = pValidMinMax;
  // The untouched copy that filters and window statistics read from: the call's own, since the
  // shared scratch bitmaps may be the caller's argument and the filters use them themselves.
  TBitmap Untouched(*aBmp);

  switch (aImgPrc.igMainMode) {
    case ipNone:
    case ipAlphaValue: return false;
    case ipFilterBox: {
      // get_if yields null unless slot 0 holds the TRasFilterBox alternative, so any other
      // parameter type is refused here.
      const auto* Kernel = std::get_if<TRasFilterBox>(&aImgPrc.igVars[0]);
      // A divisor of 0 would divide every sum by zero.
      if (!Kernel || Kernel->empty() || V(1) == 0 || !RastFilter) return false;
      // The untouched copy is the source and aBmp is the destination, so the filter reads
      // neighbours this pass has not yet written.
      return RastFilter->FilterBox_TBitmap(&Untouched, *Kernel, V(1), aBmp, R);
    }
    case ipGray:
      switch (Sub) {
        case gmDichotomy: return Dichotomy_TBitmap(aBmp, B(0), false, R);
        case gmGrayScale: return GrayScale_TBitmap(aBmp, gsRGB, R);
        case gmGrayLevel: return GrayLevelize_TBitmap(aBmp, V(0), gsRGB, R);
        case gmGrayInterval: return GrayInterval_TBitmap(aBmp, B(0), B(1), R);
        case gmGrayWeight: return GrayScaleWeight_TBitmap(aBmp, GrayWeightRatio, R);
        default: return false;
      }
    case ipSetRGB:
      switch (Sub) {
        case srAdd: return AddRGB_TBitmap(aBmp, S(0), S(1), S(2), R);
        case srDelete: return DeleteRGB_TBitmap(aBmp, B(0), B(1), B(2), V(3), V(4), V(5), R);
        case srExtract: return ExtractRGB_TBitmap(aBmp, B(0), B(1), B(2), V(3), V(4), V(5), R);
        case srSmooth: return RGBSmooth_TBitmap(aBmp, V(0), R);
        case srAverage: return SetAverageRGB_TBitmap(aBmp, B(0), B(1), B(2), R);
        default: return false;
      }
    case ipColorLevel: return ColorLevelize_TBitmap(aBmp, V(0), R);
    case ipBriCtrSat: {
      // Each adjustment works on the previous one's output. Holding each result in its own local
      // means a failing step does not skip the later ones, and the mode succeeds only if all three
      // did.
      const bool b = !!Brightness_TBitmap(aBmp, S(0), R);
      const bool c = !!Contrast_TBitmap(aBmp, S(1), R);
      const bool s = !!Saturation_TBitmap(aBmp, S(2), R);
      return b && c && s;
    }
    case ipReduceColor:
      switch (Sub) {
        case rcPalette: return ReduceColorNum_TBitmap(aBmp, V(0), nullptr);
        case rcPosterize:
          return Posterize_TBitmap(aBmp, aImgPrc.igRGBChannels, B(0), B(1), B(2), V(3) != 0, R);
        default: return false;
      }
    case ipMeanMedian:
      // Sub-modes above mmMax are refused before the cast, so the enum only ever receives values
      // up to mmMax.
      if (Sub > mmMax) return false;
      return MeanMedian_TBitmap(&Untouched, aBmp, static_cast<TMeanMedianMode>(Sub), V(0), R);
    case ipPixel:
      switch (Sub) {
        case pmPixelize: return Pixelize_TBitmap(aBmp, V(0), R);
        case pmNoise: return Noise_TBitmap(aBmp, V(0), R);
        case pmMosaic: return Mosaic_TBitmap(aBmp, V(0), R);
        default: return false;
      }
    case ipEroDilation:
      switch (Sub) {
        case edErosion: return Erosion_TBitmap(aBmp, V(0), R);
        case edDilation: return Dilation_TBitmap(aBmp, V(0), R);
        default: return false;
      }
    case ipInvert: return Invert_TBitmap(aBmp, R);
    case ipBlur:
      switch (Sub) {
        case bmGaussian: return GaussianBlur_TBitmap(aBmp, V(0), R);
        case bmSplit: return SplitBlur_TBitmap(aBmp, V(0), R);
        default: return false;
      }
    case ipSFX:
      if (!RastSFXer) return false;
      switch (Sub) {
        case smSkeleton: {
          // The skeleton thins a binary image: the image is cut at 125 first.
          const TColor Canvas = static_cast<TColor>(0xFFFFFFFF);
          // The && stops at a failed threshold, so the skeleton is only taken from a bitmap that
          // was made binary. Canvas is handed over by address.
          return Dichotomy_TBitmap(aBmp, SkeletonThreshold, false, R) && RastSFXer->Skeleton_TBitmap(aBmp, &Canvas, R);
        }
        case smRipple: return RastSFXer->Ripple_TBitmap(aBmp, B(0), B(1), R);
        case smFishEye: return RastSFXer->FishEye_TBitmap(aBmp, B(0), R);
        case smOutline: return RastSFXer->Outline_TBitmap(aBmp, R);
        case smTwist: return RastSFXer->Twist_TBitmap(aBmp, B(0), R);
        case smMelt: return RastSFXer->Melt_TBitmap(aBmp, B(0), B(1), mmSine, R);
        case smShear: return RastSFXer->Shear_TBitmap(aBmp, B(0), B(1), TShearSet{stHorizontal, stVertical}, R);
        default: return false;
      }
    case ipDifference: {
      if (!aBmp2) return false;
      int64_t Differ = 0;
      // aBmp2 goes first and aBmp second. The measure written to Differ is dropped, and only the
      // success is returned.
      return Difference_TBitmap(aBmp2, aBmp, Differ, V(0), V(1), V(2), nullptr, nullptr, R, nullptr, true);
    }
    case ipDetectSkin:
      return ExtractSkinColor_TBitmap(aBmp, B(0), B(1), static_cast<uint16_t>(V(2)), static_cast<uint16_t>(V(3)), R);
    case ipFillHole: return FillHole_TBitmap(aBmp, FillHoleHoleColor, FillHoleFillColor, R);
    case ipPixelFormat:
      // Only the formats the raster operations handle; any other ordinal is refused.
      if (!IsProcessFormat(Sub)) return false;
      // The bitmap is converted in place, and success is reported without a further check.
      aBmp->SetPixelFormat(static_cast<TPixelFormat>(Sub));
      return true;
    case ipRgbSegment: {
      // As with ipMeanMedian, values past csSqrRgbTol are refused before the enum cast. The
      // segment count written to ColorNum is dropped.
      if (Sub > csSqrRgbTol) return false;
      int32_t ColorNum = 0;
      return ColorSegment_TBitmap(aBmp, V(0), V(1), V(2), ColorNum, static_cast<TColorSegmentMode>(Sub), R);
    }
  }
  return false;
}

// Builds the name from the main mode's entry in ImageProcessModeNames. For the listed modes it
// then appends "-" and the sub-mode name that RastManager gives for that mode and sub-mode.
void TRastProcessor::GetImageEffectName(const TImageProcess& aImgPRc, String& aName) const {
  const TImageProcessMode m = aImgPRc.igMainMode;
  const int32_t i = static_cast<int32_t>(m);
  // A mode outside 0..ImageProcessModeCount-1 gets an empty name instead of a read past the table,
  // and falls to default, so the name stays empty.
  aName = i >= 0 && i < ImageProcessModeCount ? ImageProcessModeNames[static_cast<size_t>(i)] : String();
  switch (m) {
    case ipGray:
    case ipSetRGB:
    case ipBriCtrSat:
    case ipReduceColor:
    case ipMeanMedian:
    case ipPixel:
    case ipEroDilation:
    case ipBlur:
    case ipSFX:
    case ipPixelFormat: {
      String Sub;
      RastManager->Get_TImageProcess_SubModeName(m, aImgPRc.igSubMode, Sub);
      aName += u"-";
      aName += Sub;
      break;
    }
    default: break;
  }
}

// Gives how many of igVars a process shows as parameters, by main mode and sub-mode; modes not
// listed get one. Example: ipSetRGB gives 6 for srDelete, 3 for srAdd and 1 for srSmooth.
int32_t TRastProcessor::VariableCount_TIImageProcess(const TImageProcess& aImgPrc) const {
  const uint8_t s = aImgPrc.igSubMode;
  switch (aImgPrc.igMainMode) {
    case ipFilterBox: return 2;
    case ipGray: return s == gmGrayInterval ? 2 : 1;
    case ipSetRGB:
      if (s == srAdd || s == srAverage) return 3;
      if (s == srDelete || s == srExtract) return 6;
      return 1;
    case ipReduceColor: return s == rcPosterize ? 4 : 1;
    case ipPixel: return s == pmMosaic ? 0 : 1;
    case ipInvert:
    case ipFillHole: return 0;
    case ipSFX:
      if (s == smRipple || s == smMelt || s == smShear) return 2;
      return s == smOutline ? 0 : 1;
    case ipDifference: return 3;
    case ipDetectSkin: return 4;
    case ipRgbSegment: return 2;
    default: return 1;
  }
}
