/*
 * Tests the shared view controller, which maps points, sizes and rectangles between canvas pixels,
 * real units and image pixels. A view is fitted with RefreshView1, then turned and mirrored, and
 * an image transform adds a further scale, turn, mirror and shift. The tests cover fitting, both
 * directions of each conversion, panning and zooming, and folding a transform into a view. They
 * also cover a history list of views and its comma-separated file: saving, loading under either
 * decimal separator, rejected lines, dialogs and logging. Tests that change FormatSettings, the C
 * locale or the instance's callbacks set them back before they end.
 */
#include "RastLib/RastViewControl.h"

#include "Runtime/Classes.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The int32 limits, used to check that coordinates saturate at the ends of the range.
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

class RastViewControlTest : public ::testing::Test {
protected:
  // A reference to the module's single instance, so every test shares its state, including the
  // callbacks that the logging test sets and clears.
  TRastViewControler& C = *RastViewControler;

  // A view of the real rectangle on the canvas, then turned and mirrored as asked.
  TRastView View(TRect Real, TRect Canvas, float Degree = 0, bool Mirror = false) const {
    // Zero-initialised, so the record starts from a known state; the angle and mirror are set
    // after the fit, so RefreshView1 cannot overwrite them.
    TRastView V{};
    C.RefreshView1(V, Real.Left, Real.Top, Real.Right, Real.Bottom, Canvas.Left, Canvas.Top, Canvas.Right,
                   Canvas.Bottom);
    V.ViewDegree = Degree;
    V.ViewMirrorX = Mirror;
    return V;
  }
};

// Compares every stored group with exact float equality, so a file round trip must give back the
// scale and angle exactly; only -0.0 and 0.0 count as equal.
bool SameView(const TRastView& a, const TRastView& b) {
  return a.ViewDegree == b.ViewDegree && a.ViewMirrorX == b.ViewMirrorX &&
         a.ScaleCanvasDivReal == b.ScaleCanvasDivReal && a.VMinMax == b.VMinMax && a.ZMinMax == b.ZMinMax &&
         a.ZWH == b.ZWH && a.ZCXY == b.ZCXY && a.ZCnvMinMax == b.ZCnvMinMax && a.ZCnvWH == b.ZCnvWH &&
         a.ZCnvCXY == b.ZCnvCXY;
}

// Renders a view as its history-file line, for failure messages.
std::string Describe(const TRastView& v) {
  std::ostringstream S;
  S << detail::ViewHistoryLine(v);
  return S.str();
}

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
  TempDir() {
    // The steady-clock ticks plus a counter shared by the whole process, so two folders made in
    // the same tick still get different names.
    static std::atomic<int> Counter{0};
    Path = fs::temp_directory_path() /
           ("qk-vhi-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            std::to_string(Counter++));
    fs::create_directories(Path);
  }
  ~TempDir() {
    // The error_code overload, so a failed removal never throws from the destructor.
    std::error_code Ec;
    fs::remove_all(Path, Ec);
  }
  // The path as a UTF-16 String, the form the controller's file methods take.
  String File(const std::string& Name) const { return (Path / Name).u16string(); }
  // Counts only the folder's direct entries; the tests use it to check that no stray or temporary
  // file was left.
  size_t EntryCount() const { return size_t(std::distance(fs::directory_iterator(Path), fs::directory_iterator())); }
  fs::path Path;
};

void WriteBytes(const String& Fn, const std::string& Bytes) {
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before anything reads it.
  std::ofstream(fs::path(Fn), std::ios::binary) << Bytes;
}

std::string ReadBytes(const String& Fn) {
  std::ifstream In(fs::path(Fn), std::ios::binary);
  std::ostringstream S;
  // Copying rdbuf reads the whole file, NUL bytes included.
  S << In.rdbuf();
  return S.str();
}

// A view list that frees its records.
struct ViewList {
  TList List;
  // Runs even when an ASSERT ends the test early, so no records are left behind.
  ~ViewList() { RastViewControler->Clear_TRastViewList(&List); }
  // Items gives an untyped pointer, which is cast back to the view records that Add_TRastView
  // stores.
  const TRastView& operator[](int32_t i) const { return *static_cast<const TRastView*>(List.Items(i)); }
  int32_t Count() const { return List.Count(); }
};

// Scripted dialogs for the life of a test.
struct ScriptedDialogs {
  THeadlessDialogs Dialogs;
  // Members are built in declaration order, so the scope is made after the dialogs it takes and
  // destroyed before them.
  TDialogToolkitScope Scope{Dialogs};
};

// Views of many kinds: turned, mirrored, tiny and large scales, negative coordinates.
std::vector<TRastView> SampleViews(const TRastViewControler& C) {
  std::vector<TRastView> Views;
  TRastView V{};
  // The first sample is the plain initial view; each later sample changes the previous one.
  C.InitialView(V);
  Views.push_back(V);
  // A fit of a rectangle with negative corners onto an 800 x 600 canvas.
  C.RefreshView1(V, -5000, -3000, 1999, 999, 0, 0, 799, 599);
  V.ViewDegree = 33.25f;
  V.ViewMirrorX = true;
  Views.push_back(V);
  V.ScaleCanvasDivReal = 0.384000015f;  // 1.2 * 0.8 * 0.4, not a short decimal
  V.ViewDegree = -179.99f;
  Views.push_back(V);
  V.ScaleCanvasDivReal = 1.5e-6f;  // far below what 5 decimals hold
  V.ViewDegree = 359.123456f;
  Views.push_back(V);
  V.ScaleCanvasDivReal = 123456.789f;
  V.ViewMirrorX = false;
  Views.push_back(V);
  // The full int32 range, for both the real rectangle and the canvas.
  C.RefreshView1(V, IntMin, IntMin, IntMax, IntMax, IntMin, IntMin, IntMax, IntMax);
  Views.push_back(V);
  // The float's extremes: the smallest scale above 0 and the largest finite values.
  V.ScaleCanvasDivReal = std::numeric_limits<float>::denorm_min();
  V.ViewDegree = -std::numeric_limits<float>::max();
  Views.push_back(V);
  V.ScaleCanvasDivReal = std::numeric_limits<float>::max();
  // SameView treats -0.0 as equal to 0.0, so this sample checks only that the value loads back as
  // a zero.
  V.ViewDegree = -0.0f;
  Views.push_back(V);
  return Views;
}

}  // namespace

TEST_F(RastViewControlTest, TheInstanceIsTheModulesOne) {
  ASSERT_NE(RastViewControler, nullptr);
  // The unit name the instance reports for itself.
  EXPECT_EQ(ToUtf8(C.UnitFileName()), "RastViewControl");
  // Both generic hooks throw EAbstractError on this instance.
  EXPECT_THROW(C.RastViewControlerFunc(0), EAbstractError);
  EXPECT_THROW(C.RastViewControlerProc(0), EAbstractError);
}

// ---- initial records and fitting -------------------------------------------------------------

TEST_F(RastViewControlTest, TheInitialViewShowsEightHundredBySixHundredAtScaleOne) {
  // Left uninitialised, with the angle and mirror set, to show that InitialView overwrites both.
  TRastView V;
  V.ViewDegree = 12;
  V.ViewMirrorX = true;
  C.InitialView(V);
  EXPECT_EQ(V.ScaleCanvasDivReal, 1.0f);
  EXPECT_EQ(V.ViewDegree, 0.0f);
  EXPECT_FALSE(bool(V.ViewMirrorX));
  // The centre of corners 0..800 x 0..600; widths count both ends, so 800 - 0 + 1 = 801.
  EXPECT_EQ(V.ZCXY, (TPoint{400, 300}));
  EXPECT_EQ(V.ZCnvCXY, (TPoint{400, 300}));
  EXPECT_EQ(V.ZMinX, 0);
  EXPECT_EQ(V.ZMinY, 0);
  EXPECT_EQ(V.ZMaxX, 800);
  EXPECT_EQ(V.ZMaxY, 600);
  EXPECT_EQ(V.ZWH, (TPoint{801, 601}));
  EXPECT_EQ(V.ZCnvWH, (TPoint{801, 601}));
  // IsUsableView is the same check the file reader applies to each line.
  EXPECT_TRUE(detail::IsUsableView(V));
}

