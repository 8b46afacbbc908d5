// The raster special effects: geometric distortions (fish-eye, ripple, melt, shear, twist) and
// two effects on binary images (skeleton by thinning, outline).
//
// The distortions are inverse mappings: every pixel of the result takes the colour of a source
// position computed from it, fetched from a private copy of the input. 24-bit and 32-bit images
// fetch the nearest pixel (or GetRGB_Interpolation when FUseInterpolation is set), clamped into
// the image; 8-bit images fetch the nearest colour index. The effects always process the whole
// image; the rectangle given to the _TBitmap members is only recorded for the call.
//
// Results: False, the bitmap unchanged, for an absent or empty bitmap, another pixel format than
// the member's, a zero amount where one is refused, an outline of an image smaller than 3 x 3
// and a random melt of frequency 0.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastTypeDefine.h"
#include "Runtime/EnumSet.h"
#include "Runtime/OneInstance.h"

#include <cstdint>

enum TShearType : uint8_t { stHorizontal, stVertical };
using TShearSet = TEnumSet<TShearType, 2>;
enum TMeltMode : uint8_t { mmSine, mmRandom };

class TAbstractRastSFXer : public TOneInstance<TAbstractRastSFXer> {
protected:
  friend class TOneInstance<TAbstractRastSFXer>;
  TAbstractRastSFXer() = default;
};

class TRastSFXer : public TAbstractRastSFXer {
public:
  static TRastSFXer* Create() { return CreateInstance<TRastSFXer>(); }

  // Progress of the thinning (empty: none).
  TRunningProgressProc FOnRunningProgress;
  // Kept for callers; these effects write no log.
  TOnOutputLogInfoProc FOnOutputLogInfo;
  // Colours are fetched by GetRGB_Interpolation instead of GetRGB_Normal (24 and 32 bits).
  bool FUseInterpolation = false;
  // The rectangle given to the running _TBitmap member; absent otherwise.
  const TRect* FPActImageProcessMinMax = nullptr;

  // Magnifies the centre: r' = (1 - k) r + k (e^(ln(cx + 1) r / cx) - 1), k = aMount / 255.
  // aMount 0 gives False.
  LongBool FishEye_TBitmap(TBitmap* aBmp, uint8_t aMount, const TRect* pPrcMinMax);
  LongBool FishEye_TBitmap24(TBitmap* aBmp, uint8_t aMount);
  LongBool FishEye_TBitmap32(TBitmap* aBmp, uint8_t aMount);
  LongBool FishEye_TBitmap8(TBitmap* aBmp, uint8_t aMount);
  // Rings: r' = r + amplitude sin(r (pi/2) / cx frequency).
  LongBool Ripple_TBitmap(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, const TRect* pPrcMinMax);
  LongBool Ripple_TBitmap24(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude);
  LongBool Ripple_TBitmap32(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude);
  LongBool Ripple_TBitmap8(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude);
  // Each column shifted vertically: by a sine wave, or by a random walk (frequency 1..255).
  LongBool Melt_TBitmap(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method,
                        const TRect* pPrcMinMax);
  LongBool Melt_TBitmap24(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method);
  LongBool Melt_TBitmap32(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method);
  LongBool Melt_TBitmap8(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method);
  // Shears about the centre; a strength of 127 shears nothing, 0 and 254 by -1 and +1.
  LongBool Shear_TBitmap(TBitmap* aBmp, uint8_t strengthH, uint8_t strengthV, TShearSet shears,
                         const TRect* pPrcMinMax);
  LongBool Shear_TBitmap24(TBitmap* aBmp, uint8_t strengthH, uint8_t strengthV, TShearSet shears);
  LongBool Shear_TBitmap32(TBitmap* aBmp, uint8_t strengthH, uint8_t strengthV, TShearSet shears);
  LongBool Shear_TBitmap8(TBitmap* aBmp, uint8_t strengthH, uint8_t strengthV, TShearSet shears);
  // Turns each ring by r / (256 - aMount) and the whole image by a quarter turn; source
  // coordinates outside the image wrap around. aMount 0 gives False.
  LongBool Twist_TBitmap(TBitmap* aBmp, uint8_t aMount, const TRect* pPrcMinMax);
  LongBool Twist_TBitmap24(TBitmap* aBmp, uint8_t aMount);
  LongBool Twist_TBitmap32(TBitmap* aBmp, uint8_t aMount);
  LongBool Twist_TBitmap8(TBitmap* aBmp, uint8_t aMount);
  LongBool Twist_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                            int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const;
  LongBool Twist_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                            int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const;
  LongBool Twist_Scanline8(const TPConstRGB8sArray& oScanLines, const TPConstRGB8sArray& nScanLines,
                           int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const;
  // Thins the foreground (every pixel not of the canvas colour: pCanvasColor's 24 bits, or the
  // top-left pixel's when absent) to a one-pixel-wide black skeleton on white.
  LongBool Skeleton_TBitmap(TBitmap* aBmp, const TColor* pCanvasColor, const TRect* pPrcMinMax);
  LongBool Skeleton_TBitmap24(TBitmap* aBmp, const TColor* pCanvasColor);
  LongBool Skeleton_TBitmap32(TBitmap* aBmp, const TBGR32* pCanvasColor);
  LongBool Skeleton_TBitmap8(TBitmap* aBmp, const TColor* pCanvasColor);
  // 8 bits: keeps the outlines of the areas that differ from the background (the index of pixel
  // (1, 1), whose colour becomes (1, 1, 1)); the border becomes background. 24 and 32 bits: False.
  LongBool Outline_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax);
  LongBool Outline_TBitmap24(TBitmap* aBmp);
  LongBool Outline_TBitmap32(TBitmap* aBmp);
  LongBool Outline_TBitmap8(TBitmap* aBmp);

protected:
  friend class TOneInstance<TAbstractRastSFXer>;
  TRastSFXer() = default;
  void Init() override;
};

// The process's one effects manager, from the module's start step to its stop step.
extern TRastSFXer* RastSFXer;

void StartRastSFX();
void StopRastSFX();
