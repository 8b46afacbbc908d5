// The raster manager's lists of image processes and image effects, their names and the catalogue
// of ready-made processes.
#include "RastLib/RastManage.h"

#include "Runtime/Classes.h"
#include "Runtime/SysFormat.h"
#include "UtilityLib/MscUtility.h"
#include "UtilityLib/MsgVocabulary.h"

#include <array>
#include <span>
#include <string_view>

namespace {

// Value names of the sub-mode enumerations, by ordinal.
constexpr std::array<std::u16string_view, FilterMethodCount> FilterMethodNames = {
    u"fmEdgeDetect",  u"fmEdgeDetectEX", u"fmLaplace",  u"fmHipass",     u"fmSharpen",    u"fmSoften",
    u"fmEdgeEnhance", u"fmGauss",        u"fmDryPaint", u"fmDryPaintLight", u"fmMonoType", u"fmColorPencil",
    u"fmColorEmboss", u"fmBlur",         u"fmBurn",     u"fmColorNoise", u"fmBump",       u"fmPrewittV",
    u"fmPrewittH",    u"fmSobelV",       u"fmSobelH",   u"fmDilation",   u"fmMean"};
// The array lengths set the range Get_TImageProcess_SubModeName accepts. An ordinal past the end
// is shown as its number instead.
constexpr std::array<std::u16string_view, 5> GrayModeNames = {u"gmDichotomy", u"gmGrayScale", u"gmGrayLevel",
                                                              u"gmGrayInterval", u"gmGrayWeight"};
constexpr std::array<std::u16string_view, 5> SetRgbModeNames = {u"srAdd", u"srDelete", u"srExtract", u"srSmooth",
                                                                u"srAverage"};
constexpr std::array<std::u16string_view, 3> BriCtrSatModeNames = {u"bcsBrightness", u"bcsContrast",
                                                                   u"bcsSaturation"};
constexpr std::array<std::u16string_view, 2> ReduceColorModeNames = {u"rcPalette", u"rcPosterize"};
constexpr std::array<std::u16string_view, 4> MeanMedianModeNames = {u"mmMean", u"mmMedian", u"mmMin", u"mmMax"};
constexpr std::array<std::u16string_view, 3> PixelModeNames = {u"pmPixelize", u"pmNoise", u"pmMosaic"};
constexpr std::array<std::u16string_view, 2> EroDilationModeNames = {u"edErosion", u"edDilation"};
constexpr std::array<std::u16string_view, 2> BlurModeNames = {u"bmGaussian", u"bmSplit"};
constexpr std::array<std::u16string_view, 7> SFXModeNames = {u"smSkeleton", u"smRipple", u"smFishEye", u"smOutline",
                                                             u"smTwist",    u"smMelt",   u"smShear"};
// Used as sub-mode names of ipPixelFormat.
constexpr std::array<std::u16string_view, 9> PixelFormatNames = {u"pfDevice", u"pf1bit",  u"pf4bit",
                                                                 u"pf8bit",   u"pf15bit", u"pf16bit",
                                                                 u"pf24bit",  u"pf32bit", u"pfCustom"};
constexpr std::array<std::u16string_view, 2> ColorSegmentModeNames = {u"csRgbTol", u"csSqrRgbTol"};
// Names for main modes that have no sub-mode list, indexed by the mode's ordinal.
constexpr std::array<std::u16string_view, ImageProcessModeCount> ImageProcessModeIdents = {
    u"ipNone",       u"ipFilterBox", u"ipGray",      u"ipSetRGB",        u"ipColorLevel", u"ipBriCtrSat",
    u"ipReduceColor", u"ipMeanMedian", u"ipPixel",   u"ipEroDilation",   u"ipInvert",     u"ipBlur",
    u"ipSFX",        u"ipDifference", u"ipDetectSkin", u"ipFillHole",    u"ipPixelFormat", u"ipRgbSegment",
    u"ipAlphaValue"};

// The sub-mode names of a main mode; empty for a mode without sub-modes.
std::span<const std::u16string_view> SubModeNames(TImageProcessMode aMode) {
  // Modes not listed, such as ipColorLevel, ipInvert, ipDetectSkin and ipNone, have no sub-modes.
  // Callers then fall back to the main mode's own name or skip the choice.
  switch (aMode) {
    case ipFilterBox: return FilterMethodNames;
    case ipGray: return GrayModeNames;
    case ipSetRGB: return SetRgbModeNames;
    case ipBriCtrSat: return BriCtrSatModeNames;
    case ipReduceColor: return ReduceColorModeNames;
    case ipMeanMedian: return MeanMedianModeNames;
    case ipPixel: return PixelModeNames;
    case ipEroDilation: return EroDilationModeNames;
    case ipBlur: return BlurModeNames;
    case ipSFX: return SFXModeNames;
    case ipPixelFormat: return PixelFormatNames;
    case ipRgbSegment: return ColorSegmentModeNames;
    default: return {};
  }
}

// The edge-detection kernel of the filter box, rows top to bottom, and its divisor.
TRasFilterBox EdgeDetectKernel() { return {{1, 1, 1}, {1, -2, 1}, {-1, -1, -1}}; }
// Stored in slot 1 beside the kernel in slot 0 by the catalogue's filter-box entry.
constexpr int32_t EdgeDetectDivisor = 1;

// Indices of the caption words in the message vocabulary.
constexpr size_t VerbSet = 7, NounMode = 80;

// Casts an untyped list item to the record type the caller expects. There is no index check here;
// every caller checks the range or loops within Count.
template <class T>
T* ListItem(TList* aList, int32_t aIndex) {
  return static_cast<T*>(aList->Items(aIndex));
}

}  // namespace