TEST_F(RastViewControlTest, TransformsAndWhatCountsAsTransformData) {
  TImageTransform T;
  T.ImgShiftX = 7;
  // Resets the shifts and sets both scales to 1.
  C.InitialTransform(T);
  EXPECT_EQ(T.ImgScaleX, 1.0f);
  EXPECT_EQ(T.ImgScaleY, 1.0f);
  EXPECT_EQ(T.ImgShiftX, 0);
  EXPECT_FALSE(C.HasTransformData(T));

  struct Case {
    float ScaleX, ScaleY, Degree;
    bool Mirror;
    int32_t ShiftX, ShiftY;
    bool HasData;
  } Cases[] = {{1, 1, 0, false, 0, 0, false},       {1, 1, 1e-9f, false, 0, 0, false},
               {1, 1, 0.5f, false, 0, 0, true},      {1, 1, 0, true, 0, 0, true},
               {2, 1, 0, false, 0, 0, true},         {1, 0.5f, 0, false, 0, 0, true},
               {1, 1, 0, false, 0, -1, true},        {0, 0, 0, false, 0, 0, false}};  // 0 is stored as 1
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& K = Cases[i];
    // The centre (3, 4) is always set, yet the first case still has no data, so the centre alone
    // does not count.
    C.SetTransform1(T, K.ScaleX, K.ScaleY, K.Degree, K.Mirror, K.ShiftX, K.ShiftY, 3, 4);
    EXPECT_EQ(C.HasTransformData(T), K.HasData) << "case " << i;
    // No case may leave a zero scale, which would divide by zero later.
    EXPECT_NE(T.ImgScaleX, 0.0f) << "case " << i;
    EXPECT_NE(T.ImgScaleY, 0.0f) << "case " << i;
  }
  // SetTransform2 changes only the centre used for turning and mirroring.
  C.SetTransform2(T, -8, 9);
  EXPECT_EQ(T.ImgRotMrCX, -8);
  EXPECT_EQ(T.ImgRotMrCY, 9);
}

TEST_F(RastViewControlTest, AWideViewIsFittedByItsWidthAndShowsMoreThanItsHeight) {
  // Worked numbers: the real rectangle is 2000 x 1000 and the canvas 800 x 600; 800 / 2000 = 0.4,
  // and 1000 x 0.4 = 400 fits in 600, so the width decides and the zone shows 600 / 0.4 = 1500
  // units of height. Reversed corners must give the same result.
  for (bool Reversed : {false, true}) {
    TRastView V{};
    if (Reversed)
      C.RefreshView1(V, 1999, 999, 0, 0, 799, 599, 0, 0);
    else
      C.RefreshView1(V, 0, 0, 1999, 999, 0, 0, 799, 599);
    EXPECT_FLOAT_EQ(V.ScaleCanvasDivReal, 0.4f);
    EXPECT_EQ(V.VMinX, 0);
    EXPECT_EQ(V.VMaxY, 999);
    // Integer halves: (0 + 1999) / 2 = 999 and 799 / 2 = 399.
    EXPECT_EQ(V.ZCXY, (TPoint{999, 499}));
    EXPECT_EQ(V.ZCnvCXY, (TPoint{399, 299}));
    EXPECT_GT(V.ZH, 1000);
    EXPECT_NEAR(V.ZW, 2000, 2);
    EXPECT_TRUE(detail::IsUsableView(V));
  }
  // A tall view is fitted by its height.
  TRastView V{};
  // 100 x 1200 real onto 800 x 600: 800 / 100 = 8 but 600 / 1200 = 0.5, and the smaller scale
  // wins, so the height decides.
  C.RefreshView1(V, 0, 0, 99, 1199, 0, 0, 799, 599);
  EXPECT_FLOAT_EQ(V.ScaleCanvasDivReal, 0.5f);
  EXPECT_GT(V.ZW, 100);
  // Real-valued corners are centred and fitted alike.
  C.RefreshView1_FloatIn(V, 0.0, 0.0, 1999.0, 999.0, 0, 0, 799, 599);
  EXPECT_FLOAT_EQ(V.ScaleCanvasDivReal, 0.4f);
  EXPECT_GT(V.ZH, 1000);
  // Float canvas corners are rounded first.
  TRastView F{};
  // The corners round to 0, 0, 799 and 599, the integer canvas below.
  C.RefreshView1(F, 0, 0, 1999, 999, 0.4f, 0.2f, 799.4f, 598.6f);
  TRastView I{};
  C.RefreshView1(I, 0, 0, 1999, 999, 0, 0, 799, 599);
  EXPECT_TRUE(SameView(F, I));
}

TEST_F(RastViewControlTest, TheWholeIntegerRangeFitsWithoutOverflow) {
  TRastView V{};
  // A width of 2^32 does not fit in int32; the fit must still give a positive scale and ordered
  // corners.
  C.RefreshView1(V, IntMin, IntMin, IntMax, IntMax, 0, 0, 799, 599);
  EXPECT_GT(V.ScaleCanvasDivReal, 0);
  EXPECT_GE(V.ZW, 1);
  EXPECT_LE(V.ZMinX, V.ZMaxX);
  // The canvas width saturates at IntMax instead of wrapping.
  C.RefreshView1(V, 0, 0, 10, 10, IntMin, IntMin, IntMax, IntMax);
  EXPECT_EQ(V.ZCnvW, IntMax);
  EXPECT_TRUE(std::isfinite(V.ScaleCanvasDivReal));
  // Corners of plus or minus 1e300 and a NaN must still give a finite, positive scale.
  C.RefreshView1_FloatIn(V, -1e300, std::nan(""), 1e300, 5, 0, 0, 99, 99);
  EXPECT_TRUE(std::isfinite(V.ScaleCanvasDivReal));
  EXPECT_GT(V.ScaleCanvasDivReal, 0);
}

TEST_F(RastViewControlTest, ScalesOfZeroOrLessChangeNothingAndNeverDivideByZero) {
  TRastView V{};
  C.InitialView(V);
  // Zero, negative, NaN and infinite scales all leave the view unchanged, through both refresh
  // methods, with no centre given to RefreshView5.
  for (float Bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    TRastView W = V;
    C.RefreshView4(W, Bad);
    EXPECT_TRUE(SameView(W, V)) << Bad;
    C.RefreshView5(W, Bad, 640, 480, nullptr);
    EXPECT_TRUE(SameView(W, V)) << Bad;
  }
  // A view record whose scale is 0 or negative converts as if it were 1.
  for (float Bad : {0.0f, -2.0f}) {
    TRastView W = V;
    W.ScaleCanvasDivReal = Bad;
    // On the initial view at scale 1, canvas (410, 300) is real (410, 300), so an unchanged point
    // shows the scale was taken as 1.
    EXPECT_EQ(C.CanvasToRealXY(W, 410, 300), (TPoint{410, 300}));
    EXPECT_EQ(C.RealToCanvasXY(W, 410, 300), (TPoint{410, 300}));
    EXPECT_EQ(C.CanvasToRealSize(W, 10), 10);
  }
}

