/*
 * Checks image process records, the default process catalogue, process and effect lists, sprite
 * lists, and picking a sub-mode. Parameters sit in igVars, an array of variants that Var reads as
 * integers through ImageProcessVarToInt. ProcessList and EffectList wrap a TList and clear it
 * through the manager in their destructors, so records the manager's Add calls allocate are
 * disposed of when each test ends. The last test installs a headless dialog toolkit for its scope
 * to script list answers and record each list shown.
 */
#include "RastLib/RastManage.h"

#include "Runtime/Classes.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TRastManager& M() { return *RastManager; }

// A slot holding a filter kernel reads as 0 here, as the catalogue test shows.
int32_t Var(const TImageProcess& P, int Slot) { return ImageProcessVarToInt(P.igVars[size_t(Slot)]); }

// Converting to UTF-8 makes comparisons simple and failure messages readable.
std::string Name(const String& S) { return ToUtf8(S); }

// A list that disposes of its records through the manager when the test ends.
struct ProcessList {
  TList L;
  ~ProcessList() { M().Clear_TImageProcessList(&L); }
  // List items are untyped pointers; these lists hold only TImageProcess records.
  const TImageProcess& operator[](int32_t i) const { return *static_cast<TImageProcess*>(L.Items(i)); }
};
struct EffectList {
  TList L;
  ~EffectList() { M().Clear_TImageEffectList(&L); }
  TImageEffect& operator[](int32_t i) const { return *static_cast<TImageEffect*>(L.Items(i)); }
};

TImageProcess Named(const char16_t* aName, int32_t aVar0) {
  TImageProcess P;
  // Initialising first resets every other field before the name and slot 0 are set.
  M().Initial_TImageProcess(P);
  P.igName = aName;
  P.igVars[0] = aVar0;
  return P;
}

}  // namespace

TEST(RastManageProcess, FreshProcessHasIntegerZeroParameters) {
  TImageProcess P;
  P.igName = u"old";
  P.igMainMode = ipBlur;
  // Slot 2 holds a bool before the reset; afterwards every slot must hold the integer alternative.
  P.igVars[2] = true;
  M().Initial_TImageProcess(P);
  EXPECT_TRUE(P.igName.empty());
  EXPECT_EQ(P.igMainMode, ipNone);
  for (const TImageProcessVar& V : P.igVars) {
    ASSERT_TRUE(std::holds_alternative<int32_t>(V));
    EXPECT_EQ(std::get<int32_t>(V), 0);
  }
}

TEST(RastManageProcess, SubModeNames) {
  struct Case {
    TImageProcessMode Mode;
    uint8_t Sub;
    const char* Expected;
  };
  const Case Cases[] = {
      {ipFilterBox, fmEdgeDetect, "fmEdgeDetect"}, {ipFilterBox, fmMean, "fmMean"},
      {ipGray, gmGrayInterval, "gmGrayInterval"},   {ipSetRGB, srAverage, "srAverage"},
      {ipBriCtrSat, bcsSaturation, "bcsSaturation"}, {ipReduceColor, rcPosterize, "rcPosterize"},
      {ipMeanMedian, mmMax, "mmMax"},               {ipPixel, pmMosaic, "pmMosaic"},
      {ipEroDilation, edDilation, "edDilation"},    {ipBlur, bmSplit, "bmSplit"},
      {ipSFX, smShear, "smShear"},                  {ipPixelFormat, pf24bit, "pf24bit"},
      {ipRgbSegment, csSqrRgbTol, "csSqrRgbTol"},
      // Modes without sub-modes are named after themselves, whatever the sub-mode.
      {ipInvert, 5, "ipInvert"},                    {ipColorLevel, 0, "ipColorLevel"},
      {ipAlphaValue, 0, "ipAlphaValue"},
      // An ordinal past the enumeration is named by its number, not read past the table.
      {ipSFX, 99, "99"},                            {ipFilterBox, 23, "23"},
  };
  for (const Case& C : Cases) {
    // A stale value shows the call overwrites its output in every case.
    String S = u"stale";
    M().Get_TImageProcess_SubModeName(C.Mode, C.Sub, S);
    EXPECT_EQ(Name(S), C.Expected) << int(C.Mode) << "/" << int(C.Sub);
  }
}