// ---- records -----------------------------------------------------------------------------------

void TRastManager::Initial_TImageProcess(TImageProcess& aImgPrc) const { aImgPrc = TImageProcess{}; }

// Resets the record and gives it a new empty thumbnail that the record owns. Clear_TImageEffect is
// the call that deletes it.
void TRastManager::Initial_TImageEffect(TImageEffect& aImgEffect, const String& effname) const {
  aImgEffect = TImageEffect{};
  aImgEffect.ieName = effname;
  aImgEffect.ieThumbBmp = new TBitmap();
}

// Like Initial_TImageEffect: the sprite owns the new bitmap until Clear_TRastSprite deletes it.
void TRastManager::Initial_TRastSprite(TRastSprite& aRasSprite, const String& sName) const {
  aRasSprite = TRastSprite{};
  aRasSprite.rsName = sName;
  aRasSprite.rsBmp = new TBitmap();
}

// Only the name is cleared; mode, sub-mode and parameter slots keep their values.
void TRastManager::Clear_TImageProcess(TImageProcess& aImgPrc) const { aImgPrc.igName.clear(); }

void TRastManager::Clear_TDynImageProcesses(TDynImageProcesses& aImgPrcs) const {
  for (TImageProcess& Prc : aImgPrcs) Clear_TImageProcess(Prc);
  aImgPrcs.clear();
}

// The thumbnail pointer is set to null after delete, so clearing the same record twice does no
// harm.
void TRastManager::Clear_TImageEffect(TImageEffect& aImgEffect) const {
  aImgEffect.ieName.clear();
  delete aImgEffect.ieThumbBmp;
  aImgEffect.ieThumbBmp = nullptr;
  Clear_TDynImageProcesses(aImgEffect.ieImagePrcs);
}

void TRastManager::Clear_TRastSprite(TRastSprite& aRasSprite) const {
  aRasSprite.rsFullFileName.clear();
  aRasSprite.rsName.clear();
  delete aRasSprite.rsBmp;
  aRasSprite.rsBmp = nullptr;
}

// The list owns its records: each is deleted before the list is emptied. Null items pass through
// delete harmlessly.
void TRastManager::Clear_TImageProcessList(TList* aImgPrcLst) const {
  if (!aImgPrcLst) return;
  for (int32_t i = 0; i < aImgPrcLst->Count(); ++i) delete ListItem<TImageProcess>(aImgPrcLst, i);
  aImgPrcLst->Clear();
}