TEST_F(RastViewControlTest, RefreshingAtAScaleKeepsTheCentreOrTheReferenceView) {
  TRastView V{};
  C.InitialView(V);
  // At scale 2 around the same centre, the zone is about half as wide: 801 / 2 is roughly 401.
  C.RefreshView4(V, 2.0f);
  EXPECT_EQ(V.ScaleCanvasDivReal, 2.0f);
  EXPECT_EQ(V.ZCXY, (TPoint{400, 300}));
  EXPECT_NEAR(V.ZW, 401, 2);

  TRastView W{};
  const TPoint Centre{1000, -500};
  // The 640 x 480 canvas is stored with its top as the larger Y, and the zone is 640 / 0.5 = 1280
  // units wide around the given centre.
  C.RefreshView5(W, 0.5f, 640, 480, &Centre);
  EXPECT_EQ(W.ScaleCanvasDivReal, 0.5f);
  EXPECT_EQ(W.ZCnvMinMax, (TRect{0, 479, 639, 0}));
  EXPECT_NEAR(W.ZCX, 1000, 1);
  EXPECT_NEAR(W.ZCY, -500, 1);
  EXPECT_NEAR(W.ZW, 1280, 3);
  // With no centre, the zone starts at real 0 and is 1280 units wide.
  C.RefreshView5(W, 0.5f, 640, 480, nullptr);
  EXPECT_EQ(W.VMinX, 0);
  EXPECT_EQ(W.VMaxX, 1280);

  TRastView U{};
  C.RefreshView3(U, 0, 0, 199, 99);
  // U keeps its own 200-pixel canvas and takes W's scale and centre.
  C.RefreshView6(U, W);
  EXPECT_EQ(U.ScaleCanvasDivReal, W.ScaleCanvasDivReal);
  EXPECT_NEAR(U.ZCX, W.ZCX, 1);
  EXPECT_EQ(U.ZCnvW, 200);
}

// ---- conversions ------------------------------------------------------------------------------

TEST_F(RastViewControlTest, TheCanvasCentreIsTheViewCentreForEveryTurnAndMirror) {
  const TRect Real{-300, 900, 1700, -100}, Canvas{0, 0, 799, 599};
  for (float Degree : {0.0f, 30.0f, 90.0f, 180.0f, -45.0f, 271.5f})
    for (bool Mirror : {false, true}) {
      // The turn and mirror act about the canvas centre, so that point must map exactly to the
      // real centre in both directions.
      const TRastView V = View(Real, Canvas, Degree, Mirror);
      EXPECT_EQ(C.CanvasToRealXY(V, V.ZCnvCXY), V.ZCXY) << Degree << " " << Mirror;
      EXPECT_EQ(C.RealToCanvasXY(V, V.ZCXY), V.ZCnvCXY) << Degree << " " << Mirror;
    }
}

TEST_F(RastViewControlTest, CanvasAndRealConvertBothWays) {
  // A hand-worked case: scale 2, a quarter turn and a mirror.
  TRastView V{};
  // 400 x 300 real onto 800 x 600 gives scale 2; the centres are (399 / 2, 299 / 2) = (199, 149)
  // real and (399, 299) on the canvas.
  C.RefreshView1(V, 0, 0, 399, 299, 0, 0, 799, 599);
  ASSERT_EQ(V.ScaleCanvasDivReal, 2.0f);
  ASSERT_EQ(V.ZCXY, (TPoint{199, 149}));
  ASSERT_EQ(V.ZCnvCXY, (TPoint{399, 299}));
  V.ViewDegree = 90;
  // Real (209, 149): 10 units right of the centre, 20 canvas pixels; turned by +90 about the
  // canvas centre it lies 20 pixels along +y; mirrored, x stays at the centre.
  EXPECT_EQ(C.RealToCanvasXY(V, 209, 149), (TPoint{399, 319}));
  EXPECT_EQ(C.CanvasToRealXY(V, 399, 319), (TPoint{209, 149}));
  V.ViewMirrorX = true;
  // With the mirror on as well, a point 10 units along real y ends 20 pixels along canvas +x.
  EXPECT_EQ(C.RealToCanvasXY(V, 199, 159), (TPoint{419, 299}));
  EXPECT_EQ(C.CanvasToRealXY(V, 419, 299), (TPoint{199, 159}));

  // Round trips over a grid, for scales above and below 1.
  for (float Degree : {0.0f, 17.0f, 90.0f, 200.0f})
    for (bool Mirror : {false, true}) {
      // A canvas-to-real step at scale 2 rounds by up to half a unit, which is a pixel on the way
      // back, so each round trip may be off by 2 in total.
      const TRastView Up = View({0, 299, 399, 0}, {0, 0, 799, 599}, Degree, Mirror);      // scale 2
      const TRastView Down = View({0, 1199, 1599, 0}, {0, 0, 799, 599}, Degree, Mirror);  // scale 0.5
      for (int32_t x = -50; x <= 850; x += 45)
        for (int32_t y = -50; y <= 650; y += 35) {
          const TPoint c{x, y};
          const TPoint Back = C.RealToCanvasXY(Up, C.CanvasToRealXY(Up, c));
          EXPECT_LE(std::abs(Back.X - x) + std::abs(Back.Y - y), 2) << Degree << Mirror << " " << x << "," << y;
          const TPoint r{x, y};
          const TPoint BackR = C.CanvasToRealXY(Down, C.RealToCanvasXY(Down, r));
          EXPECT_LE(std::abs(BackR.X - x) + std::abs(BackR.Y - y), 2) << Degree << Mirror << " " << x << "," << y;
          // The float forms do not round, so their round trip must agree to 1e-6.
          const TFPoint F = C.CanvasToRealXY_TFPoint(Up, x, y);
          const TFPoint FB = C.RealToCanvasXY_TFPoint(Up, F.X, F.Y);
          EXPECT_NEAR(FB.X, x, 1e-6);
          EXPECT_NEAR(FB.Y, y, 1e-6);
        }
    }
}

TEST_F(RastViewControlTest, TheQuickFormsAgreeWithThePlainOnes) {
  TImageTransform T;
  C.SetTransform1(T, 1.5f, 0.75f, 25, true, 40, -30, 100, 50);
  for (float Degree : {0.0f, 33.0f, 90.0f})
    for (bool Mirror : {false, true}) {
      const TRastView V = View({-200, 800, 1000, -100}, {0, 0, 639, 479}, Degree, Mirror);
      const double Rad = Degree * 3.14159265358979323846 / 180, ImgRad = 25 * 3.14159265358979323846 / 180;
      // The quick forms take twice the centre and a precomputed cosine and sine, so a loop can
      // compute the trigonometry once. Canvas-to-real uses -Rad and real-to-canvas +Rad; the image
      // step uses ImgRad one way and -ImgRad the other.
      const double _2ViewCX = 2.0 * V.ZCnvCX, _2ImgCX = 2.0 * T.ImgRotMrCX;
      for (int32_t x = -20; x <= 660; x += 61)
        for (int32_t y = -20; y <= 500; y += 53) {
          // The results must equal those of the plain forms exactly at every grid point, not just
          // come near them.
          EXPECT_EQ(C.CanvasToRealXY_Quick(V, x, y, _2ViewCX, std::cos(-Rad), std::sin(-Rad)), C.CanvasToRealXY(V, x, y));
          EXPECT_EQ(C.RealToCanvasXY_Quick(V, x, y, _2ViewCX, std::cos(Rad), std::sin(Rad)), C.RealToCanvasXY(V, x, y));
          EXPECT_EQ(C.ImageToCanvasXY_Quick(V, &T, x, y, _2ImgCX, std::cos(ImgRad), std::sin(ImgRad), _2ViewCX,
                                            std::cos(Rad), std::sin(Rad)),
                    C.ImageToCanvasXY(V, &T, x, y));
          EXPECT_EQ(C.CanvasToImageXY_Quick(V, &T, x, y, _2ViewCX, std::cos(-Rad), std::sin(-Rad), _2ImgCX,
                                            std::cos(-ImgRad), std::sin(-ImgRad)),
                    C.CanvasToImageXY(V, &T, x, y));
        }
    }
}