TEST(RastManageProcess, DefaultCatalogueInOrder) {
  struct Entry {
    TImageProcessMode Mode;
    uint8_t Sub;
    const char* Name;
    int32_t Var0;
  };
  // Entries without a parameter of their own show slot 0 as the previous entry left it.
  const Entry Expected[] = {
      {ipFilterBox, fmEdgeDetect, "fmEdgeDetect", 0},  // a kernel reads as the integer 0
      {ipReduceColor, rcPalette, "rcPalette", 16},     {ipReduceColor, rcPosterize, "rcPosterize", 6},
      {ipRgbSegment, csRgbTol, "csRgbTol", 30},        {ipRgbSegment, csSqrRgbTol, "csSqrRgbTol", 30},
      {ipDetectSkin, csSqrRgbTol, "ipDetectSkin", 3},  {ipGray, gmDichotomy, "gmDichotomy", 125},
      {ipGray, gmGrayInterval, "gmGrayInterval", 50},  {ipGray, gmGrayLevel, "gmGrayLevel", 5},
      {ipBriCtrSat, bcsBrightness, "bcsBrightness", -80}, {ipBriCtrSat, bcsContrast, "bcsContrast", 70},
      {ipBriCtrSat, bcsSaturation, "bcsSaturation", 90},  {ipSetRGB, srExtract, "srExtract", 80},
      {ipSetRGB, srDelete, "srDelete", 85},            {ipSetRGB, srAdd, "srAdd", 20},
      {ipSetRGB, srSmooth, "srSmooth", 5},             {ipColorLevel, srSmooth, "ipColorLevel", 16},
      {ipBlur, bmGaussian, "bmGaussian", 2},           {ipBlur, bmSplit, "bmSplit", 2},
      {ipPixel, pmPixelize, "pmPixelize", 5},          {ipPixel, pmMosaic, "pmMosaic", 5},
      {ipPixel, pmNoise, "pmNoise", 5},                {ipEroDilation, edErosion, "edErosion", 2},
      {ipEroDilation, edDilation, "edDilation", 2},    {ipInvert, edDilation, "ipInvert", 2},
      {ipSFX, smSkeleton, "smSkeleton", 0xFFFFFF},     {ipSFX, smRipple, "smRipple", 50},
      {ipSFX, smFishEye, "smFishEye", 50},             {ipSFX, smOutline, "smOutline", 50},
      {ipSFX, smTwist, "smTwist", 50},                 {ipSFX, smMelt, "smMelt", 50},
      {ipSFX, smShear, "smShear", 50},                 {ipMeanMedian, mmMedian, "mmMedian", 3},
      {ipMeanMedian, mmMean, "mmMean", 3},             {ipMeanMedian, mmMin, "mmMin", 3},
      {ipMeanMedian, mmMax, "mmMax", 3},
  };
  // One existing entry, then a call with false and empty filters: the full catalogue is appended
  // after "kept" and each entry carries the given state ssMarked.
  TDynImageProcesses Prcs{Named(u"kept", 1)};
  M().Assign_TDynImageProcess_Default(Prcs, {}, {}, false, TShapeStates{ssMarked});
  ASSERT_EQ(Prcs.size(), std::size(Expected) + 1);
  EXPECT_EQ(Name(Prcs[0].igName), "kept");
  for (size_t i = 0; i < std::size(Expected); ++i) {
    const TImageProcess& P = Prcs[i + 1];
    const Entry& E = Expected[i];
    EXPECT_EQ(P.igMainMode, E.Mode) << i;
    EXPECT_EQ(P.igSubMode, E.Sub) << i;
    EXPECT_EQ(Name(P.igName), E.Name) << i;
    EXPECT_EQ(Var(P, 0), E.Var0) << i;
    EXPECT_TRUE(P.igStates.Contains(ssMarked)) << i;
  }

  // The filter box holds the edge-detection kernel and its divisor.
  const TRasFilterBox Kernel{{1, 1, 1}, {1, -2, 1}, {-1, -1, -1}};
  ASSERT_TRUE(std::holds_alternative<TRasFilterBox>(Prcs[1].igVars[0]));
  EXPECT_EQ(std::get<TRasFilterBox>(Prcs[1].igVars[0]), Kernel);
  // Slot 1 holds the divisor 1.
  EXPECT_EQ(Var(Prcs[1], 1), 1);

  // Posterize: levels, the enhance flag, and all three channels where the dispatcher reads them.
  const TImageProcess& Post = Prcs[3];
  EXPECT_EQ(Var(Post, 1), 6);
  EXPECT_EQ(Var(Post, 2), 6);
  EXPECT_EQ(Post.igVars[3], TImageProcessVar(true));
  EXPECT_EQ((Post.igRGBChannels), (TRGBChannels{chRed, chGreen, chBlue}));

  // Slots an entry leaves alone carry over: srAdd sets three, so [3..5] stay srDelete's tolerances.
  const TImageProcess& Add = Prcs[15];
  ASSERT_EQ(Add.igSubMode, srAdd);
  // Slots 0..2 are srAdd's 20, 10, 30; slots 3..5 still hold 5, 5, 10 from srDelete.
  EXPECT_EQ((std::array{Var(Add, 0), Var(Add, 1), Var(Add, 2), Var(Add, 3), Var(Add, 4), Var(Add, 5)}),
            (std::array{20, 10, 30, 5, 5, 10}));
}

