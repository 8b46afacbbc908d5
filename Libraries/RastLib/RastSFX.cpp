/*
 * Applies geometric effects and thinning to 8-, 24- and 32-bit bitmaps in place. Fish-eye, ripple,
 * shear, twist and melt each turn a target pixel into a source coordinate, and MapBitmap fills
 * every target pixel from an untouched copy of the image. Skeleton marks the foreground, thins it
 * pass by pass and repaints it black on white; outline clears the inside of runs in 8-bit images.
 * Each _TBitmap member checks for a non-empty image, keeps pPrcMinMax in FPActImageProcessMinMax
 * only while it runs, and hands off to the member for the image's format. Copies and row arrays
 * come from the RastManager global, and the 32-bit skeleton compares colours through RastQueryer.
 */
#include "RastLib/RastSFX.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastQuery.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Set by StartRastSFX and reset to null by StopRastSFX.
TRastSFXer* RastSFXer = nullptr;

namespace {

// Kept in long double, like the rest of the coordinate arithmetic.
constexpr long double Pi = std::numbers::pi_v<long double>;
// Coordinates this close to zero count as zero.
constexpr long double Tolerance = 1e-8L;
// Thinning reports progress once per this many listed pixels.
constexpr size_t ProgressEvery = 100000;

// atan2 as these effects define it: a quarter turn (signed like a) when b is about zero,
// otherwise arctan(a / b), half a turn more when b is negative.
long double Angle(long double a, long double b) {
  // The near-zero case avoids dividing by b; for a = 0 the result is a positive quarter turn.
  if (std::fabs(b) < Tolerance) return a >= 0 ? Pi / 2 : -Pi / 2;
  // For b < 0 the added half turn moves the result into the left half-plane: a = 1, b = -1 gives
  // atan(-1) + Pi = 3Pi/4.
  const long double t = std::atan(a / b);
  return b < 0 ? t + Pi : t;
}

struct TPt {
  int32_t x, y;
};

// The centre of the polar frame (32-bit floats) and a source pixel from a radius and an angle.
struct TPolar {
  // Half the size without subtracting one, so W = 5 gives cx = 2.5. TwistSource uses (W - 1) / 2
  // instead, which is 2.
  float cx, cy;
  TPolar(int32_t W, int32_t H) : cx(float(W) / 2), cy(float(H) / 2) {}
  // r and theta of the target pixel (x, y), y upward.
  void Of(int32_t x, int32_t y, long double& r, long double& Theta) const {
    // dy is measured upward from the centre, so Source subtracts the sine term to return to row
    // order.
    const long double dx = x - (long double)cx, dy = (long double)cy - y;
    r = std::sqrt(dx * dx + dy * dy);
    Theta = Angle(dy, dx);
  }
  TPt Source(long double r, long double Theta) const {
    // Rounds to the nearest pixel. The result may fall outside the image; the fetch functions
    // receive it as it is.
    return {int32_t(Round(cx + r * std::cos(Theta))), int32_t(Round(cy - r * std::sin(Theta)))};
  }
};

// A coordinate outside 0..Size-1 wrapped around as the twist does it.
int32_t Wrap(int64_t u, int32_t Size) {
  // Negative values count down from the far edge: Size 10 maps -3 to 6 and -10 to 9.
  if (u < 0) return int32_t(Size - ((-u) % Size) - 1);
  // Values past the end wrap by modulo: Size 10 maps 12 to 2.
  if (u > Size - 1) return int32_t(u % Size);
  return int32_t(u);
}

// Rotates each pixel about the centre by an angle that shrinks as the radius grows. Larger aMount
// makes the divisor 256 - aMount smaller, so the twist gets stronger: aMount 255 turns a pixel at
// radius 10 by 10 radians less than aMount 0 would.
TPt TwistSource(int32_t x, int32_t y, int32_t W, int32_t H, uint8_t aMount) {
  const long double cx = (W - 1) / 2.0L, cy = (H - 1) / 2.0L;
  const long double dx = x - cx, dy = y - cy;
  const long double r = std::sqrt(dx * dx + dy * dy);
  // A pixel at the exact centre has no defined angle, so it reads the centre itself.
  if (r < Tolerance) return {int32_t(Trunc(cx)), int32_t(Trunc(cy))};
  const long double Phi = Angle(dy, dx) - r / (256 - aMount) + Pi / 2;
  // Truncation and then Wrap keep every result inside 0..W-1 and 0..H-1.
  return {Wrap(Trunc(cx + r * std::cos(Phi)), W), Wrap(Trunc(cy + r * std::sin(Phi)), H)};
}

bool IsBitmapOf(const TBitmap* aBmp, TPixelFormat Format) {
  // Absent, empty or wrongly formatted bitmaps are all refused the same way.
  return aBmp && !aBmp->Empty() && aBmp->PixelFormat() == Format;
}

// The target row arrays over aBmp and the source ones over a private copy, then
// Source(x, y) -> source pixel for every target pixel, fetched by the format's fetch.
template <class SourceFn>
LongBool MapBitmap(TBitmap* aBmp, TPixelFormat Format, bool Interpolate, SourceFn&& Source) {
  // On any refusal, here or below, nothing has been written to aBmp yet.
  if (!IsBitmapOf(aBmp, Format)) return false;
  TBitmap Copy;
  // Sources are read from this copy because aBmp is overwritten pixel by pixel. Reading aBmp
  // directly would pick up pixels that were already moved.
  RastManager->CopyTBitmap(aBmp, &Copy);
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  const TRastManager& M = *RastManager;
  // Formats other than 24 and 32 bits fall through to the 8-bit branch; the callers pass pf8bit
  // there.
  if (Format == pf24bit) {
    TPConstBGR24sArray o, n;
    if (!M.CreateBGR24Scanlines_TBitmap(&Copy, o) || !M.CreateBGR24Scanlines_TBitmap(aBmp, n)) return false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const TPt s = Source(x, y);
        // Interpolation is chosen once per call from the flag; the fetch functions decide what an
        // out-of-range source yields.
        n[size_t(y)][x] = Interpolate ? M.GetRGB_Interpolation(o, W, H, s.x, s.y) : M.GetRGB_Normal(o, W, H, s.x, s.y);
      }
  } else if (Format == pf32bit) {
    TPConstBGR32sArray o, n;
    if (!M.CreateBGR32Scanlines_TBitmap(&Copy, o) || !M.CreateBGR32Scanlines_TBitmap(aBmp, n)) return false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const TPt s = Source(x, y);
        n[size_t(y)][x] =
            Interpolate ? M.GetRGB_Interpolation32(o, W, H, s.x, s.y) : M.GetRGB_Normal32(o, W, H, s.x, s.y);
      }
  } else {
    TPConstRGB8sArray o, n;
    if (!M.CreateRGB8Scanlines_TBitmap(&Copy, o) || !M.CreateRGB8Scanlines_TBitmap(aBmp, n)) return false;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const TPt s = Source(x, y);
        // Indexed pixels take the index at the source and ignore Interpolate, since blending
        // palette indices would give no meaningful colour.
        n[size_t(y)][x] = M.GetColorIndex(o, W, H, s.x, s.y);
      }
  }
  return true;
}