TEST_F(RastViewControlTest, ImageAndRealConvertBothWays) {
  struct Case {
    float ScaleX, ScaleY, Degree;
    bool Mirror;
    int32_t ShiftX, ShiftY, CX, CY;
  } Cases[] = {{1, 1, 0, false, 0, 0, 0, 0},    {2, 2, 0, false, 10, -5, 0, 0},  {1, 1, 90, false, 0, 0, 50, 50},
               {1, 1, 0, true, 0, 0, 100, 0},   {3, 0.5f, 37, true, 7, 9, -20, 40}, {-2, 1, 180, false, 1, 1, 0, 0}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& K = Cases[i];
    TImageTransform T;
    C.SetTransform1(T, K.ScaleX, K.ScaleY, K.Degree, K.Mirror, K.ShiftX, K.ShiftY, K.CX, K.CY);
    for (int32_t x = -100; x <= 100; x += 40)
      for (int32_t y = -100; y <= 100; y += 50) {
        // ImageToRealXY is called twice for the same point, once for X and once for Y.
        const TPoint Back = C.RealToImageXY(&T, C.ImageToRealXY(&T, x, y).X, C.ImageToRealXY(&T, x, y).Y);
        // Each rounding in real space is at most half a unit, which a scale below 1 enlarges.
        EXPECT_LE(std::abs(Back.X - x), 2) << "case " << i << " " << x << "," << y;
        EXPECT_LE(std::abs(Back.Y - y), 2) << "case " << i << " " << x << "," << y;
      }
  }
  // A quarter turn about (50, 50) and a mirror across x = 100, worked by hand.
  TImageTransform T;
  C.SetTransform1(T, 1, 1, 90, false, 0, 0, 50, 50);
  // (60, 50) is 10 right of the centre (50, 50); a quarter turn puts it 10 above the centre, at
  // (50, 60).
  EXPECT_EQ(C.ImageToRealXY(&T, 60, 50), (TPoint{50, 60}));
  C.SetTransform1(T, 1, 1, 0, true, 5, 0, 100, 0);
  // Mirrored across x = 100, x 90 becomes 110, and the shift of 5 makes it 115.
  EXPECT_EQ(C.ImageToRealXY(&T, 90, 3), (TPoint{115, 3}));
  EXPECT_EQ(C.RealToImageXY(&T, 115, 3), (TPoint{90, 3}));
  // No transform is the identity.
  EXPECT_EQ(C.ImageToRealXY(nullptr, -7, 8), (TPoint{-7, 8}));
  EXPECT_EQ(C.RealToImageXY(nullptr, -7, 8), (TPoint{-7, 8}));
}

TEST_F(RastViewControlTest, AZeroTransformScaleCountsAsOne) {
  // A record filled by hand (SetTransform1 would have stored 1).
  TImageTransform T{};
  T.ImgShiftX = 10;
  EXPECT_EQ(C.RealToImageXY(&T, 30, 40), (TPoint{20, 40}));
  EXPECT_EQ(C.ImageToRealXY(&T, 20, 40), (TPoint{30, 40}));
  TRastView V{};
  C.InitialView(V);
  // At scale 1, canvas (430, 340) is real (430, 340), and removing the shift of 10 gives image
  // (420, 340).
  EXPECT_EQ(C.CanvasToImageXY(V, &T, 430, 340), (TPoint{420, 340}));
  // Displacements ignore the shift, so at unit scales they pass through unchanged.
  EXPECT_EQ(C.CanvasToImageDXY(V, &T, 5, -6), (TPoint{5, -6}));
}

TEST_F(RastViewControlTest, ImageToCanvasChainsWithoutRoundingInBetween) {
  TImageTransform T;
  C.SetTransform1(T, 0.3f, 0.3f, 0, false, 0, 0, 0, 0);
  TRastView V{};
  C.RefreshView1(V, 0, 0, 99, 74, 0, 0, 799, 599);  // scale 8
  // Image pixel 1 is 0.3 real units: 2.4 canvas pixels from the real origin, where rounding in
  // real space first would have given 0.
  const TFPoint F = C.ImageToCanvasXY_TFPoint(V, &T, 1, 0);
  const TFPoint O = C.ImageToCanvasXY_TFPoint(V, &T, 0, 0);
  EXPECT_NEAR(F.X - O.X, 2.4, 1e-5);
  // 10 image pixels are 3 real units, and 3 x 8 = 24 canvas pixels.
  EXPECT_EQ(C.ImageToCanvasXY(V, &T, 10, 0).X - C.ImageToCanvasXY(V, &T, 0, 0).X, 24);
  for (int32_t x = 0; x < 300; x += 37) {
    const TPoint Img = C.CanvasToImageXY(V, &T, C.ImageToCanvasXY(V, &T, x, x / 2).X, C.ImageToCanvasXY(V, &T, x, x / 2).Y);
    // A round trip may be off by one image pixel per axis.
    EXPECT_LE(std::abs(Img.X - x), 1);
    EXPECT_LE(std::abs(Img.Y - x / 2), 1);
  }
}

TEST_F(RastViewControlTest, SizesAndDisplacements) {
  TRastView V{};
  C.RefreshView1(V, 0, 0, 1999, 999, 0, 0, 799, 599);  // scale 0.4
  // At scale 0.4, 10 canvas pixels are 10 / 0.4 = 25 real units.
  EXPECT_EQ(C.CanvasToRealSize(V, 10), 25);
  EXPECT_EQ(C.CanvasToRealSize_TFloat(V, 10), 25.0);
  EXPECT_EQ(C.RealToCanvasSize(V, 25), 10);
  // 24.6 x 0.4 = 9.84, which rounds to 10.
  EXPECT_EQ(C.RealToCanvasSizeA(V, 24.6), 10);
  EXPECT_EQ(C.RealToCanvasSizeB(V, 24.6), 10.0);
  EXPECT_EQ(C.CanvasToRealDXY(V, -10, 4), (TPoint{-25, 10}));
  EXPECT_EQ(C.CanvasToRealDXY(V, IntMin, IntMax), (TPoint{IntMin, IntMax}));  // saturated
  // The expected value is worked out in long double and then rounded; IntMax x 0.4 fits in int32,
  // so it does not saturate.
  EXPECT_EQ(C.RealToCanvasSize(V, IntMax), Round(IntMax * (long double)0.4f));
  V.ViewMirrorX = true;
  V.ViewDegree = 90;
  // Mirrored, then turned back by a quarter: (10, 0) on the canvas is (0, 25) in real units.
  EXPECT_EQ(C.CanvasToImageDXY(V, nullptr, 10, 0), (TPoint{0, 25}));
}