// Each effect's thumbnail and process array are released before the record itself is deleted.
void TRastManager::Clear_TImageEffectList(TList* aImgEffectLst) const {
  if (!aImgEffectLst) return;
  for (int32_t i = 0; i < aImgEffectLst->Count(); ++i) {
    if (TImageEffect* Eff = ListItem<TImageEffect>(aImgEffectLst, i)) {
      Clear_TImageEffect(*Eff);
      delete Eff;
    }
  }
  aImgEffectLst->Clear();
}

void TRastManager::Clear_TRastSpriteList(TList* aRasSpriteLst) const {
  if (!aRasSpriteLst) return;
  for (int32_t i = 0; i < aRasSpriteLst->Count(); ++i) {
    if (TRastSprite* Spr = ListItem<TRastSprite>(aRasSpriteLst, i)) {
      Clear_TRastSprite(*Spr);
      delete Spr;
    }
  }
  aRasSpriteLst->Clear();
}

// The bitmap object stays alive; only its pixels are dropped by resizing to zero.
void TRastManager::Clear_TBitmap(TBitmap* aBmp) const {
  if (aBmp) aBmp->SetSize(0, 0);
}

void TRastManager::Assign_TImageProcess(const TImageProcess& frImgPrc, TImageProcess& toImgPrc) const {
  toImgPrc = frImgPrc;
}

// Self-assignment is refused, since deleting the destination's thumbnail would destroy the source.
// The new thumbnail is made before the old one is deleted. A missing or empty source thumbnail
// gives a new empty bitmap, so the destination always ends with a thumbnail of its own.
void TRastManager::Assign_TImageEffect(const TImageEffect& frImgEff, TImageEffect& toImgEff) const {
  if (&frImgEff == &toImgEff) return;
  TBitmap* Thumb = frImgEff.ieThumbBmp && !frImgEff.ieThumbBmp->Empty() ? new TBitmap(*frImgEff.ieThumbBmp)
                                                                          : new TBitmap();
  delete toImgEff.ieThumbBmp;
  toImgEff.ieName = frImgEff.ieName;
  toImgEff.ieStates = frImgEff.ieStates;
  toImgEff.ieThumbBmp = Thumb;
  toImgEff.ieImagePrcs = frImgEff.ieImagePrcs;
}

// ---- arrays and lists --------------------------------------------------------------------------

void TRastManager::Add_TImageProcess(TDynImageProcesses& aImgPrcs, const TImageProcess& aImgPrc) const {
  aImgPrcs.push_back(aImgPrc);
}

// The list receives a heap copy and owns it from then on; a null list adds nothing.
void TRastManager::Add_TImageProcess1(TList* aImgPrcsLst, const TImageProcess& aImgPrc) const {
  if (aImgPrcsLst) aImgPrcsLst->Add(new TImageProcess(aImgPrc));
}

// An index outside the array is ignored silently.
void TRastManager::Delete_TImageProcess(TDynImageProcesses& aImgPrcs, int32_t aDelID) const {
  if (aDelID < 0 || size_t(aDelID) >= aImgPrcs.size()) return;
  aImgPrcs.erase(aImgPrcs.begin() + aDelID);
}

// The record is deleted before its slot is removed, so the list never holds a dangling pointer.
void TRastManager::Delete_TImageProcess1(TList* aImgPrcLst, int32_t aDelID) const {
  if (!aImgPrcLst || aDelID < 0 || aDelID >= aImgPrcLst->Count()) return;
  delete ListItem<TImageProcess>(aImgPrcLst, aDelID);
  aImgPrcLst->Delete(aDelID);
}

void TRastManager::Del_TImageEffect(TList* aImgEffectLst, int32_t aDelId) const {
  if (!aImgEffectLst || aDelId < 0 || aDelId >= aImgEffectLst->Count()) return;
  if (TImageEffect* Eff = ListItem<TImageEffect>(aImgEffectLst, aDelId)) {
    Clear_TImageEffect(*Eff);
    delete Eff;
  }
  aImgEffectLst->Delete(aDelId);
}