// The rectangle recorded for the call, then the member of the bitmap's format.
struct TActiveRect {
  // A reference to the owner's field, so the destructor clears that same field.
  const TRect*& Field;
  TActiveRect(const TRect*& F, const TRect* R) : Field(F) { Field = R; }
  // Clearing happens on every way out of the call. It resets the field to null, not to a value
  // held before the call.
  ~TActiveRect() { Field = nullptr; }
};

template <class Fn8, class Fn24, class Fn32>
LongBool Dispatch(TBitmap* aBmp, const TRect*& Field, const TRect* pRect, Fn8&& On8, Fn24&& On24, Fn32&& On32) {
  // Absent or empty bitmaps are refused before the rectangle is recorded.
  if (!aBmp || aBmp->Empty()) return false;
  const TActiveRect Active(Field, pRect);
  switch (aBmp->PixelFormat()) {
    case pf8bit: return On8();
    case pf24bit: return On24();
    case pf32bit: return On32();
    // Any format other than 8, 24 and 32 bits is refused while the rectangle is recorded.
    default: return false;
  }
}

// The vertical offset of each column of a melt; width + 1 entries (the walk writes one past the
// last column). Empty for a random walk of frequency 0.
std::vector<long double> MeltOffsets(int32_t W, uint8_t frequency, uint8_t amplitude, TMeltMode method) {
  // Starts at zero so the sine loop and the walk can each write every entry.
  std::vector<long double> Off(size_t(W) + 1, 0);
  if (method == mmSine) {
    // With W = 100, frequency 2 and amplitude 10, column 25 gets sin(Pi / 2) * 10 = 10. Frequency
    // 0 gives all zeros here, not an empty result.
    for (int32_t x = 0; x <= W; ++x) Off[size_t(x)] = std::sin(x * Pi / W * frequency) * amplitude;
    return Off;
  }
  // The walk divides by frequency and calls Random(frequency), so frequency 0 is stopped before
  // either happens.
  if (frequency == 0) return {};
  int64_t Walk = Random(10);
  Off[0] = (long double)Walk;
  // n counts the steps left in the current direction s.
  int32_t n = 0, s = 1;
  for (int32_t i = 0; i < W; ++i) {
    if (n > 0) {
      --n;
    } else {
      s = Random(10) < 5 ? -1 : 1;
      // The run length scales with W / frequency, so higher frequencies switch direction more
      // often.
      n = int32_t(Round(Random(10) * ((long double)W / frequency) / 10));
    }
    // The offset builds up over the columns, so it can drift past amplitude, which the walk never
    // reads.
    Walk += s * Random(frequency);
    Off[size_t(i) + 1] = (long double)Walk;
  }
  return Off;
}