TEST_F(RastViewControlTest, RectanglesComeBackAsBoundingBoxes) {
  TRastView V{};
  C.InitialView(V);
  // The whole canvas is the zone.
  EXPECT_EQ(C.CanvasToRealMinMax(V, TRect{0, 600, 800, 0}), V.ZMinMax);
  int32_t a, b, c, d;
  // The corners may be given in any order; a, b, c and d come back as min X, min Y, max X and max
  // Y.
  C.CanvasToRealMinMax(V, 800, 600, 0, 0, a, b, c, d);
  EXPECT_EQ((TRect{a, d, c, b}), V.ZMinMax);
  // A quarter turn swaps the extents about the centre.
  V.ViewDegree = 90;
  // A 200 x 100 box centred on (400, 300), turned a quarter about that point, becomes 100 x 200: x
  // 350..450, y 200..400.
  EXPECT_EQ(C.RealToCanvasMinMax(V, TRect{300, 350, 500, 250}), (TRect{350, 400, 450, 200}));
  // Fractional corners land on the same box as whole ones.
  EXPECT_EQ(C.RealToCanvasMinMaxA(V, 300.2, 250.4, 499.9, 349.6), (TRect{350, 400, 450, 200}));
  TFRect FR;
  FR.Left = 300, FR.Top = 350, FR.Right = 500, FR.Bottom = 250;
  EXPECT_EQ(C.RealToCanvasMinMax(V, FR), (TRect{350, 400, 450, 200}));
  EXPECT_EQ(C.RealToCanvasMinMax(V, TRectF{300, 350, 500, 250}), (TRect{350, 400, 450, 200}));
  const TRect Back = C.CanvasToRealMinMax(V, TRect{350, 400, 450, 200});
  EXPECT_EQ(Back, (TRect{300, 350, 500, 250}));

  // Image rectangles: turned about the transform's centre, mirrored, shifted; and back.
  TImageTransform T;
  C.SetTransform1(T, 2, 2, 90, true, 5, 0, 0, 0);
  const TRect Img{0, 10, 20, 0};
  // Scaled: (0..40, 0..20); turned a quarter: (-20..0, 0..40); mirrored across x = 0: (0..20);
  // shifted by 5.
  EXPECT_EQ(C.ImageToRealMinMax(&T, Img), (TRect{5, 40, 25, 0}));
  EXPECT_EQ(C.RealToImageMinMax(&T, TRect{5, 40, 25, 0}), Img);
  TRastView I{};
  C.InitialView(I);
  C.ViewAt(I, {0, 0});  // real (0, 0) at the canvas centre (400, 300)
  // At scale 1 with real (0, 0) at (400, 300), the real box (5..25, 0..40) shifts by (400, 300).
  EXPECT_EQ(C.ImageToCanvasMinMax(I, &T, Img), (TRect{405, 340, 425, 300}));
  EXPECT_EQ(C.CanvasToImageMinMax(I, &T, TRect{405, 340, 425, 300}), Img);
}

// ---- moving and zooming -----------------------------------------------------------------------

TEST_F(RastViewControlTest, PanningMovesTheCentreByAShareOfTheZone) {
  TRastView V{};
  C.InitialView(V);  // zone 801 x 601
  // A share of the zone's 801 x 601 size: 0.25 x 801 = 200.25 moves the centre to 600; 0.5 x 801 =
  // 400.5 moves it back to 200; 0.1 x 601 = 60.1 moves it down to 360 and up again.
  C.ViewRight(V, 0.25);
  EXPECT_EQ(V.ZCX, 600);
  C.ViewLeft(V, 0.5);
  EXPECT_EQ(V.ZCX, 200);
  C.ViewDown(V, 0.1);
  EXPECT_EQ(V.ZCY, 360);
  C.ViewUp(V, 0.1);
  EXPECT_EQ(V.ZCY, 300);
  // The corners stay 400 units either side of the centre, and the scale does not change.
  EXPECT_EQ(V.ZMinX, 200 - 400);
  EXPECT_EQ(V.ZMaxX, 200 + 400);
  EXPECT_EQ(V.VMinMax, V.ZMinMax);
  EXPECT_EQ(V.ScaleCanvasDivReal, 1.0f);

  C.ViewLimit(V, 1000, 2000, 500, 1500);  // limits in any order
  EXPECT_EQ(V.ZCXY, (TPoint{500, 1500}));
  // The corners on the far side of the centre saturate at the int32 limits.
  C.ViewAt(V, {IntMax, IntMin});
  EXPECT_EQ(V.ZMaxX, IntMax);  // saturated, not wrapped
  EXPECT_EQ(V.ZMinY, IntMin);
  EXPECT_LE(V.ZMinX, V.ZMaxX);
  // A share of 1e30 clamps the centre at IntMax.
  C.ViewRight(V, 1e30);
  EXPECT_EQ(V.ZCX, IntMax);
}

TEST_F(RastViewControlTest, ZoomingInThenOutEndsNearNinetySixPercent) {
  TRastView V{};
  C.InitialView(V);
  // Worked numbers: zooming in scales by about 1.2, and zooming out scales by about 0.8, so 1.2 x
  // 0.8 = 0.96, with the centre kept.
  C.ViewZoomIn(V);
  EXPECT_NEAR(V.ScaleCanvasDivReal, 1.2, 0.01);
  EXPECT_LT(V.ZW, 801);
  C.ViewZoomOut(V);
  EXPECT_NEAR(V.ScaleCanvasDivReal, 0.96, 0.01);
  EXPECT_EQ(V.ZCXY, (TPoint{400, 300}));
}

TEST_F(RastViewControlTest, ANarrowZoneIgnoresZooming) {
  TRastView V{};
  C.InitialView(V);
  V.ScaleCanvasDivReal = 200;
  // At scale 200 the canvas shows only 4 x 3 units, and ViewAt rebuilds the corners around the
  // same centre.
  V.ZW = 4, V.ZH = 3;  // the canvas shows 4 x 3 units
  C.ViewAt(V, V.ZCXY);
  const TRastView Before = V;
  // Neither direction changes a zone this narrow.
  C.ViewZoomIn(V);
  EXPECT_TRUE(SameView(V, Before));
  C.ViewZoomOut(V);
  EXPECT_TRUE(SameView(V, Before));
  // Zooming in comes to rest at a few units (the zone's corners are whole units).
  C.InitialView(V);
  // 200 zoom-ins must come to rest at a small zone that is still usable.
  for (int i = 0; i < 200; ++i) C.ViewZoomIn(V);
  EXPECT_LT(std::min(V.ZW, V.ZH), 20);
  EXPECT_TRUE(detail::IsUsableView(V));
}

TEST_F(RastViewControlTest, ZoomingOutStopsBeforeCoordinatesOverflow) {
  TRastView V{};
  C.InitialView(V);
  // The loop stops when a zoom-out no longer changes the view, and asserts that every step is
  // still usable.
  for (int i = 0; i < 500; ++i) {
    const TRastView Before = V;
    C.ViewZoomOut(V);
    ASSERT_TRUE(detail::IsUsableView(V)) << i << ": " << Describe(V);
    ASSERT_GT(V.ZMaxX, V.ZMinX);
    if (SameView(V, Before)) break;
  }
  EXPECT_LT(V.ScaleCanvasDivReal, 1e-5);
  // The furthest view still converts its corners without saturating.
  EXPECT_GT(C.CanvasToRealX(V, 799), 0);
  EXPECT_LT(C.CanvasToRealX(V, 0), 0);
  EXPECT_LT(C.CanvasToRealX(V, 799), IntMax);
  EXPECT_GT(C.CanvasToRealX(V, 0), IntMin);
}

// ---- merging a transform into a view ----------------------------------------------------------