// With no name given, the name is "effect" plus one more than the current count. Example: a list
// of 3 gets "effect4". After a deletion the number can repeat a name already in the list. The
// thumbnail starts empty in 24-bit format, and the process array is copied.
void TRastManager::Add_TImageEffect0(TList* aImgEffectLst, const TDynImageProcesses& aImgPrcs,
                                     const String& effectName) const {
  if (!aImgEffectLst) return;
  auto* Eff = new TImageEffect();
  Eff->ieName = effectName.empty() ? Format(u"effect%d", {aImgEffectLst->Count() + 1}) : effectName;
  Eff->ieThumbBmp = new TBitmap();
  Eff->ieThumbBmp->SetPixelFormat(pf24bit);
  Eff->ieImagePrcs = aImgPrcs;
  aImgEffectLst->Add(Eff);
}

// A deep copy through Assign_TImageEffect, so the list's record has its own thumbnail.
void TRastManager::Add_TImageEffect1(TList* aImgEffectLst, const TImageEffect& aImgEffect) const {
  if (!aImgEffectLst) return;
  auto* Eff = new TImageEffect();
  Assign_TImageEffect(aImgEffect, *Eff);
  aImgEffectLst->Add(Eff);
}

// The pointer itself goes into the list, which then owns it. Del_TImageEffect or
// Clear_TImageEffectList will delete it.
void TRastManager::Add_TImageEffect2(TList* aImgEffectLst, PImageEffect pImgEffect) const {
  if (aImgEffectLst && pImgEffect) aImgEffectLst->Add(pImgEffect);
}

// ---- names -------------------------------------------------------------------------------------

void TRastManager::Get_TImageProcess_SubModeName(TImageProcessMode mainMode, uint8_t subMode,
                                                 String& subName) const {
  // Three cases. A mode with no sub-modes gets its own identifier, for example ipInvert gives
  // "ipInvert". A known sub-mode gets its name, for example ipGray with 1 gives "gmGrayScale". A
  // sub-mode past the list's end is shown as a number, for example ipGray with 9 gives "9".
  const std::span<const std::u16string_view> Names = SubModeNames(mainMode);
  if (Names.empty()) {
    const int32_t m = int32_t(mainMode);
    subName = m >= 0 && m < ImageProcessModeCount ? String(ImageProcessModeIdents[size_t(m)])
                                                  : Format(u"%d", {m});
  } else if (subMode < Names.size()) {
    subName = String(Names[subMode]);
  } else {
    subName = Format(u"%d", {int32_t(subMode)});
  }
}

// Resets both outputs, then asks the user to pick a sub-mode from the mode's name list. Filter box
// and pixel format never offer a choice. A negative or out-of-range answer leaves sub-mode 0 and
// an empty name.
void TRastManager::Get_TImageProcess_SubMode(TImageProcessMode mainMode, uint8_t& subMode,
                                             String& subName) const {
  subMode = 0;
  subName.clear();
  if (mainMode == ipFilterBox || mainMode == ipPixelFormat) return;
  const std::span<const std::u16string_view> Names = SubModeNames(mainMode);
  if (Names.empty()) return;
  TStringList Items;
  for (std::u16string_view N : Names) Items.Add(String(N));
  // The caption is a vocabulary verb, the main mode's display name and a vocabulary noun,
  // separated by spaces.
  const String Caption = Format(u"%s %s %s", {MsgVerbs.at(VerbSet), ImageProcessModeNames[size_t(mainMode)],
                                              MsgNouns.at(NounMode)});
  std::vector<bool> Selected;
  const int32_t Index = ChooseIndexFromList(Caption, &Items, 0, Selected, false, true);
  if (Index < 0 || size_t(Index) >= Names.size()) return;
  subMode = uint8_t(Index);
  subName = String(Names[size_t(Index)]);
}

// ---- the catalogue ----------------------------------------------------------------------------