// ---- thinning ----

// The foreground on a grid with a one-pixel margin; cells outside the grid read as 0.
class TThinGrid {
public:
  // Adds a one-cell margin on every side, so neighbours of border pixels read 0 without bounds
  // checks.
  TThinGrid(int32_t W, int32_t H) : FW(W + 2), FH(H + 2), FCells(size_t(FW) * size_t(FH), 0) {}
  // Unchecked; callers must pass pixel coordinates inside the image.
  uint8_t& At(int32_t x, int32_t y) { return FCells[size_t(y + 1) * size_t(FW) + size_t(x + 1)]; }
  // Pixel coordinates; one cell beyond the margin is still 0.
  int32_t Get(int32_t x, int32_t y) const {
    // Accepts -1 to W and -1 to H, the margin included. Anything further out reads 0.
    if (x < -1 || y < -1 || x > FW - 2 || y > FH - 2) return 0;
    return FCells[size_t(y + 1) * size_t(FW) + size_t(x + 1)];
  }
  // The eight neighbours P2..P9: above, above-right, right, below-right, below, below-left,
  // left, above-left.
  void Neighbours(int32_t x, int32_t y, int32_t P[8]) const {
    static constexpr int32_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int32_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int k = 0; k < 8; ++k) P[k] = Get(x + dx[k], y + dy[k]);
  }
  // 0 -> 1 transitions around (x, y), in the order P2 .. P9, P2.
  int32_t Transitions(int32_t x, int32_t y) const {
    int32_t P[8];
    Neighbours(x, y, P);
    int32_t A = 0;
    // Counts 0 -> 1 steps around the ring, wrapping P9 back to P2. Neighbours 1,0,0,0,1,0,0,0 give
    // 2: P5 -> P6 and P9 -> P2.
    for (int k = 0; k < 8; ++k) A += P[k] == 0 && P[(k + 1) % 8] == 1;
    return A;
  }

private:
  int32_t FW, FH;
  // Row-major cells holding 0 or 1, of size (W + 2) * (H + 2).
  std::vector<uint8_t> FCells;
};