TEST_F(RastViewControlTest, AMergedViewShowsTheImageWhereTheTransformPutsIt) {
  struct Case {
    float Scale, Degree;
    bool Mirror;
    int32_t ShiftX, ShiftY;
    float ViewDegree;
    bool ViewMirror;
  } Cases[] = {{1, 0, false, 100, -50, 0, false},  {2, 0, false, 30, 40, 0, false},
               {1, 30, false, 10, 20, 0, false},   {1, 0, true, 60, 0, 0, false},
               {1.5f, 45, true, -40, 25, 0, false}, {1, 20, false, 15, 5, 30, false},
               {0.5f, 90, false, 0, 0, 60, true},  {1, 0, true, 10, 0, 0, true}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& K = Cases[i];
    TImageTransform T;
    // The transform's centre is the origin, which every case here needs for an exact merge.
    C.SetTransform1(T, K.Scale, K.Scale, K.Degree, K.Mirror, K.ShiftX, K.ShiftY, 0, 0);
    const TRastView V = View({-400, 300, 400, -300}, {0, 0, 799, 599}, K.ViewDegree, K.ViewMirror);
    TRastView M{};
    // The merge returns true when M maps real points as V and T together map image points.
    ASSERT_TRUE(C.Merge_TRastView_TImageTransForm0(T, V, M)) << "case " << i;
    // 2 pixels, plus 1.5 x the view scale x the transform scale, to allow for the half-unit
    // roundings that the scales enlarge.
    const double Tol = 2 + 1.5 * V.ScaleCanvasDivReal * std::max(1.0f, K.Scale);
    for (int32_t x = -150; x <= 150; x += 50)
      for (int32_t y = -100; y <= 100; y += 50) {
        const TFPoint Direct = C.ImageToCanvasXY_TFPoint(V, &T, x, y);
        const TFPoint Merged = C.RealToCanvasXY_TFPoint(M, x, y);
        EXPECT_NEAR(Merged.X, Direct.X, Tol) << "case " << i << " at " << x << "," << y;
        EXPECT_NEAR(Merged.Y, Direct.Y, Tol) << "case " << i << " at " << x << "," << y;
      }
  }
}

TEST_F(RastViewControlTest, AMergeThatCannotBeExactSaysSo) {
  const TRastView V = View({-400, 300, 400, -300}, {0, 0, 799, 599});
  TRastView Turned = V;
  Turned.ViewDegree = 30;
  struct Case {
    const char* Why;
    float ScaleX, ScaleY, Degree;
    bool Mirror;
    int32_t CX, CY;
    const TRastView* View;
  } Cases[] = {{"different scales", 2, 1, 0, false, 0, 0, &V},
               {"a turn about a centre off the origin", 1, 1, 30, false, 100, 50, &V},
               {"a mirror across an axis off the origin", 1, 1, 0, true, 100, 0, &V},
               {"a mirror under a turned view", 1, 1, 0, true, 0, 0, &Turned},
               {"a negative scale", -1, -1, 0, false, 0, 0, &V}};
  for (const Case& K : Cases) {
    TImageTransform T;
    // Each case has one of the features named in Why, and each must make the merge return false.
    C.SetTransform1(T, K.ScaleX, K.ScaleY, K.Degree, K.Mirror, 20, 10, K.CX, K.CY);
    TRastView M{};
    EXPECT_FALSE(C.Merge_TRastView_TImageTransForm0(T, *K.View, M)) << K.Why;
    // The approximation it hands back is off by more than rounding.
    double Worst = 0;
    for (int32_t x = -150; x <= 150; x += 50)
      for (int32_t y = -100; y <= 100; y += 50) {
        const TFPoint Direct = C.ImageToCanvasXY_TFPoint(*K.View, &T, x, y);
        const TFPoint Merged = C.RealToCanvasXY_TFPoint(M, x, y);
        Worst = std::max({Worst, std::fabs(Merged.X - Direct.X), std::fabs(Merged.Y - Direct.Y)});
      }
    // Somewhere on the grid the approximation must miss by more than 5 canvas pixels.
    EXPECT_GT(Worst, 5) << K.Why;
  }
  // Without transform data the view comes back as it is.
  TImageTransform None;
  C.InitialTransform(None);
  TRastView M{};
  // With no transform data, the merge is exact and M is the view unchanged.
  EXPECT_TRUE(C.Merge_TRastView_TImageTransForm0(None, Turned, M));
  EXPECT_TRUE(SameView(M, Turned));
}

// ---- view history -----------------------------------------------------------------------------

TEST_F(RastViewControlTest, HistoryKeepsTheNewestWithinItsLimit) {
  TRastView V{};
  C.InitialView(V);
  ViewList L;
  // A null list and a null limit do nothing.
  C.Add_TRastView(nullptr, V, false, nullptr);  // nothing, no crash
  for (int32_t Limit : {0, -3}) {
    // Limits of 0 and below keep nothing.
    C.Add_TRastView(&L.List, V, false, &Limit);
    EXPECT_EQ(L.Count(), 0) << Limit;
  }
  const int32_t Three = 3;
  for (int32_t i = 0; i < 6; ++i) {
    C.ViewAt(V, {i * 1000, 0});
    // With a limit of 3, six adds leave the views centred at 3000, 4000 and 5000.
    C.Add_TRastView(&L.List, V, false, &Three);
  }
  ASSERT_EQ(L.Count(), 3);
  EXPECT_EQ(L[0].ZCX, 3000);  // the oldest went first
  EXPECT_EQ(L[2].ZCX, 5000);
  // Indexes out of range are ignored.
  C.Del_TRastView(&L.List, 7);
  C.Del_TRastView(&L.List, -1);
  EXPECT_EQ(L.Count(), 3);
  // Removes the middle entry, the one at 4000.
  C.Del_TRastView(&L.List, 1);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L[1].ZCX, 5000);
}

TEST_F(RastViewControlTest, ANearlyEqualViewReplacesItsOlderEntry) {
  TRastView V{};
  C.InitialView(V);
  ViewList L;
  // true asks Add_TRastView to replace an entry that counts as the same view.
  C.Add_TRastView(&L.List, V, true, nullptr);
  TRastView Other = V;
  C.ViewAt(Other, {5000, 5000});
  C.Add_TRastView(&L.List, Other, true, nullptr);
  // 30 + 39 units away: a rounded distance of 49, the same view.
  TRastView Near = V;
  C.ViewAt(Near, {430, 339});
  C.Add_TRastView(&L.List, Near, true, nullptr);
  // Near replaced V's entry, and the replacement went to the end: Other is now first and Near
  // last.
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L[0].ZCX, 5000);
  EXPECT_EQ(L[1].ZCXY, (TPoint{430, 339}));
  // Without blDeleteExistOld both stay.
  C.Add_TRastView(&L.List, V, false, nullptr);
  EXPECT_EQ(L.Count(), 3);

  struct Case {
    int32_t DX, DY, DW;
    float DDegree;
    bool Same;
  } Cases[] = {{49, 0, 0, 0, true},  {50, 0, 0, 0, false}, {30, 40, 0, 0, false}, {0, 0, 49, 0, true},
               {0, 0, -50, 0, false}, {0, 0, 0, 1.9f, true}, {0, 0, 0, 2, false}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    ViewList One;
    C.Add_TRastView(&One.List, V, false, nullptr);
    TRastView W = V;
    W.ZCX += Cases[i].DX, W.ZCY += Cases[i].DY, W.ZW += Cases[i].DW, W.ViewDegree += Cases[i].DDegree;
    // Set to 7 beforehand, so the test sees it overwritten: 0 for a match and -1 for none.
    int32_t Id = 7;
    EXPECT_EQ(C.Exists_TRastView(&One.List, W, Id), Cases[i].Same) << "case " << i;
    EXPECT_EQ(Id, Cases[i].Same ? 0 : -1) << "case " << i;
  }
}

// ---- the view-history file --------------------------------------------------------------------

TEST_F(RastViewControlTest, OneViewIsOneLineOfTwentyThreeValuesInTheFilesOrder) {
  TempDir Dir;
  TRastView V{};
  C.InitialView(V);
  V.ViewMirrorX = true;
  V.ViewDegree = 12.5f;
  ViewList L;
  C.Add_TRastView(&L.List, V, false, nullptr);
  const String Fn = Dir.File("one.vhi");
  ASSERT_TRUE(C.SaveViewHistry0(&L.List, Fn));
  // Twenty integers, then the scale and angle with 5 decimals, then the mirror as -1; every value
  // ends with a comma and the line ends with CRLF.
  EXPECT_EQ(ReadBytes(Fn), "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,1.00000,12.50000,-1,\r\n");
  ViewList Back;
  ASSERT_TRUE(C.LoadViewHistry0(&Back.List, Fn));
  ASSERT_EQ(Back.Count(), 1);
  EXPECT_TRUE(SameView(Back[0], V)) << Describe(Back[0]);
  EXPECT_EQ(Dir.EntryCount(), 1u);  // no temporary file left beside it
}