void TRastManager::Assign_TDynImageProcess_Default(TDynImageProcesses& aImgPrcs, TImageProcessModes addMainModes,
                                                   TImageProcessSubModes addSubModes, bool blClearOld,
                                                   TShapeStates addStates) const {
  // Appends the ready-made processes in a fixed order. An empty main-mode set or sub-mode set
  // means every mode or every sub-mode. Entries for modes without sub-modes (skin detection,
  // colour level, invert), the filter box and rcPalette are filtered by main mode only.
  if (blClearOld) Clear_TDynImageProcesses(aImgPrcs);
  // One working record, reused: slots an entry does not set keep what the previous entry left.
  TImageProcess Work;
  Initial_TImageProcess(Work);
  // The extra states are joined to the defaults once and carried by every entry.
  Work.igStates = Work.igStates + addStates;
  auto ModeOn = [&](TImageProcessMode m) { return addMainModes.Empty() || addMainModes.Contains(m); };
  auto SubOn = [&](uint8_t s) { return addSubModes.Empty() || addSubModes.Contains(s); };
  // Sets the mode, sub-mode and name, writes only the listed slots, then pushes a copy of the
  // whole working record.
  auto Append = [&](TImageProcessMode m, uint8_t s, std::initializer_list<std::pair<int, TImageProcessVar>> Vars) {
    Work.igMainMode = m;
    Work.igSubMode = s;
    Get_TImageProcess_SubModeName(m, s, Work.igName);
    for (const auto& [Slot, Value] : Vars) Work.igVars[size_t(Slot)] = Value;
    aImgPrcs.push_back(Work);
  };
  // An entry of a filtered sub-mode.
  auto AppendSub = [&](TImageProcessMode m, uint8_t s,
                       std::initializer_list<std::pair<int, TImageProcessVar>> Vars) {
    if (ModeOn(m) && SubOn(s)) Append(m, s, Vars);
  };

  if (ModeOn(ipFilterBox)) Append(ipFilterBox, fmEdgeDetect, {{0, EdgeDetectKernel()}, {1, EdgeDetectDivisor}});
  // rcPalette ignores addSubModes, while rcPosterize on the next line honours it.
  if (ModeOn(ipReduceColor)) Append(ipReduceColor, rcPalette, {{0, 16}});
  if (ModeOn(ipReduceColor) && SubOn(rcPosterize)) {
    // The channels the posterizer works on live in igRGBChannels: all three. Slot 4 keeps the
    // same mask for readers of the parameters.
    Work.igRGBChannels = TRGBChannels{chRed, chGreen, chBlue};
    // Work.igRGBChannels set here stays set in every later entry, because Work is reused.
    Append(ipReduceColor, rcPosterize, {{0, 6}, {1, 6}, {2, 6}, {3, true}, {4, 7}});
  }
  AppendSub(ipRgbSegment, csRgbTol, {{0, 30}, {1, 30}, {2, 30}});
  // No slots are written, so with csRgbTol also chosen this entry carries its 30, 30, 30. If
  // csRgbTol was filtered out, it carries whatever the previous entry left.
  AppendSub(ipRgbSegment, csSqrRgbTol, {});
  // The sub-mode is whatever the previous entry left. With every mode chosen, that is
  // csSqrRgbTol's ordinal; with only ipDetectSkin chosen, it is the freshly initialised record's.
  if (ModeOn(ipDetectSkin)) Append(ipDetectSkin, Work.igSubMode, {{0, 3}, {1, 33}, {2, 15}, {3, 250}});
  AppendSub(ipGray, gmDichotomy, {{0, 125}});
  AppendSub(ipGray, gmGrayInterval, {{0, 50}, {1, 200}});
  AppendSub(ipGray, gmGrayLevel, {{0, 5}});
  AppendSub(ipBriCtrSat, bcsBrightness, {{0, -80}});
  AppendSub(ipBriCtrSat, bcsContrast, {{0, 70}});
  AppendSub(ipBriCtrSat, bcsSaturation, {{0, 90}});
  AppendSub(ipSetRGB, srExtract, {{0, 80}, {1, 120}, {2, 60}, {3, 50}, {4, 50}, {5, 50}});
  AppendSub(ipSetRGB, srDelete, {{0, 85}, {1, 100}, {2, 65}, {3, 5}, {4, 5}, {5, 10}});
  AppendSub(ipSetRGB, srAdd, {{0, 20}, {1, 10}, {2, 30}});
  AppendSub(ipSetRGB, srSmooth, {{0, 5}});
  // Like skin detection, this reuses the previous entry's sub-mode. Only slot 0 is set; the others
  // keep the previous entry's values.
  if (ModeOn(ipColorLevel)) Append(ipColorLevel, Work.igSubMode, {{0, 16}});
  AppendSub(ipBlur, bmGaussian, {{0, 2}});
  AppendSub(ipBlur, bmSplit, {{0, 2}});
  AppendSub(ipPixel, pmPixelize, {{0, 5}});
  AppendSub(ipPixel, pmMosaic, {{0, 5}});
  AppendSub(ipPixel, pmNoise, {{0, 5}});
  AppendSub(ipEroDilation, edErosion, {{0, 2}});
  AppendSub(ipEroDilation, edDilation, {{0, 2}});
  // No slots are written, so every parameter is the previous entry's.
  if (ModeOn(ipInvert)) Append(ipInvert, Work.igSubMode, {});
  AppendSub(ipSFX, smSkeleton, {{0, 0xFFFFFF}});
  AppendSub(ipSFX, smRipple, {{0, 50}, {1, 50}});
  AppendSub(ipSFX, smFishEye, {{0, 50}});
  AppendSub(ipSFX, smOutline, {});
  AppendSub(ipSFX, smTwist, {{0, 50}});
  AppendSub(ipSFX, smMelt, {{0, 50}, {1, 50}});
  AppendSub(ipSFX, smShear, {{0, 50}, {1, 50}});
  AppendSub(ipMeanMedian, mmMedian, {{0, 3}});
  AppendSub(ipMeanMedian, mmMean, {{0, 3}});
  AppendSub(ipMeanMedian, mmMin, {{0, 3}});
  AppendSub(ipMeanMedian, mmMax, {{0, 3}});
}