TEST(RastManageProcess, DefaultCatalogueFilters) {
  struct Case {
    const char* What;
    TImageProcessModes Modes;
    TImageProcessSubModes Subs;
    std::vector<std::string> Names;
  };
  const Case Cases[] = {
      {"one filtered sub-mode", {ipGray}, {gmGrayLevel}, {"gmGrayLevel"}},
      // rcPalette is always in; the sub-mode ordinal 1 picks rcPosterize.
      {"palette always, posterize filtered", {ipReduceColor}, {rcPosterize}, {"rcPalette", "rcPosterize"}},
      {"palette alone", {ipReduceColor}, {rcPalette}, {"rcPalette"}},
      {"unfiltered modes ignore the sub-modes", {ipInvert, ipColorLevel}, {7}, {"ipColorLevel", "ipInvert"}},
      {"all sub-modes of a mode", {ipMeanMedian}, {}, {"mmMedian", "mmMean", "mmMin", "mmMax"}},
  };
  for (const Case& C : Cases) {
    TDynImageProcesses Prcs{Named(u"old", 1)};
    // Passing true replaces the existing entries, so "old" is absent from every result.
    M().Assign_TDynImageProcess_Default(Prcs, C.Modes, C.Subs, true, {});
    std::vector<std::string> Got;
    for (const TImageProcess& P : Prcs) Got.push_back(Name(P.igName));
    EXPECT_EQ(Got, C.Names) << C.What;
  }
  // Without the posterize entry no channel is set on what follows.
  TDynImageProcesses Prcs;
  // With only rcPalette and the gray entries present, no entry has channels set.
  M().Assign_TDynImageProcess_Default(Prcs, {ipReduceColor, ipGray}, {rcPalette}, true, {});
  for (const TImageProcess& P : Prcs) EXPECT_TRUE(P.igRGBChannels.Empty()) << Name(P.igName);
}

TEST(RastManageProcess, ListCatalogueAndCallerOrder) {
  ProcessList Lst;
  M().Add_TImageProcess1(&Lst.L, Named(u"first", 9));
  // The blur mode alone adds its two catalogue entries, giving three records with bmSplit last.
  M().Add_TImageProcess2(&Lst.L, {ipBlur}, {}, {});
  ASSERT_EQ(Lst.L.Count(), 3);
  EXPECT_EQ(Name(Lst[0].igName), "first");
  EXPECT_EQ(Name(Lst[2].igName), "bmSplit");

  // True replaces the list: only bmGaussian passes the sub-mode filter.
  M().Assign_TImageProcessList_Default(&Lst.L, {ipBlur}, {bmGaussian}, true, {});
  ASSERT_EQ(Lst.L.Count(), 1);
  EXPECT_EQ(Name(Lst[0].igName), "bmGaussian");

  // The caller's order, not the catalogue's; a mode outside the enumeration adds nothing.
  M().Clear_TImageProcessList(&Lst.L);
  M().Add_TImageProcess_InOrder(&Lst.L, {ipInvert, TImageProcessMode(99), ipGray, ipFilterBox}, {gmDichotomy}, {});
  std::vector<std::string> Got;
  for (int32_t i = 0; i < Lst.L.Count(); ++i) Got.push_back(Name(Lst[i].igName));
  EXPECT_EQ(Got, (std::vector<std::string>{"ipInvert", "gmDichotomy", "fmEdgeDetect"}));
}