namespace {

// Saves the sample views and loads them back under the current separator and locale.
void ExpectRoundTrip(const TRastViewControler& Cc, TRastViewControler& C) {
  TempDir Dir;
  // Cc builds the samples and C stores them; the tests pass the same instance for both.
  const std::vector<TRastView> Views = SampleViews(Cc);
  ViewList L;
  for (const TRastView& V : Views) {
    // Checked first, so a sample the reader would reject fails here and not later as a load
    // mismatch.
    ASSERT_TRUE(detail::IsUsableView(V)) << Describe(V);
    C.Add_TRastView(&L.List, V, false, nullptr);
  }
  const String Fn = Dir.File("history.vhi");
  ASSERT_TRUE(C.SaveViewHistry0(&L.List, Fn));
  const std::string Text = ReadBytes(Fn);
  // The file never uses semicolons, whatever the decimal separator.
  EXPECT_EQ(Text.find(";"), std::string::npos);
  ViewList Back;
  ASSERT_TRUE(C.LoadViewHistry0(&Back.List, Fn));
  ASSERT_EQ(Back.Count(), int32_t(Views.size()));
  for (size_t i = 0; i < Views.size(); ++i)
    EXPECT_TRUE(SameView(Back[int32_t(i)], Views[i])) << i << ": " << Describe(Back[int32_t(i)]) << " vs " << Describe(Views[i]);
}

// Sets a C locale whose decimal separator is a comma, if the machine has one, for a scope.
class CommaLocale {
public:
  CommaLocale() {
    // The name is copied into a string, because a later setlocale call may overwrite the buffer it
    // points to.
    const char* Old = std::setlocale(LC_ALL, nullptr);
    FOld = Old ? Old : "C";
    // Tries each name until one gives a comma as its decimal point.
    for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE"}) {
      if (std::setlocale(LC_ALL, Name) && std::localeconv()->decimal_point[0] == ',') {
        FName = Name;
        return;
      }
    }
    // No match: puts back the old locale, and Active stays false.
    std::setlocale(LC_ALL, FOld.c_str());
  }
  // Puts the locale back even when the test fails.
  ~CommaLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
  bool Active() const { return !FName.empty(); }

private:
  std::string FOld, FName;
};

}  // namespace

TEST_F(RastViewControlTest, SavingThenLoadingGivesBackEveryViewWithAPointSeparator) {
  // FormatSettings is shared by all tests, so the separator is set explicitly.
  FormatSettings.DecimalSeparator = u'.';
  ExpectRoundTrip(C, C);
}

TEST_F(RastViewControlTest, SavingThenLoadingGivesBackEveryViewWithACommaSeparator) {
  FormatSettings.DecimalSeparator = u',';
  ExpectRoundTrip(C, C);
  // Set back to a point so later tests are not affected; an ASSERT inside the helper returns only
  // from the helper, so this line still runs.
  FormatSettings.DecimalSeparator = u'.';
}

TEST_F(RastViewControlTest, SavingThenLoadingGivesBackEveryViewInACommaLocale) {
  CommaLocale Locale;
  if (!Locale.Active())
    GTEST_SKIP() << "no locale with a decimal comma is installed (de_DE.UTF-8: scripts/setup generates it)";
  FormatSettings.DecimalSeparator = u',';
  ExpectRoundTrip(C, C);
  FormatSettings.DecimalSeparator = u'.';
}

TEST_F(RastViewControlTest, LinesWrittenWithADecimalCommaAreRead) {
  std::vector<TRastView> Views;
  // Written with a decimal comma, the scale and angle each split in two, which gives 25 fields;
  // the reader must read them as 0.4 and -12.5.
  const std::string Line = "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,0,40000,-12,50000,-1,";
  const auto R = detail::ReadViewHistoryText(Line + "\r\n" + Line, Views);
  EXPECT_EQ(R.Views, 2);
  EXPECT_EQ(R.BadLines, 0);
  ASSERT_EQ(Views.size(), 2u);
  EXPECT_EQ(Views[0].ScaleCanvasDivReal, 0.4f);
  EXPECT_EQ(Views[0].ViewDegree, -12.5f);
  EXPECT_TRUE(bool(Views[0].ViewMirrorX));
}

TEST_F(RastViewControlTest, HostileLinesAreSkippedAndReportedOnce) {
  const std::string Good = "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,1.00000,0.00000,0,";
  const std::string Head = "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,";
  struct Case {
    const char* Why;
    std::string Line;
  } Cases[] = {
      {"too few values", "1,2,3,"},
      {"too many values", Good + "7,"},
      {"a number beyond 32 bits", "2147483648" + Good.substr(1)},
      {"hex", "0x10" + Good.substr(1)},
      {"hex the other way", "$10" + Good.substr(1)},
      {"a NaN scale", Head + "nan,0.0,0,"},
      {"an infinite scale", Head + "inf,0.0,0,"},
      {"a scale beyond a float", Head + "1e39,0.0,0,"},
      {"a zero scale", Head + "0.00000,0.0,0,"},
      {"a negative scale", Head + "-1.00000,0.0,0,"},
      {"a NaN degree", Head + "1.0,nan,0,"},
      {"a NUL byte", std::string("0,0,800,600,0\0,0,", 17) + Good.substr(14)},
      {"a zero width", "0,0,800,600,0,0,800,600,0,601,400,300,0,0,800,600,801,601,400,300,1.0,0.0,0,"},
      {"a minimum above its maximum", "900,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,1.0,0.0,0,"},
      {"a canvas of no height", "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,0,400,300,1.0,0.0,0,"},
      {"words", "this is not a view"},
      {"only commas", std::string(40, ',')},
      {"a very long line", std::string(100000, '7') + ","},
      {"a decimal comma and a point", Head + "0,5.5,0.0,0,"},
      {"blanks inside a number", "1 2" + Good.substr(1)},
  };
  for (const Case& K : Cases) {
    // A byte-order mark, blank lines and a line without its last comma around the bad one.
    const std::string Text = "\xEF\xBB\xBF" + Good + "\r\n\r\n   \n" + K.Line + "\n" + Good.substr(0, Good.size() - 1);
    std::vector<TRastView> Views;
    const auto R = detail::ReadViewHistoryText(Text, Views);
    EXPECT_EQ(R.Views, 2) << K.Why;
    EXPECT_EQ(R.BadLines, 1) << K.Why;
    EXPECT_EQ(R.FirstBadLine, 4) << K.Why;
    // The echoed text is capped in length, even for the 100000-byte line.
    EXPECT_LE(R.FirstBadText.size(), 83u) << K.Why;
    // Every view the reader keeps must pass the usability check.
    for (const TRastView& V : Views) EXPECT_TRUE(detail::IsUsableView(V)) << K.Why;
  }
}