// blClearOld applies to the list; the array is always built fresh, and each entry becomes a heap
// copy the list owns.
void TRastManager::Assign_TImageProcessList_Default(TList* aImgPrcLst, TImageProcessModes addMainModes,
                                                    TImageProcessSubModes addSubModes, bool blClearOld,
                                                    TShapeStates addStates) const {
  if (!aImgPrcLst) return;
  if (blClearOld) Clear_TImageProcessList(aImgPrcLst);
  TDynImageProcesses Prcs;
  Assign_TDynImageProcess_Default(Prcs, addMainModes, addSubModes, true, addStates);
  for (const TImageProcess& Prc : Prcs) Add_TImageProcess1(aImgPrcLst, Prc);
}

// Appends the catalogue entries for the chosen modes, never clearing the list first.
void TRastManager::Add_TImageProcess2(TList* aImgPrcLst, TImageProcessModes addMainModes,
                                      TImageProcessSubModes addSubModes, TShapeStates addStates) const {
  Assign_TImageProcessList_Default(aImgPrcLst, addMainModes, addSubModes, false, addStates);
}

// One catalogue pass per mode, in the order given, so the list follows addMainModes rather than
// the catalogue's order. A mode named twice is appended twice.
void TRastManager::Add_TImageProcess_InOrder(TList* aImgPrcLst, const TDynImageProcessModes& addMainModes,
                                             TImageProcessSubModes addSubModes, TShapeStates addStates) const {
  for (TImageProcessMode m : addMainModes) {
    // A mode outside the enumeration would make an empty set, which means "all": skip it.
    if (int32_t(m) < 0 || int32_t(m) >= ImageProcessModeCount) continue;
    Add_TImageProcess2(aImgPrcLst, TImageProcessModes{m}, addSubModes, addStates);
  }
}