// Thins the grid until a pass deletes nothing; the listed pixels are its foreground.
void Thin(TThinGrid& Grid, std::vector<TPt>& List, const TRunningProgressProc& Progress) {
  // One flag per list entry. A whole pass is judged on the grid as it stood at the start of the
  // pass; deletions happen only afterward.
  std::vector<uint8_t> Marked;
  for (int32_t Pass = 1;; ++Pass) {
    Marked.assign(List.size(), 0);
    bool Any = false;
    for (size_t i = 0; i < List.size(); ++i) {
      // Reports about every 100,000 entries: entry 100,000 of 400,000 reports round(25) + 1 = 26,
      // capped at 100.
      if (Progress && i % ProgressEvery == 0)
        Progress(Format(u"%s %s (%d)...", {u"Bmp8", u"Thining", Pass}),
                 uint8_t(std::min<int64_t>(100, Round((long double)i / List.size() * 100) + 1)), nullptr, nullptr);
      const int32_t x = List[i].x, y = List[i].y;
      int32_t P[8];
      Grid.Neighbours(x, y, P);
      int32_t B = 0;
      for (int k = 0; k < 8; ++k) B += P[k];
      // Keeps pixels with fewer than 2 or more than 6 neighbours set, and pixels whose ring has
      // not exactly one 0 -> 1 step; these would be end points or would split the shape.
      if (B < 2 || B > 6 || Grid.Transitions(x, y) != 1) continue;
      // P[2] right (P4), P[4] below (P6), P[6] left (P8), P[0] above (P2).
      if (P[2] * P[4] * P[6] != 0 && Grid.Transitions(x, y + 1) == 1) continue;
      if (P[0] * P[2] * P[4] != 0 && Grid.Transitions(x + 1, y) == 1) continue;
      // Marking only flags the pixel, so later tests in this pass still read it as foreground.
      Marked[i] = 1;
      Any = true;
    }
    // Stops after a pass with no deletion, which includes an empty list. Each earlier pass removed
    // at least one pixel, so the loop ends.
    if (!Any) return;
    for (size_t i = 0; i < List.size(); ++i)
      if (Marked[i]) Grid.At(List[i].x, List[i].y) = 0;
    // The last entry takes each removed one's place.
    for (size_t i = List.size(); i-- > 0;)
      if (Marked[i]) {
        // Walking from the end, any marked entry above i has already been popped, so the one moved
        // into slot i is always unmarked.
        List[i] = List.back();
        List.pop_back();
      }
  }
}

// Builds grid and list from IsForeground(x, y), thins, and calls Put(x, y, cell).
template <class FgFn, class PutFn>
void Skeletonize(int32_t W, int32_t H, const TRunningProgressProc& Progress, FgFn&& IsForeground, PutFn&& Put) {
  // The list holds only foreground pixels, so the passes skip the background.
  TThinGrid Grid(W, H);
  std::vector<TPt> List;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (IsForeground(x, y)) {
        Grid.At(x, y) = 1;
        List.push_back({x, y});
      }
  Thin(Grid, List, Progress);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Put(x, y, Grid.Get(x, y) != 0);
}

}  // namespace

void TRastSFXer::Init() {
  TAbstractRastSFXer::Init();
  SetUnitFileName(u"RastSFX");
  // Interpolation is off until a caller turns it on; no processing rectangle is active outside a
  // dispatch call.
  FUseInterpolation = false;
  FPActImageProcessMinMax = nullptr;
}

// ---- fish-eye, ripple, shear ----

