/*
 * Runs every operation family of the raster processor through one shared skeleton, and holds the
 * gray-scale family and the module's start and stop steps. A bitmap member goes to
 * Dispatch_TBitmap, which stores the rectangle and the region list in the processor for the call
 * and picks the 8, 24 or 32-bit member. The 24 and 32-bit members build row arrays and hand them
 * to ForEachRegion, which runs the row member once per region with that region made the active
 * rectangle. The row members read FPActImageProcessMinMax, so they take the active rectangle from
 * the processor's state rather than from an argument. StartRastProcess must run before any
 * operation, because it creates the processor and its scratch bitmap.
 */
#include "RastLib/RastProcess.h"

#include "Math2dLib/M2dManage.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "Runtime/Classes.h"

std::array<TBGR32, 256> RastDifferenceColors{};
TBitmap* RastProcessTempBitmap = nullptr;
TRastProcessor* RastProcessor = nullptr;

using namespace detail;

namespace {

// Size of the neighbourhood buffers of the 3 x 3 box operations.
constexpr size_t NeighbourhoodSize = 9;

}  // namespace

// Each buffer gets nine entries, one per pixel of a 3 x 3 window.
TRastProcessor::TRastProcessor()
    : F9Bgr24s(NeighbourhoodSize), F9Bgr32s(NeighbourhoodSize), F9Ints(NeighbourhoodSize) {}

// The rectangle and region pointers start null, so a row member called directly covers the whole
// image.
void TRastProcessor::Init() {
  TAbstractRastProcessor::Init();
  SetUnitFileName(u"RastProcess");
  FEnable8To24BitProcess = true;
  FAssignDifferPixelsInSingleColor = true;
  FPActImageProcessMinMax = nullptr;
  FPActProcessMinMaxSortList = nullptr;
}

// ---- the family skeleton -------------------------------------------------------------------------

LongBool TRastProcessor::Dispatch_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax, TList* aInspectRoisList,
                                          const TOnBitmap& On8, const TOnBitmap& On24, const TOnBitmap& On32) {
  // This rejects the call before the fields are touched, so a rectangle a caller set for the row
  // members survives it.
  if (!aBmp || aBmp->Empty()) return false;
  // The rectangle and the regions belong to this call only, also when a member throws.
  struct TCallScope {
    TRastProcessor& P;
    ~TCallScope() {
      P.FPActImageProcessMinMax = nullptr;
      P.FPActProcessMinMaxSortList = nullptr;
    }
  } Scope{*this};
  FPActImageProcessMinMax = pPrcMinMax;
  FPActProcessMinMaxSortList = aInspectRoisList;
  switch (aBmp->PixelFormat()) {
    case pf8bit: return On8(aBmp);
    case pf24bit: return On24(aBmp);
    case pf32bit: return On32(aBmp);
    // Formats such as 1 bit give False; the scope guard still clears both fields.
    default: return false;
  }
}

LongBool TRastProcessor::ForEachRegion(const std::function<LongBool()>& OnRegion) {
  TList* Regions = FPActProcessMinMaxSortList;
  // With no list, or an empty one, OnRegion runs once with whatever rectangle is active, and its
  // result is passed straight through.
  if (!Regions || Regions->Count() == 0) return OnRegion();
  const TRect* Saved = FPActImageProcessMinMax;
  // Each pass points the field at a local that dies at the end of that pass, so the caller's
  // rectangle is put back after the loop, also when OnRegion throws.
  struct TRestore {
    TRastProcessor& P;
    const TRect* Saved;
    ~TRestore() { P.FPActImageProcessMinMax = Saved; }
  } Restore{*this, Saved};
  bool AnyDone = false;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const auto* Region = static_cast<const TFRect*>(Regions->Items(i));
    // A null entry is skipped; if every entry is null, nothing runs and the result is False.
    if (!Region) continue;
    const TRect Active = M2dManager->TFRect_To_TRect(*Region);
    FPActImageProcessMinMax = &Active;
    // One failing region does not stop the loop. For example, results False, True, False give
    // True.
    if (OnRegion()) AnyDone = true;
  }
  return AnyDone;
}

LongBool TRastProcessor::Run_TBitmap24(TBitmap* aBmp, const TOnRows24& OnRows) {
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf24bit) return false;
  TPConstBGR24sArray Rows;
  // If the row array cannot be built, the result is False before any region runs.
  if (!RastManager->CreateBGR24Scanlines_TBitmap(aBmp, Rows)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  return ForEachRegion([&] { return OnRows(Rows, W, H); });
}

LongBool TRastProcessor::Run_TBitmap32(TBitmap* aBmp, const TOnRows32& OnRows) {
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf32bit) return false;
  TPConstBGR32sArray Rows;
  if (!RastManager->CreateBGR32Scanlines_TBitmap(aBmp, Rows)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  return ForEachRegion([&] { return OnRows(Rows, W, H); });
}