TEST_F(RastViewControlTest, ABadFileIsReportedInOneMessage) {
  TempDir Dir;
  ScriptedDialogs D;
  const String Fn = Dir.File("bad.vhi");
  std::string Text = "0,0,800,600,0,0,800,600,801,601,400,300,0,0,800,600,801,601,400,300,1.0,0.0,0,\n";
  for (int i = 0; i < 500; ++i) Text += "garbage " + std::to_string(i) + "\n";
  // 500 garbage lines and a binary tail give 501 bad lines, which must all be reported in one
  // message naming the count and the first bad text.
  Text += std::string("\0\0\xff\xfe", 4);
  WriteBytes(Fn, Text);
  ViewList L;
  EXPECT_TRUE(C.LoadViewHistry0(&L.List, Fn));
  EXPECT_EQ(L.Count(), 1);
  ASSERT_EQ(D.Dialogs.ShownMessages.size(), 1u);
  const std::string Msg = ToUtf8(D.Dialogs.ShownMessages[0].Msg);
  EXPECT_NE(Msg.find("501"), std::string::npos) << Msg;
  EXPECT_NE(Msg.find("garbage 0"), std::string::npos) << Msg;

  // Nothing usable at all: false, an empty list, still one message.
  WriteBytes(Fn, std::string("\xff\xfe\0\0garbage", 11));
  // Nothing usable: the load returns false, leaves the list empty and still shows one message.
  EXPECT_FALSE(C.LoadViewHistry0(&L.List, Fn));
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(D.Dialogs.ShownMessages.size(), 2u);
  // An empty file: false, and nothing to report.
  WriteBytes(Fn, "");
  // An empty file returns false and adds no message.
  EXPECT_FALSE(C.LoadViewHistry0(&L.List, Fn));
  EXPECT_EQ(D.Dialogs.ShownMessages.size(), 2u);
}

TEST_F(RastViewControlTest, MissingFilesAndListsAndEmptyLists) {
  TempDir Dir;
  ViewList L;
  TRastView V{};
  C.InitialView(V);
  C.Add_TRastView(&L.List, V, false, nullptr);
  // A load empties the list first, also when the file is missing.
  EXPECT_FALSE(C.LoadViewHistry0(&L.List, Dir.File("missing.vhi")));
  EXPECT_EQ(L.Count(), 0);
  EXPECT_FALSE(C.LoadViewHistry0(nullptr, Dir.File("missing.vhi")));
  // Nothing to save: false, and no file.
  EXPECT_FALSE(C.SaveViewHistry0(&L.List, Dir.File("empty.vhi")));
  EXPECT_FALSE(C.SaveViewHistry0(nullptr, Dir.File("empty.vhi")));
  EXPECT_EQ(Dir.EntryCount(), 0u);
}

TEST_F(RastViewControlTest, SavingReplacesTheFileWholeOrNotAtAll) {
  TempDir Dir;
  const String Fn = Dir.File("h.vhi");
  WriteBytes(Fn, "the old history\n");
  ViewList L;
  for (const TRastView& V : SampleViews(C)) C.Add_TRastView(&L.List, V, false, nullptr);
  ASSERT_TRUE(C.SaveViewHistry0(&L.List, Fn));
  // The old text is gone and only h.vhi remains in the folder.
  EXPECT_EQ(ReadBytes(Fn).find("old"), std::string::npos);
  EXPECT_EQ(Dir.EntryCount(), 1u);
  // A folder in the file's place, and a folder that does not exist: an error, nothing changed.
  fs::create_directory(Dir.Path / "folder.vhi");
  // A folder in the file's place and a missing folder both throw EInOutError; the count of 2 is
  // h.vhi plus the folder.
  EXPECT_THROW(C.SaveViewHistry0(&L.List, Dir.File("folder.vhi")), EInOutError);
  EXPECT_THROW(C.SaveViewHistry0(&L.List, Dir.File("no/such/folder.vhi")), EInOutError);
  EXPECT_EQ(Dir.EntryCount(), 2u);
  EXPECT_TRUE(fs::is_directory(Dir.Path / "folder.vhi"));
  EXPECT_EQ(ScreenCursor(), crDefault);  // the busy cursor went with the error
}

TEST_F(RastViewControlTest, SavingLogsAndLoadingReportsProgress) {
  TempDir Dir;
  const String Fn = Dir.File("log.vhi");
  std::vector<std::string> Log;
  std::vector<std::pair<std::string, int>> Progress;
  // The callback holders are reached by reference and set for this test only.
  C.OnOutputLogInfo() = [&](const String& S) { Log.push_back(ToUtf8(S)); };
  C.OnRunningProgress() = [&](const String& Caption, uint8_t Percent, uint32_t* a, uint32_t* b) {
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    Progress.emplace_back(ToUtf8(Caption), Percent);
  };
  ViewList L;
  TRastView V{};
  C.InitialView(V);
  // 10000 equal views with no limit and no replacement, so all of them are stored and saved.
  for (int i = 0; i < 10000; ++i) C.Add_TRastView(&L.List, V, false, nullptr);
  EXPECT_TRUE(C.SaveViewHistry0(&L.List, Fn));
  ViewList Back;
  EXPECT_TRUE(C.LoadViewHistry0(&Back.List, Fn));
  EXPECT_EQ(Back.Count(), 10000);
  // Cleared so that the shared instance stops calling lambdas that capture this test's locals.
  C.OnOutputLogInfo() = nullptr;
  C.OnRunningProgress() = nullptr;

  // Only the save writes log lines here: a header, the elapsed time, a success line and a blank
  // line.
  ASSERT_EQ(Log.size(), 4u);
  EXPECT_EQ(Log[0], "*** Save [ View Data ] -> " + ToUtf8(Fn));
  EXPECT_EQ(Log[1].substr(0, 7), "    T: ");
  EXPECT_EQ(Log[1].size(), 16u) << Log[1];  // "mm:ss" then a double quote and "mmm"
  EXPECT_EQ(Log[1][12], '"');
  EXPECT_EQ(Log[2], "*** Save " + ToUtf8(Fn) + " Success");
  EXPECT_EQ(Log[3], " ");
  ASSERT_EQ(Progress.size(), 2u);
  EXPECT_EQ(Progress[0].first, "Open VHI...");
  // The load reports progress twice, with these values.
  EXPECT_EQ(Progress[0].second, 51);
  EXPECT_EQ(Progress[1].second, 101);
}

TEST_F(RastViewControlTest, TheDialogFormsAskForAViewFile) {
  TempDir Dir;
  ScriptedDialogs D;
  ViewList L;
  TRastView V{};
  C.InitialView(V);
  C.Add_TRastView(&L.List, V, false, nullptr);
  String Fn = u"start";
  // Cancelled: nothing happens and the name stays.
  EXPECT_FALSE(C.SaveViewHistry1(&L.List, Fn));
  EXPECT_EQ(ToUtf8(Fn), "start");
  ASSERT_EQ(D.Dialogs.ShownFileDialogs.size(), 1u);
  EXPECT_EQ(ToUtf8(D.Dialogs.ShownFileDialogs[0].Title), "Save View File");
  EXPECT_EQ(ToUtf8(D.Dialogs.ShownFileDialogs[0].Filter), "View File(*.VHI)|*.vhi");
  EXPECT_TRUE(D.Dialogs.ShownFileDialogs[0].Save);
  // The save dialog forces the extension.
  D.Dialogs.AnswerFile(Dir.File("chosen"));
  EXPECT_TRUE(C.SaveViewHistry1(&L.List, Fn));
  EXPECT_EQ(Fn, Dir.File("chosen.vhi"));
  EXPECT_TRUE(fs::exists(Dir.Path / "chosen.vhi"));
  D.Dialogs.AnswerFile(Dir.File("chosen.vhi"));
  String Opened;
  ViewList Back;
  // The chosen name comes back in Opened.
  EXPECT_TRUE(C.LoadViewHistry1(&Back.List, Opened));
  EXPECT_EQ(Opened, Dir.File("chosen.vhi"));
  EXPECT_EQ(ToUtf8(D.Dialogs.ShownFileDialogs.back().Title), "Open View File");
  EXPECT_FALSE(D.Dialogs.ShownFileDialogs.back().Save);
  EXPECT_EQ(Back.Count(), 1);
}