namespace {

TPt FishEyeSource(const TPolar& F, int32_t x, int32_t y, uint8_t aMount) {
  long double r, Theta;
  F.Of(x, y, r, Theta);
  // k blends the radius unchanged (aMount 0) with an exponential curve (aMount 255). At r = cx the
  // curve gives exp(L) - 1 = cx, so that radius maps to itself.
  const long double k = aMount / 255.0L, L = std::log((long double)F.cx + 1);
  // Inside that radius the curve reads from nearer the centre, which enlarges the middle. With cx
  // = 100, r = 50 and k = 1 the source radius is sqrt(101) - 1, about 9.05.
  return F.Source((1 - k) * r + k * (std::exp(L * r / F.cx) - 1), Theta);
}

TPt RippleSource(const TPolar& F, int32_t x, int32_t y, uint8_t frequency, uint8_t amplitude) {
  long double r, Theta;
  F.Of(x, y, r, Theta);
  // Adds a radial offset that goes up and down with the distance. With frequency 1 the offset
  // reaches amplitude at r = cx.
  return F.Source(r + amplitude * std::sin(r * (Pi / 2) / F.cx * frequency), Theta);
}

TPt ShearSource(const TPolar& F, int32_t x, int32_t y, uint8_t sH, uint8_t sV, TShearSet shears) {
  const long double dx = x - (long double)F.cx, dy = (long double)F.cy - y;
  // A strength of 127 gives no shear, 254 gives 1 and 0 gives -1.
  const long double kH = (sH - 127) / 127.0L, kV = (sV - 127) / 127.0L;
  const long double sx = shears.Contains(stHorizontal) ? dx + kH * dy : dx;
  const long double sy = shears.Contains(stVertical) ? dy + kV * dx : dy;
  // Only the axes named in shears are skewed, each by the other offset measured from the centre.
  return {int32_t(Round(F.cx + sx)), int32_t(Round(F.cy - sy))};
}

}  // namespace

// Expands to one member per format. Check is tested before anything else, and 8-bit images are
// never interpolated.
#define QK_SFX_MEMBERS(Name, Params, Args, Check, SourceExpr)                                               \
  LongBool TRastSFXer::Name##_TBitmap24(TBitmap* aBmp Params) {                                             \
    if (!(Check) || !aBmp || aBmp->Empty()) return false;                                                   \
    const TPolar F(aBmp->Width(), aBmp->Height());                                                          \
    return MapBitmap(aBmp, pf24bit, FUseInterpolation, [&](int32_t x, int32_t y) { return SourceExpr; });   \
  }                                                                                                         \
  LongBool TRastSFXer::Name##_TBitmap32(TBitmap* aBmp Params) {                                             \
    if (!(Check) || !aBmp || aBmp->Empty()) return false;                                                   \
    const TPolar F(aBmp->Width(), aBmp->Height());                                                          \
    return MapBitmap(aBmp, pf32bit, FUseInterpolation, [&](int32_t x, int32_t y) { return SourceExpr; });   \
  }                                                                                                         \
  LongBool TRastSFXer::Name##_TBitmap8(TBitmap* aBmp Params) {                                              \
    if (!(Check) || !aBmp || aBmp->Empty()) return false;                                                   \
    const TPolar F(aBmp->Width(), aBmp->Height());                                                          \
    return MapBitmap(aBmp, pf8bit, false, [&](int32_t x, int32_t y) { return SourceExpr; });                \
  }

// Lets a parameter list that starts with a comma pass as a single macro argument.
#define QK_COMMA ,
// FishEye and Twist refuse aMount 0; Ripple and Shear accept every setting.
QK_SFX_MEMBERS(FishEye, QK_COMMA uint8_t aMount, aMount, aMount != 0, FishEyeSource(F, x, y, aMount))
QK_SFX_MEMBERS(Ripple, QK_COMMA uint8_t frequency QK_COMMA uint8_t amplitude, , true,
               RippleSource(F, x, y, frequency, amplitude))
QK_SFX_MEMBERS(Shear, QK_COMMA uint8_t strengthH QK_COMMA uint8_t strengthV QK_COMMA TShearSet shears, , true,
               ShearSource(F, x, y, strengthH, strengthV, shears))
QK_SFX_MEMBERS(Twist, QK_COMMA uint8_t aMount, , aMount != 0,
               TwistSource(x, y, aBmp->Width(), aBmp->Height(), aMount))
#undef QK_SFX_MEMBERS
#undef QK_COMMA