// The table applies to every pixel, so the active rectangle and the regions have no effect on
// palette families; Count is not used.
LongBool TRastProcessor::Run_TBitmap8Palette(TBitmap* aBmp, const TOnColorTable& OnTable) {
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf8bit) return false;
  TColorTable Table;
  int32_t Count = 0;
  if (!RastManager->GetTColorTable(aBmp, Table, Count)) return false;
  // The palette is written back only when OnTable succeeds, so a failed table operation leaves the
  // bitmap's colours as they were.
  if (!OnTable(Table)) return false;
  RastManager->AssignPalette_TColorTable(aBmp, Table);
  return true;
}

LongBool TRastProcessor::Run_TBitmap8Indices(TBitmap* aBmp, const TOnRows8& OnRows) {
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf8bit) return false;
  TColorTable Table;
  int32_t Count = 0;
  if (!RastManager->GetTColorTable(aBmp, Table, Count)) return false;
  TPConstRGB8sArray Rows;
  if (!RastManager->CreateRGB8Scanlines_TBitmap(aBmp, Rows)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  // OnRows receives the table by reference and may change it; the result is written back only when
  // some region succeeded.
  if (!ForEachRegion([&] { return OnRows(Rows, W, H, Table); })) return false;
  RastManager->AssignPalette_TColorTable(aBmp, Table);
  return true;
}

// ---- gray scale -----------------------------------------------------------------------------------

LongBool TRastProcessor::GrayScale_TBitmap(TBitmap* aBmp, TGrayScaleMethod aMethod, const TRect* pPrcMinMax,
                                           TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return GrayScale_TBitmap8(b, aMethod); },
      [&](TBitmap* b) { return GrayScale_TBitmap24(b, aMethod); },
      [&](TBitmap* b) { return GrayScale_TBitmap32(b, aMethod); });
}
LongBool TRastProcessor::GrayScale_TBitmap8(TBitmap* aBmp, TGrayScaleMethod aMethod) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return GrayScale_TColorTable(t, aMethod); });
}
LongBool TRastProcessor::GrayScale_TBitmap24(TBitmap* aBmp, TGrayScaleMethod aMethod) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return GrayScale_Scanline24(r, w, h, aMethod);
  });
}
LongBool TRastProcessor::GrayScale_TBitmap32(TBitmap* aBmp, TGrayScaleMethod aMethod) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return GrayScale_Scanline32(r, w, h, aMethod);
  });
}
LongBool TRastProcessor::GrayScale_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, TGrayScaleMethod aMethod) {
  return RunRowSpans(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                     [aMethod](TBGR24* p, int32_t n) { GrayScaleRow(p, n, aMethod); });
}
LongBool TRastProcessor::GrayScale_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, TGrayScaleMethod aMethod) {
  return RunRowSpans(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                     [aMethod](TBGR32* p, int32_t n) { GrayScaleRow(p, n, aMethod); });
}
LongBool TRastProcessor::GrayScale_TColorTable(TColorTable& aColorTable, TGrayScaleMethod aMethod) {
  // The operation covers every entry and cannot fail.
  ForEachEntry(aColorTable, TGrayScaleOp{aMethod});
  return true;
}

LongBool TRastProcessor::GrayScale(TBitmap* oBmp, TBitmap*& nBmp, TGrayScaleMethod aMethod) {
  return GrayScale_TBitmap(oBmp, nBmp, aMethod);
}

LongBool TRastProcessor::GrayScale_TBitmap(TBitmap* oBmp, TBitmap*& nBmp, TGrayScaleMethod aMethod) {
  if (!oBmp || oBmp->Empty() || oBmp->Width() >= MaxRowPixels) return false;
  // The target is drawn as a 24-bit copy of the source, which itself is never switched to
  // 24 bits: its format and pixels stay the caller's. A target that is the source itself is
  // converted in place.
  if (!nBmp) nBmp = new TBitmap();
  if (nBmp == oBmp) RastManager->ConvertTBitmap_To24bit01(nBmp);
  else RastManager->ConvertTBitmap_To24bit(oBmp, nBmp);
  TPConstBGR24sArray Rows;
  if (!RastManager->CreateBGR24Scanlines_TBitmap(nBmp, Rows)) return false;
  // This overload does not set the active rectangle; whatever is current applies, and with null
  // the whole copy turns gray.
  return GrayScale_Scanline24(Rows, nBmp->Width(), nBmp->Height(), aMethod);
}

// ---- start and stop -----------------------------------------------------------------------------

void StartRastProcess() {
  // This builds the difference ramp. For example, i = 0 gives (255, 0, 0, 255) and i = 255 gives
  // (255, 255, 255, 255).
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    RastDifferenceColors[static_cast<size_t>(i)] = TBGR32{255, v, v, 255};
  }
  RastProcessTempBitmap = new TBitmap();
  RastProcessor = TRastProcessor::Create();
}

void StopRastProcess() {
  // The steps run in the reverse of start's order: the processor goes first, then its scratch
  // bitmap, and both pointers end null.
  FreeAndNil(RastProcessor);
  delete RastProcessTempBitmap;
  RastProcessTempBitmap = nullptr;
}