TEST(RastManageProcess, DeleteFromArrayAndList) {
  struct Case {
    int32_t Id;
    std::vector<std::string> Left;
  };
  // Ids 3 and -1 are out of range and leave all three records.
  const Case Cases[] = {{0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}, {3, {"a", "b", "c"}},
                        {-1, {"a", "b", "c"}}};
  for (const Case& C : Cases) {
    TDynImageProcesses Prcs;
    ProcessList Lst;
    for (const char16_t* N : {u"a", u"b", u"c"}) {
      M().Add_TImageProcess(Prcs, Named(N, 0));
      M().Add_TImageProcess1(&Lst.L, Named(N, 0));
    }
    // The array and the list are expected to give the same result for each id.
    M().Delete_TImageProcess(Prcs, C.Id);
    M().Delete_TImageProcess1(&Lst.L, C.Id);
    std::vector<std::string> FromArray, FromList;
    for (const TImageProcess& P : Prcs) FromArray.push_back(Name(P.igName));
    for (int32_t i = 0; i < Lst.L.Count(); ++i) FromList.push_back(Name(Lst[i].igName));
    EXPECT_EQ(FromArray, C.Left) << C.Id;
    EXPECT_EQ(FromList, C.Left) << C.Id;
  }
}

TEST(RastManageProcess, EffectsOwnTheirThumbnailsAndProcesses) {
  EffectList Lst;
  const TDynImageProcesses Prcs{Named(u"p", 4)};
  // Empty names become effect1 and effect2 for the first two effects; each effect gets a 24-bit
  // thumbnail and its own copy of the processes.
  M().Add_TImageEffect0(&Lst.L, Prcs, u"");
  M().Add_TImageEffect0(&Lst.L, Prcs, u"");
  M().Add_TImageEffect0(&Lst.L, {}, u"named");
  ASSERT_EQ(Lst.L.Count(), 3);
  EXPECT_EQ(Name(Lst[0].ieName), "effect1");
  EXPECT_EQ(Name(Lst[1].ieName), "effect2");
  EXPECT_EQ(Name(Lst[2].ieName), "named");
  ASSERT_NE(Lst[0].ieThumbBmp, nullptr);
  EXPECT_EQ(Lst[0].ieThumbBmp->PixelFormat(), pf24bit);
  ASSERT_EQ(Lst[0].ieImagePrcs.size(), 1u);
  EXPECT_EQ(Var(Lst[0].ieImagePrcs[0], 0), 4);

  // A copy has its own thumbnail with the source's pixels, and its own processes.
  TImageEffect Src;
  M().Initial_TImageEffect(Src, u"src");
  Src.ieThumbBmp->SetSize(3, 2);
  Src.ieThumbBmp->ScanLine(0)[0] = 77;
  Src.ieImagePrcs = Prcs;
  // Adding a copy gives it a separate thumbnail with the source's size and pixels, and a separate
  // process array, so changing Src afterwards leaves the copy as it was.
  M().Add_TImageEffect1(&Lst.L, Src);
  TImageEffect& Copy = Lst[3];
  ASSERT_NE(Copy.ieThumbBmp, Src.ieThumbBmp);
  EXPECT_EQ(Copy.ieThumbBmp->Width(), 3);
  EXPECT_EQ(Copy.ieThumbBmp->ScanLine(0)[0], 77);
  Src.ieImagePrcs[0].igVars[0] = 5;
  EXPECT_EQ(Var(Copy.ieImagePrcs[0], 0), 4);

  // Assigning over an effect replaces (and frees) its thumbnail; self-assignment keeps it.
  M().Assign_TImageEffect(Src, Lst[0]);
  EXPECT_EQ(Lst[0].ieThumbBmp->Height(), 2);
  TBitmap* Own = Src.ieThumbBmp;
  // Self-assignment must not free the thumbnail and then copy from it.
  M().Assign_TImageEffect(Src, Src);
  EXPECT_EQ(Src.ieThumbBmp, Own);
  // Clearing frees the thumbnail and sets the pointer to null.
  M().Clear_TImageEffect(Src);
  EXPECT_EQ(Src.ieThumbBmp, nullptr);

  // The list takes a heap record as it is; deleting frees it with its thumbnail.
  auto* Own2 = new TImageEffect();
  M().Initial_TImageEffect(*Own2, u"mine");
  // The record is stored as given, not copied, so the list item is the same pointer.
  M().Add_TImageEffect2(&Lst.L, Own2);
  EXPECT_EQ(Lst.L.Items(4), Own2);
  // Deleting index 4 frees Own2; index 9 is out of range and changes nothing; index 0 removes
  // effect1, leaving three with effect2 first.
  M().Del_TImageEffect(&Lst.L, 4);
  M().Del_TImageEffect(&Lst.L, 9);
  M().Del_TImageEffect(&Lst.L, 0);
  ASSERT_EQ(Lst.L.Count(), 3);
  EXPECT_EQ(Name(Lst[0].ieName), "effect2");
}