LongBool TRastSFXer::FishEye_TBitmap(TBitmap* aBmp, uint8_t aMount, const TRect* pPrcMinMax) {
  // Each dispatching member works the same way: it keeps pPrcMinMax only while the chosen
  // per-format member runs.
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return FishEye_TBitmap8(aBmp, aMount); },
      [&] { return FishEye_TBitmap24(aBmp, aMount); }, [&] { return FishEye_TBitmap32(aBmp, aMount); });
}

LongBool TRastSFXer::Ripple_TBitmap(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Ripple_TBitmap8(aBmp, frequency, amplitude); },
      [&] { return Ripple_TBitmap24(aBmp, frequency, amplitude); },
      [&] { return Ripple_TBitmap32(aBmp, frequency, amplitude); });
}

LongBool TRastSFXer::Shear_TBitmap(TBitmap* aBmp, uint8_t strengthH, uint8_t strengthV, TShearSet shears,
                                   const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Shear_TBitmap8(aBmp, strengthH, strengthV, shears); },
      [&] { return Shear_TBitmap24(aBmp, strengthH, strengthV, shears); },
      [&] { return Shear_TBitmap32(aBmp, strengthH, strengthV, shears); });
}

LongBool TRastSFXer::Twist_TBitmap(TBitmap* aBmp, uint8_t aMount, const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Twist_TBitmap8(aBmp, aMount); },
      [&] { return Twist_TBitmap24(aBmp, aMount); }, [&] { return Twist_TBitmap32(aBmp, aMount); });
}

// ---- twist over row arrays ----

namespace {

template <class PRow>
LongBool TwistRows(const std::vector<PRow>& o, const std::vector<PRow>& n, int32_t W, int32_t H, uint8_t aMount) {
  // The row arrays must hold at least H rows each, and W may be at most MaxRowPixels.
  if (aMount == 0 || o.empty() || n.empty() || W < 1 || H < 1 || W > MaxRowPixels || o.size() < size_t(H) ||
      n.size() < size_t(H))
    return false;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const TPt s = TwistSource(x, y, W, H, aMount);
      // Reads only from o, without interpolation. When n shares o's rows, later pixels read pixels
      // that were already moved.
      n[size_t(y)][x] = o[size_t(s.y)][s.x];
    }
  return true;
}

}  // namespace

LongBool TRastSFXer::Twist_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                                      int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const {
  return TwistRows(oScanLines, nScanLines, ImageWidth, ImageHeight, aMount);
}
LongBool TRastSFXer::Twist_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                                      int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const {
  return TwistRows(oScanLines, nScanLines, ImageWidth, ImageHeight, aMount);
}
LongBool TRastSFXer::Twist_Scanline8(const TPConstRGB8sArray& oScanLines, const TPConstRGB8sArray& nScanLines,
                                     int32_t ImageWidth, int32_t ImageHeight, uint8_t aMount) const {
  return TwistRows(oScanLines, nScanLines, ImageWidth, ImageHeight, aMount);
}

// ---- melt ----

namespace {

template <class FetchFormat>
LongBool MeltAs(TBitmap* aBmp, TPixelFormat Fmt, bool Interpolate, uint8_t frequency, uint8_t amplitude,
                TMeltMode method) {
  if (!IsBitmapOf(aBmp, Fmt)) return false;
  const std::vector<long double> Off = MeltOffsets(aBmp->Width(), frequency, amplitude, method);
  // An empty offset list comes only from a random walk with frequency 0.
  if (Off.empty()) return false;
  return MapBitmap(aBmp, Fmt, Interpolate,
                   [&](int32_t x, int32_t y) { return TPt{x, int32_t(Round(y + Off[size_t(x)]))}; });
}

}  // namespace

LongBool TRastSFXer::Melt_TBitmap24(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method) {
  return MeltAs<TBGR24>(aBmp, pf24bit, FUseInterpolation, frequency, amplitude, method);
}
LongBool TRastSFXer::Melt_TBitmap32(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method) {
  return MeltAs<TBGR32>(aBmp, pf32bit, FUseInterpolation, frequency, amplitude, method);
}
LongBool TRastSFXer::Melt_TBitmap8(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method) {
  return MeltAs<uint8_t>(aBmp, pf8bit, false, frequency, amplitude, method);
}
LongBool TRastSFXer::Melt_TBitmap(TBitmap* aBmp, uint8_t frequency, uint8_t amplitude, TMeltMode method,
                                  const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Melt_TBitmap8(aBmp, frequency, amplitude, method); },
      [&] { return Melt_TBitmap24(aBmp, frequency, amplitude, method); },
      [&] { return Melt_TBitmap32(aBmp, frequency, amplitude, method); });
}

// ---- skeleton ----

LongBool TRastSFXer::Skeleton_TBitmap8(TBitmap* aBmp, const TColor* pCanvasColor) {
  if (!IsBitmapOf(aBmp, pf8bit)) return false;
  TRastManager& M = *RastManager;
  // Palette indices of white and black in this image, used for the output.
  const uint8_t White = M.Get8bitColorIndex(aBmp, clWhite), Black = M.Get8bitColorIndex(aBmp, clBlack);
  const uint8_t Canvas =
      pCanvasColor ? M.Get8bitColorIndex(aBmp, *pCanvasColor & 0xFFFFFF) : aBmp->ScanLine(0)[0];
  TBitmap Copy;
  M.CopyTBitmap(aBmp, &Copy);
  TPConstRGB8sArray o, n;
  if (!M.CreateRGB8Scanlines_TBitmap(&Copy, o) || !M.CreateRGB8Scanlines_TBitmap(aBmp, n)) return false;
  Skeletonize(
      aBmp->Width(), aBmp->Height(), FOnRunningProgress,
      [&](int32_t x, int32_t y) { return o[size_t(y)][x] != Canvas; },
      [&](int32_t x, int32_t y, bool Fg) { n[size_t(y)][x] = Fg ? Black : White; });
  return true;
}

LongBool TRastSFXer::Skeleton_TBitmap24(TBitmap* aBmp, const TColor* pCanvasColor) {
  if (!IsBitmapOf(aBmp, pf24bit)) return false;
  TBitmap Work;
  RastManager->CopyTBitmap(aBmp, &Work);
  // Works on an 8-bit copy, so the given colour is matched against that copy's palette.
  Work.SetPixelFormat(pf8bit);
  if (!Skeleton_TBitmap8(&Work, pCanvasColor)) return false;
  Work.SetPixelFormat(pf24bit);
  // aBmp changes only after the 8-bit skeleton has succeeded.
  RastManager->CopyTBitmap(&Work, aBmp);
  return true;
}

LongBool TRastSFXer::Skeleton_TBitmap32(TBitmap* aBmp, const TBGR32* pCanvasColor) {
  if (!IsBitmapOf(aBmp, pf32bit)) return false;
  TPConstBGR32sArray n;
  if (!RastManager->CreateBGR32Scanlines_TBitmap(aBmp, n)) return false;
  // Only the three colour bytes take part, as for the other formats.
  const TBGR32 Canvas = pCanvasColor ? *pCanvasColor : n[0][0];
  std::vector<uint8_t> Fg(size_t(aBmp->Width()) * size_t(aBmp->Height()));
  const int32_t W = aBmp->Width();
  for (int32_t y = 0; y < aBmp->Height(); ++y)
    for (int32_t x = 0; x < W; ++x) Fg[size_t(y) * size_t(W) + size_t(x)] = !RastQueryer->IsEqual_TBGR32(n[size_t(y)][x], Canvas);
  Skeletonize(
      W, aBmp->Height(), FOnRunningProgress, [&](int32_t x, int32_t y) { return Fg[size_t(y) * size_t(W) + size_t(x)] != 0; },
      [&](int32_t x, int32_t y, bool On) {
        TBGR32& p = n[size_t(y)][x];
        // Skeleton pixels get 0 in each colour byte and all other pixels 255; the fourth byte
        // keeps its value.
        p.rgbBlue = p.rgbGreen = p.rgbRed = On ? 0 : 255;
      });
  return true;
}