TEST(RastManageProcess, SpritesAndBitmaps) {
  TList Lst;
  for (const char16_t* N : {u"s1", u"s2"}) {
    auto* S = new TRastSprite();
    // Initialising a sprite creates its bitmap, which the list clear must free along with the
    // sprite.
    M().Initial_TRastSprite(*S, N);
    ASSERT_NE(S->rsBmp, nullptr);
    S->rsBmp->SetSize(4, 4);
    Lst.Add(S);
  }
  EXPECT_EQ(Name(static_cast<TRastSprite*>(Lst.Items(1))->rsName), "s2");
  M().Clear_TRastSpriteList(&Lst);  // the sanitizer's leak check sees anything left behind
  EXPECT_EQ(Lst.Count(), 0);

  TBitmap Bmp(5, 3);
  M().Clear_TBitmap(&Bmp);
  EXPECT_TRUE(Bmp.Empty());
  // A null bitmap is accepted and ignored.
  M().Clear_TBitmap(nullptr);
}

TEST(RastManageProcess, PickingASubModeAsksTheUser) {
  THeadlessDialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
  uint8_t Sub = 9;
  String SubName = u"stale";

  // Scripts the next list answer as the index of gmGrayInterval.
  Dialogs.AnswerListOk(int32_t(gmGrayInterval));
  M().Get_TImageProcess_SubMode(ipGray, Sub, SubName);
  ASSERT_EQ(Dialogs.ShownLists.size(), 1u);
  EXPECT_EQ(ToUtf8(Dialogs.ShownLists[0].Caption), "Set Gray Level Mode");
  ASSERT_EQ(Dialogs.ShownLists[0].Items.size(), 5u);
  EXPECT_EQ(ToUtf8(Dialogs.ShownLists[0].Items[4]), "gmGrayWeight");
  EXPECT_EQ(Sub, gmGrayInterval);
  EXPECT_EQ(ToUtf8(SubName), "gmGrayInterval");

  // Cancelled, or a mode that offers nothing: both outputs cleared, no dialog for the latter.
  M().Get_TImageProcess_SubMode(ipSFX, Sub, SubName);
  EXPECT_EQ(Dialogs.ShownLists.size(), 2u);
  EXPECT_EQ(Sub, 0);
  EXPECT_TRUE(SubName.empty());
  for (TImageProcessMode m : {ipFilterBox, ipPixelFormat, ipInvert}) {
    Sub = 3;
    SubName = u"stale";
    M().Get_TImageProcess_SubMode(m, Sub, SubName);
    EXPECT_EQ(Sub, 0) << int(m);
    EXPECT_TRUE(SubName.empty()) << int(m);
  }
  // The count stays 2: none of the filter-box, pixel-format or invert modes showed a list.
  EXPECT_EQ(Dialogs.ShownLists.size(), 2u);
}