LongBool TRastSFXer::Skeleton_TBitmap(TBitmap* aBmp, const TColor* pCanvasColor, const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Skeleton_TBitmap8(aBmp, pCanvasColor); },
      [&] { return Skeleton_TBitmap24(aBmp, pCanvasColor); },
      [&] {
        if (!pCanvasColor) return Skeleton_TBitmap32(aBmp, nullptr);
        // The 32-bit member takes a pixel value, so the TColor is converted first.
        const TBGR32 Canvas = RastManager->TColorToTBGR32(*pCanvasColor);
        return Skeleton_TBitmap32(aBmp, &Canvas);
      });
}

// ---- outline ----

LongBool TRastSFXer::Outline_TBitmap8(TBitmap* aBmp) {
  // Needs at least 3 x 3 pixels, because rows 1 to H - 2 are tested against the rows above and
  // below.
  if (!IsBitmapOf(aBmp, pf8bit) || aBmp->Width() < 3 || aBmp->Height() < 3) return false;
  TRastManager& M = *RastManager;
  TBitmap Copy;
  M.CopyTBitmap(aBmp, &Copy);
  TPConstRGB8sArray o, n;
  if (!M.CreateRGB8Scanlines_TBitmap(&Copy, o) || !M.CreateRGB8Scanlines_TBitmap(aBmp, n)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  // The pixel one step in from the top-left corner sets the background index.
  const uint8_t Bg = o[1][1];
  const TRGBQuad Dark{1, 1, 1, 0};
  // Sets this bitmap's palette entry for the background index to red, green and blue 1.
  SetDIBColorTable(*aBmp, Bg, 1, &Dark);
  // Tests read from the copy o, so pixels cleared earlier in aBmp do not change later tests.
  for (int32_t y = 1; y <= H - 2; ++y) {
    const uint8_t *Up = o[size_t(y) - 1], *Row = o[size_t(y)], *Down = o[size_t(y) + 1];
    for (int32_t x = 0; x < W;) {
      int32_t End = x + 1;
      while (End < W && Row[End] == Row[x]) ++End;
      const uint8_t Idx = Row[x];
      if (Idx != Bg && End - x >= 3)
        for (int32_t i = x + 1; i < End - 1; ++i)
          if (Down[i] == Idx && (Up[i] == Idx || Up[i] == Bg)) n[size_t(y)][i] = Bg;
      x = End;
    }
  }
  // The one-pixel frame is always set to background, whatever the tests gave.
  for (int32_t x = 0; x < W; ++x) n[0][x] = n[size_t(H) - 1][x] = Bg;
  for (int32_t y = 0; y < H; ++y) n[size_t(y)][0] = n[size_t(y)][W - 1] = Bg;
  return true;
}

LongBool TRastSFXer::Outline_TBitmap24(TBitmap* aBmp) {
  TPConstBGR24sArray Rows;
  if (IsBitmapOf(aBmp, pf24bit)) RastManager->CreateBGR24Scanlines_TBitmap(aBmp, Rows);
  return false;
}

LongBool TRastSFXer::Outline_TBitmap32(TBitmap* aBmp) {
  TPConstBGR32sArray Rows;
  if (IsBitmapOf(aBmp, pf32bit)) RastManager->CreateBGR32Scanlines_TBitmap(aBmp, Rows);
  return false;
}

LongBool TRastSFXer::Outline_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax) {
  return Dispatch(
      aBmp, FPActImageProcessMinMax, pPrcMinMax, [&] { return Outline_TBitmap8(aBmp); },
      [&] { return Outline_TBitmap24(aBmp); }, [&] { return Outline_TBitmap32(aBmp); });
}

// ---- start and stop ----

void StartRastSFX() { RastSFXer = TRastSFXer::Create(); }

// Frees the single instance and resets the global to null.
void StopRastSFX() { FreeAndNil(RastSFXer); }
