/*
 * Tests the editable shapes of the 2D manager: building each shape type from a rectangle or from
 * its defining points, copying, shifting and list handling with automatic names. It then tests the
 * colon-separated text form of one shape and the INI section that holds a whole list. Every call
 * goes through M(), which dereferences the global M2dManager, so the manager must exist before any
 * test runs. A shape that owns a point list is released by Clear_TEditShape or by a TShapeList
 * leaving scope. File tests work in a per-test temporary folder made by ShapeFileTest, and one
 * test switches the process locale through CommaLocale to check which decimal separator is written
 * and read.
 */
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Platform/IniFile.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

// Dereferences the global manager without a check, so every test relies on it having been created
// before the tests start.
TM2dManager& M() { return *M2dManager; }

// Puts detail::MakeRect in the order left, top, right, bottom, so that test cases read as four
// plain numbers.
TFRect R4(double L, double T, double R, double B) { return detail::MakeRect(L, T, R, B); }

// A shape list that releases its shapes.
struct TShapeList {
  // Owns the PEditShape items that the manager adds; the destructor hands them to
  // Clear_TEditShapeList, so a failing ASSERT that ends a test early still releases them.
  TList L;
  ~TShapeList() { M().Clear_TEditShapeList(&L); }
  // Casts the untyped list item back to a shape with no index check, which is why the tests assert
  // the count before indexing.
  PEditShape operator[](int32_t i) const { return static_cast<PEditShape>(L.Items(i)); }
};

// Copies a polygon's points into a vector for comparison; a shape with no point list gives an
// empty vector instead of a null dereference.
TDynFPoints PointsOf(const TEditShape& S) {
  TDynFPoints P;
  if (S.fPointLst) M().Convert_TFPointList_To_TDynFPoints(S.fPointLst, P);
  return P;
}

// Builds the polygon point by point through Add_esPolygon_Point, which skips a point equal to the
// previous one. The extent is recomputed at the end so that esMinMax covers every added point.
void MakePolygon(TEditShape& S, const TDynFPoints& Pts, const String& Name) {
  M().Initial_TEditShape(S, esPolygon);
  for (const TFPoint& P : Pts) M().Add_esPolygon_Point(S, P.X, P.Y);
  S.esName = Name;
  M().Update_TEditShape_esMinMax(S);
}

// A folder of its own under the system's temporary folder, removed afterwards.
class ShapeFileTest : public ::testing::Test {
protected:
  std::filesystem::path Dir;
  void SetUp() override {
    // The folder name joins gtest's random seed and the test name, so separate tests and runs do
    // not share a folder; anything left from an earlier run is removed first.
    Dir = std::filesystem::temp_directory_path() /
          ("qk-editshape-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Dir);
  }
  // Removes the folder and every file the test wrote, also after a failed assertion.
  void TearDown() override { std::filesystem::remove_all(Dir); }
  // Paths reach the library as UTF-16 String; Name may contain subfolders, which
  // Save_TEditShapeList creates, as the sub/dir case shows.
  String File(const char* Name) const { return (Dir / Name).u16string(); }
};

// Switches the process to a locale with a decimal comma for one test, and back.
class CommaLocale {
public:
  CommaLocale() {
    // With a null name, setlocale only queries; the result is copied into a std::string because
    // the next setlocale call may overwrite the returned buffer.
    FOld = std::setlocale(LC_ALL, nullptr);
    // Tries names that different platforms use; a name counts only if it loads and its decimal
    // point really is a comma.
    for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE"})
      if (std::setlocale(LC_ALL, Name) && std::localeconv()->decimal_point[0] == ',') {
        FOk = true;
        break;
      }
    // A locale that loaded but had no comma may still be active, so the old one is restored, and
    // Ok() stays false so the test can skip.
    if (!FOk) std::setlocale(LC_ALL, FOld.c_str());
  }
  // Restores the locale and also resets the library's FormatSettings separator to a point, because
  // the test sets that separator directly.
  ~CommaLocale() {
    std::setlocale(LC_ALL, FOld.c_str());
    FormatSettings.DecimalSeparator = u'.';
  }
  bool Ok() const { return FOk; }

private:
  std::string FOld;
  bool FOk = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

TEST(EditShape, TheRectangleBuilderFitsEachTypeToTheRectangle) {
  const TFRect Box = R4(0, 0, 6, 8);  // diagonal 10, centre (3, 4)
  TEditShape S;
  TFRect Got{};
  // Passing &Got returns the computed extent. A point takes the box centre, and an empty name
  // becomes the type name.
  M().Assign_TEditShape(S, Box, esPoint, u"", &Got);
  EXPECT_EQ(S.esName, u"esPoint");
  EXPECT_EQ(S.ptXY.X, 3);
  EXPECT_EQ(S.ptXY.Y, 4);
  M().Assign_TEditShape(S, Box, esLine, u"L");
  EXPECT_EQ(S.esName, u"L");
  EXPECT_EQ(S.lineEXY.X, 6);
  EXPECT_DOUBLE_EQ(S.lineRad, 10.0 / 8);
  M().Assign_TEditShape(S, Box, esArc, u"");
  EXPECT_EQ(S.arcSXY.Y, 0);
  EXPECT_EQ(S.arcEXY.Y, 8);
  EXPECT_EQ(S.arcOrnt, oCCW);
  EXPECT_DOUBLE_EQ(double(S.arcLineRad), 4.0 / 8);
  // The radius is half the diagonal, 5, about the centre (3, 4), so the extent is (3-5, 4-5, 3+5,
  // 4+5) = (-2, -1, 8, 9).
  M().Assign_TEditShape(S, Box, esCircle, u"", &Got);
  EXPECT_DOUBLE_EQ(S.cirRad, 5);
  EXPECT_EQ(Got.Left, -2);
  EXPECT_EQ(Got.Top, -1);
  EXPECT_EQ(Got.Right, 8);
  EXPECT_EQ(Got.Bottom, 9);
  // A rectangle keeps a half-width of 3 and a half-height of 4 and has no point list.
  M().Assign_TEditShape(S, Box, esRectangle, u"");
  EXPECT_EQ(S.rectRadX, 3);
  EXPECT_EQ(S.rectRadY, 4);
  EXPECT_EQ(S.fPointLst, nullptr);
  M().Assign_TEditShape(S, Box, esPolygon, u"");
  EXPECT_EQ(PointsOf(S).size(), 4u);
  // Back to a circle: the polygon's list is released (the leak checker sees it otherwise).
  M().Assign_TEditShape(S, TFPoint{1, 2}, 3, u"C");
  EXPECT_EQ(S.fPointLst, nullptr);
  // Top of -1 is 2 - 3 for the circle about (1, 2) with radius 3; the smaller Y is written in Top.
  EXPECT_EQ(S.esMinMax.Top, -1);
  M().Clear_TEditShape(S);
}

TEST(EditShape, LinePointAndArcBuildersSetTheirExtents) {
  TEditShape S;
  TFRect Got{};
  // A horizontal line of radius 1 widens only across its direction: X runs from 0 to 10 and Y from
  // -1 to 1.
  M().Assign_TEditShape(S, TFPoint{0, 0}, TFPoint{10, 0}, 1, u"", &Got);
  EXPECT_EQ(S.esName, u"esLine");
  EXPECT_NEAR(Got.Left, 0, 1e-12);
  EXPECT_NEAR(Got.Top, -1, 1e-12);
  EXPECT_NEAR(Got.Right, 10, 1e-12);
  EXPECT_NEAR(Got.Bottom, 1, 1e-12);
  // An oblique line: the corners of its outline, not its ends widened on every side.
  M().Assign_TEditShape(S, TFPoint{0, 0}, TFPoint{10, 10}, 1, u"", &Got);
  // Offsetting a 45-degree line by 1 at right angles moves each coordinate by sqrt(0.5), about
  // 0.707, which gives these bounds.
  EXPECT_NEAR(Got.Left, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(Got.Top, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(Got.Right, 10 + std::sqrt(0.5), 1e-12);
  // This builder keeps an empty name as given instead of falling back to the type name; the point
  // (1, 1) with half-size 0.5 spans 0.5 to 1.5.
  M().Assign_TEditShape_esPoint(S, {1, 1}, 0.5, u"", &Got);
  EXPECT_TRUE(S.esName.empty());
  EXPECT_EQ(Got.Left, 0.5);
  EXPECT_EQ(Got.Bottom, 1.5);
  // A quarter arc from (1, 0) to (0, 1) about the origin, pen 0.1 each side.
  M().Assign_TEditShape_Arc(S, {1, 0}, {0, 1}, {0, 0}, oCCW, 0.1, u"", &Got);
  EXPECT_EQ(S.esName, u"esArc");
  // The extent covers only the quarter from X 0 to 1 plus the pen, so Left is -0.1 and not the
  // full circle's -1.1.
  EXPECT_NEAR(Got.Left, -0.1, 1e-9);
  EXPECT_NEAR(Got.Right, 1.1, 1e-9);
  EXPECT_NEAR(Got.Bottom, 1.1, 1e-9);
}

TEST(EditShape, CopiesNeverShareOrLeakAPointList) {
  TEditShape A, B;
  MakePolygon(A, {{0, 0}, {10, 0}, {10, 10}}, u"A");
  // The copy gets a new list that holds the same three points, so the two list pointers differ.
  M().Assign_TEditShape(A, B);
  ASSERT_NE(B.fPointLst, nullptr);
  EXPECT_NE(B.fPointLst, A.fPointLst);
  EXPECT_EQ(PointsOf(B).size(), 3u);
  M().Assign_TEditShape(A, B);  // again over a polygon: the old list goes
  M().Assign_TEditShape(B, B);  // onto itself: nothing
  EXPECT_EQ(PointsOf(B).size(), 3u);
  M().Clear_TEditShape(A);
  EXPECT_EQ(PointsOf(B).size(), 3u);  // B's points are its own

  // A circle copied over the polygon leaves no list behind; its cells are copied whole.
  TEditShape C;
  M().Assign_TEditShape(C, TFPoint{1, 2}, 3, u"C");
  // Copying circle C onto polygon B releases B's list and copies every cell, so cirRad reads 3.
  M().Assign_TEditShape(C, B);
  EXPECT_EQ(B.fPointLst, nullptr);
  EXPECT_EQ(B.cirRad, 3);
  // esNone copies only the name.
  TEditShape N;
  N.esName = u"only";
  M().Assign_TEditShape(N, B);
  EXPECT_EQ(B.esShapeTp, esNone);
  EXPECT_EQ(B.esName, u"only");
  M().Clear_TEditShape(B);
}

TEST(EditShape, AddingAPointToACircleStartsAnEmptyPolygonWithoutReadingItsCells) {
  TEditShape S;
  // Cell 0 and 1 of this circle hold the bits of 1e300: taken for a list they would be a wild
  // pointer.
  M().Assign_TEditShape(S, TFPoint{1e300, 0}, 1, u"C");
  // Turning a circle into a polygon starts an empty list; afterwards every cell must read 0, so
  // nothing of the circle carries over.
  M().Add_esPolygon_Point(S, 1, 1);
  M().Add_esPolygon_Point(S, 1, 1);  // equal to the last: skipped
  M().Add_esPolygon_Point(S, 2, 1);
  EXPECT_EQ(S.esShapeTp, esPolygon);
  EXPECT_EQ(S.esName, u"C");
  EXPECT_EQ(PointsOf(S).size(), 2u);
  for (int32_t c = 0; c < EditShapeCellCount; ++c) EXPECT_EQ(S.dummyIntegers[c], 0) << c;
  M().Clear_TEditShape(S);
}

TEST(EditShapeList, AddedShapesAreNamedByTypeAndCount) {
  TShapeList L;
  // Each name is the type plus the list position after the add, counted from 1. A given name is
  // kept, but its position still counts: "mine" is third, so the next polygon is _4.
  M().Add_TEditShapeList(&L.L, R4(0, 0, 1, 1), esRectangle, u"");
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"");
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"mine");
  TList Pts;
  M().Add_TFPointList(&Pts, 0, 0);
  M().Add_TFPointList(&Pts, 1, 0);
  M().Add_TFPointList(&Pts, 0, 1);
  M().Add_TEditShapeList(&L.L, &Pts, u"");
  M().Clear_TFPointList(&Pts, true);
  // Pts is empty after the clear, so this add returns nullptr and the list stays at four shapes.
  EXPECT_EQ(M().Add_TEditShapeList(&L.L, &Pts, u""), nullptr);  // an empty point list adds nothing
  TEditShape Copy;
  // The polygon is copied and its name cleared, so adding it names it again by position, giving
  // _5.
  M().Assign_TEditShape(*L[3], Copy);
  Copy.esName.clear();
  M().Add_TEditShapeList(&L.L, Copy);
  M().Clear_TEditShape(Copy);
  ASSERT_EQ(L.L.Count(), 5);
  EXPECT_EQ(L[0]->esName, u"esRectangle_1");
  EXPECT_EQ(L[1]->esName, u"esCircle_2");
  EXPECT_EQ(L[2]->esName, u"mine");
  EXPECT_EQ(L[3]->esName, u"esPolygon_4");
  EXPECT_EQ(L[4]->esName, u"esPolygon_5");
  EXPECT_NE(L[4]->fPointLst, L[3]->fPointLst);
}

TEST(EditShapeList, SortingByExtentAreaLeavesTheCallersFloatAlone) {
  TShapeList L;
  // esDummyFloat is set to minus each radius, so the test can show that sorting leaves this field
  // unchanged.
  for (double R : {3.0, 1.0, 2.0}) M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, R, u"")->esDummyFloat = -R;
  // With true the order is by extent area, smallest first: radius 1 comes first and radius 3 last;
  // false reverses the order.
  M().Sort_TEditShapeList_esMinMax(&L.L, true);
  EXPECT_EQ(L[0]->cirRad, 1);
  EXPECT_EQ(L[2]->cirRad, 3);
  EXPECT_EQ(L[0]->esDummyFloat, -1);  // still the caller's value
  M().Sort_TEditShapeList_esMinMax(&L.L, false);
  EXPECT_EQ(L[0]->cirRad, 3);
}

TEST(EditShapeList, DeletingHitsShapesWhicheverWayTheirExtentIsWritten) {
  TShapeList L;
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"near");   // extent written smaller Y in Top
  M().Add_TEditShapeList(&L.L, TFPoint{50, 50}, 1, u"far");
  M().Add_TEditShapeList(&L.L, R4(0, 0, 2, 2), esPolygon, u"poly");  // larger Y in Top after update
  M().Update_TEditShape_esMinMax(*L[2]);
  // The point (0.5, 0.5) lies in the extents of "near" and "poly" but not in that of "far", so two
  // of the three shapes go.
  M().Delete_TEditShapeList(&L.L, TFPoint{0.5, 0.5}, true);
  ASSERT_EQ(L.L.Count(), 2);
  EXPECT_EQ(L[0]->esName, u"far");
  // The rectangle around (50, 50) removes "far", leaving one shape.
  M().Delete_TEditShapeList(&L.L, R4(49, 49, 60, 60));
  ASSERT_EQ(L.L.Count(), 1);
  M().Delete_TEditShapeList(&L.L, 5);  // out of range: ignored
  TEditShape Stranger;
  M().Delete_TEditShapeList(&L.L, &Stranger);  // not in the list: ignored
  ASSERT_EQ(L.L.Count(), 1);
  // Deleting by the shape's own pointer removes it, leaving nothing for TShapeList's destructor.
  M().Delete_TEditShapeList(&L.L, L[0]);
  EXPECT_EQ(L.L.Count(), 0);
}

TEST(EditShape, ShiftMovesEveryCoordinateButNoRadius) {
  TEditShape S;
  M().Assign_TEditShape_Arc(S, {1, 0}, {0, 1}, {0, 0}, oCCW, 0.1, u"");
  const TFRect Before = S.esMinMax;
  // Adds (10, -5) to every point field and to the extent; radii do not change.
  M().Shift_TEditShape(S, 10, -5);
  EXPECT_EQ(S.arcSXY.X, 11);
  EXPECT_EQ(S.arcCXY.Y, -5);
  EXPECT_EQ(double(S.arcLineRad), 0.1);  // a copy: the field is packed
  EXPECT_EQ(S.esMinMax.Left, Before.Left + 10);
  MakePolygon(S, {{0, 0}, {1, 0}, {0, 1}}, u"P");
  // For a polygon each listed point moves, so (0, 1) becomes (1, 2).
  M().Shift_TEditShape(S, 1, 1);
  EXPECT_EQ(PointsOf(S)[2].Y, 2);
  M().Clear_TEditShape(S);
}

// ---------------------------------------------------------------------------------------------
// The text form

TEST(EditShapeText, ACircleIsWrittenWithItsCells) {
  TEditShape S;
  M().Assign_TEditShape(S, TFPoint{1, 2}, 3, u"C1");
  String Text;
  // The fields are the name, the type number, the extent, esExtraID, esDummyInt and esDummyFloat,
  // then every cell as a 32-bit integer, each field ending in a colon. The circle's values fill
  // the first six cells.
  ASSERT_TRUE(M().Convert_TEditShapeToString(S, Text, nullptr, true));
  String Expected = u"C1:4:(-2.00,-1.00,4.00,5.00):0:0:0.00:(0,1072693248,0,1073741824,0,1074266112,0,";
  for (int i = 7; i < EditShapeCellCount; ++i) Expected += u"0,";  // cells 7 to 20
  Expected += u"):";
  EXPECT_EQ(Text, Expected);
  TEditShape Back;
  // Reading the text back restores the name, centre, radius and extent.
  ASSERT_TRUE(M().Convert_StringToTEditShape(Text, Back));
  EXPECT_EQ(Back.esName, u"C1");
  EXPECT_EQ(Back.cirCXY.X, 1);
  EXPECT_EQ(Back.cirRad, 3);
  EXPECT_EQ(Back.esMinMax.Bottom, 5);
}

TEST(EditShapeText, NoneIsNotWrittenAndAnEmptyNameIsWrittenAsN) {
  TEditShape S;
  String Text = u"old";
  // esNone writes nothing and empties Text instead of leaving the old content.
  EXPECT_FALSE(M().Convert_TEditShapeToString(S, Text, nullptr, true));
  EXPECT_TRUE(Text.empty());
  M().Assign_TEditShape_esPoint(S, {1, 1}, 1, u"");
  ASSERT_TRUE(M().Convert_TEditShapeToString(S, Text, nullptr, true));
  // An empty name is written as N, so the name field is never empty.
  EXPECT_TRUE(Text.starts_with(u"N:1:(")) << ToUtf8(Text);
}

TEST(EditShapeText, HostileNamesComeBackExactlyAndCannotShiftFields) {
  // The names contain the field separators of the text and INI forms, line breaks, a section
  // header, a comment marker, a key assignment and non-ASCII letters.
  for (const char16_t* Name : {u"a:b", u"x=1", u"50%", u"%3A", u"two\r\nlines", u"[TEditShapeList]", u" lead",
                               u";comment", u"Roi0=evil:4:(0,0,0,0)", u"\u00e9\u4e2d"}) {
    TEditShape S;
    M().Assign_TEditShape(S, TFPoint{1, 2}, 3, Name);
    String Text;
    ASSERT_TRUE(M().Convert_TEditShapeToString(S, Text, nullptr, true));
    // The text must hold no '=', CR or LF, so it can be stored as one INI value without creating a
    // key; reading must reverse the escaping exactly.
    EXPECT_EQ(Text.find_first_of(u"=\r\n"), String::npos) << ToUtf8(Text);
    TEditShape Back;
    ASSERT_TRUE(M().Convert_StringToTEditShape(Text, Back)) << ToUtf8(Text);
    EXPECT_EQ(Back.esName, Name) << ToUtf8(Text);
    EXPECT_EQ(Back.cirRad, 3);
  }
}

TEST(EditShapeText, BadTextIsRefused) {
  // The cells of a circle with centre (1, 2) and radius 3, then the same with radius -3, NaN and
  // infinity in its high cell.
  const String Good = u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824,0,1074266112):";
  TEditShape S;
  // Good is accepted first, so each case below differs from a valid text only in the field its Why
  // names.
  ASSERT_TRUE(M().Convert_StringToTEditShape(Good, S));
  struct {
    const char16_t* Text;
    const char* Why;
  } const Cases[] = {
      {u"C:4:(-2,-1,4,5):0:0:0:", "too few fields"},
      {u"C:0:(-2,-1,4,5):0:0:0:(0):", "esNone"},
      {u"C:9:(-2,-1,4,5):0:0:0:(0):", "type outside the enumeration"},
      {u"C:x:(-2,-1,4,5):0:0:0:(0):", "type not a number"},
      {u"C:4:(-2,-1,4):0:0:0:(0,1072693248,0,1073741824,0,1074266112):", "three extent numbers"},
      {u"C:4:(-2,-1,4,nan):0:0:0:(0,1072693248,0,1073741824,0,1074266112):", "extent not finite"},
      {u"C:4:(-2,-1,4,5):256:0:0:(0,1072693248,0,1073741824,0,1074266112):", "extraID beyond a byte"},
      {u"C:4:(-2,-1,4,5):0:0:inf:(0,1072693248,0,1073741824,0,1074266112):", "dummy float not finite"},
      {u"C:4:(-2,-1,4,5):0:0:0::", "empty cells"},
      {u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824):", "too few cells"},
      {u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824,0,-1073217536):", "negative radius"},
      {u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824,0,2146959360):", "radius NaN"},
      {u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824,0,2146435072):", "radius infinite"},
      {u"C:4:(-2,-1,4,5):0:0:0:(0,1072693248,0,1073741824,0,99999999999):", "cell beyond 32 bits"},
      {u"A:3:(0,0,1,1):0:0:0:(0,0,0,0,0,0,0,0,0,0,0,0,5,0,0):", "arc orientation 5"},
      {u"P:6:(0,0,1,1):0:0:0:(x):", "polygon count not a number"},
  };
  // No failure may leave a point list on S, not even for polygon texts.
  for (const auto& C : Cases) {
    EXPECT_FALSE(M().Convert_StringToTEditShape(C.Text, S)) << C.Why;
    EXPECT_EQ(S.fPointLst, nullptr) << C.Why;
  }
  // The fields read before the fault stay.
  EXPECT_FALSE(M().Convert_StringToTEditShape(u"Keep:4:(1,2,3,4):7:0:0:()", S));
  EXPECT_EQ(S.esName, u"Keep");
  EXPECT_EQ(S.esMinMax.Right, 3);
  EXPECT_EQ(S.esExtraID, 7);
}

TEST(EditShapeText, TheExtentIsRecomputedFromTheCells) {
  TEditShape S;
  // The extent written in the text, all 100, is ignored: the circle's cells give (-2, -1, 4, 5).
  ASSERT_TRUE(M().Convert_StringToTEditShape(u"C:4:(100,100,100,100):0:0:0:(0,1072693248,0,1073741824,0,1074266112):", S));
  EXPECT_EQ(S.esMinMax.Left, -2);
  EXPECT_EQ(S.esMinMax.Bottom, 5);
}

// ---------------------------------------------------------------------------------------------
// Settings files

TEST_F(ShapeFileTest, ASevenPointPolygonTravelsInTwoPointLines) {
  TShapeList L;
  const TDynFPoints Seven = {{0, 0}, {10, 0}, {20, 5}, {20, 15}, {10, 20}, {0, 20}, {-5, 10}};
  auto P = new TEditShape;
  MakePolygon(*P, Seven, u"Seven");
  L.L.Add(P);
  TMemIniFile Ini(u"");
  // Polygon points go in separate Roi0_ExtraInfoN keys, five points per key, so seven points make
  // two keys of five and two. Each point is written as X,Y with two decimals followed by a colon,
  // and Roi0 ends with the count (7).
  ASSERT_TRUE(M().Save_TEditShapeList(&Ini, &L.L, u"", true));
  EXPECT_EQ(Ini.ReadInteger(u"TEditShapeList", u"RoiCount", -1), 1);
  EXPECT_EQ(Ini.ReadInteger(u"TEditShapeList", u"Roi0_ExtraInfoCount", -1), 2);
  EXPECT_EQ(Ini.ReadString(u"TEditShapeList", u"Roi0_ExtraInfo0", u""),
            u"0.00,0.00:10.00,0.00:20.00,5.00:20.00,15.00:10.00,20.00:");
  EXPECT_EQ(Ini.ReadString(u"TEditShapeList", u"Roi0_ExtraInfo1", u""), u"0.00,20.00:-5.00,10.00:");
  EXPECT_TRUE(Ini.ReadString(u"TEditShapeList", u"Roi0", u"").ends_with(u":(7):"));

  TShapeList Back;
  ASSERT_TRUE(M().Load_TEditShapeList(&Ini, &Back.L, u""));
  ASSERT_EQ(Back.L.Count(), 1);
  const TDynFPoints Got = PointsOf(*Back[0]);
  ASSERT_EQ(Got.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(Got[i].X, Seven[i].X) << i;
    EXPECT_EQ(Got[i].Y, Seven[i].Y) << i;
  }
  EXPECT_EQ(Back[0]->esMinMax.Left, -5);  // recomputed from the points
  EXPECT_EQ(Back[0]->esMinMax.Top, 20);
}

TEST_F(ShapeFileTest, AListSavedToAFileReadsBackAsTheSameShapes) {
  TShapeList L;
  M().Add_TEditShapeList(&L.L, TFPoint{1.25, -2.5}, 3.125, u"c");
  M().Add_TEditShapeList(&L.L, R4(0, 0, 4, 2), esRectangle, u"r");
  M().Add_TEditShapeList(&L.L, R4(0, 0, 4, 2), esArc, u"");
  auto Line = new TEditShape;
  M().Assign_TEditShape(*Line, TFPoint{0.1, 0.2}, TFPoint{3.3, 4.4}, 0.05, u"l");
  L.L.Add(Line);
  // Polygons of one and two points check that short lists survive the per-key layout.
  for (const TDynFPoints& Pts : {TDynFPoints{{1.5, 2.5}}, TDynFPoints{{1, 1}, {2.25, 3}}}) {
    auto P = new TEditShape;
    MakePolygon(*P, Pts, u"small");
    L.L.Add(P);
  }
  L[0]->esExtraID = 200;
  L[0]->esDummyInt = -7;
  L[0]->esDummyFloat = 0.5;
  const String Name = File("sub/dir/shapes.ini");  // the folders are made
  ASSERT_TRUE(M().Save_TEditShapeList(Name, &L.L, u"Mine", true));
  TShapeList Back;
  // The target list already holds a shape, so the matching counts show that loading clears it
  // first.
  M().Add_TEditShapeList(&Back.L, TFPoint{0, 0}, 1, u"cleared first");
  ASSERT_TRUE(M().Load_TEditShapeList(Name, &Back.L, u"Mine"));
  ASSERT_EQ(Back.L.Count(), L.L.Count());
  for (int32_t i = 0; i < L.L.Count(); ++i) {
    EXPECT_EQ(Back[i]->esName, L[i]->esName) << i;
    EXPECT_EQ(Back[i]->esShapeTp, L[i]->esShapeTp) << i;
    if (L[i]->esShapeTp != esPolygon) {
      // For shapes other than polygons the cells must match bit for bit, and the extent is
      // compared with one recomputed on a copy, because loading recomputes it.
      EXPECT_EQ(std::memcmp(Back[i]->dummyIntegers, L[i]->dummyIntegers, sizeof L[i]->dummyIntegers), 0) << i;
      TEditShape Recomputed;
      M().Assign_TEditShape(*L[i], Recomputed);
      M().Update_TEditShape_esMinMax(Recomputed);
      EXPECT_EQ(Back[i]->esMinMax.Left, Recomputed.esMinMax.Left) << i;
      EXPECT_EQ(Back[i]->esMinMax.Bottom, Recomputed.esMinMax.Bottom) << i;
    } else {
      // A polygon of one or two points keeps them.
      const TDynFPoints A = PointsOf(*L[i]), B = PointsOf(*Back[i]);
      ASSERT_EQ(A.size(), B.size()) << i;
      // Polygon points pass through text with two decimals, so they are compared within 0.005.
      for (size_t k = 0; k < A.size(); ++k) EXPECT_NEAR(B[k].X, A[k].X, 0.005) << i;
    }
  }
  EXPECT_EQ(Back[0]->esExtraID, 200);
  EXPECT_EQ(Back[0]->esDummyInt, -7);
  EXPECT_EQ(Back[0]->esDummyFloat, 0.5);

  // A missing file clears the list and loads nothing.
  EXPECT_FALSE(M().Load_TEditShapeList(File("none.ini"), &Back.L, u"Mine"));
  EXPECT_EQ(Back.L.Count(), 0);
}

TEST_F(ShapeFileTest, HostileNamesAddNoKeysToTheFile) {
  TShapeList L;
  // The name carries line breaks, a fake key and a fake section; it must come back intact without
  // creating any of them in the file.
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"x\r\nRoiCount=9999\r\n[Other]\r\nKey=1");
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"=:%");
  const String Name = File("hostile.ini");
  ASSERT_TRUE(M().Save_TEditShapeList(Name, &L.L, u"", false));
  TMemIniFile Ini(Name);
  EXPECT_FALSE(Ini.SectionExists(u"Other"));
  EXPECT_EQ(Ini.KeyCount(u"TEditShapeList"), 3);  // RoiCount, Roi0, Roi1
  TShapeList Back;
  ASSERT_TRUE(M().Load_TEditShapeList(Name, &Back.L, u""));
  ASSERT_EQ(Back.L.Count(), 2);
  EXPECT_EQ(Back[0]->esName, L[0]->esName);
  EXPECT_EQ(Back[1]->esName, L[1]->esName);
}

TEST_F(ShapeFileTest, CountsInTheFileAreBoundedByWhatItHolds) {
  TMemIniFile Ini(u"");
  // The counts claim 2147483647, but the section holds two shapes and one extra key; loading reads
  // only what is present, which is three points and one circle.
  Ini.SetBytes(
      "[TEditShapeList]\nRoiCount=2147483647\n"
      "Roi0=P:6:(0,0,1,1):0:0:0:(3):\nRoi0_ExtraInfoCount=2147483647\nRoi0_ExtraInfo0=0,0:1,0:1,1:\n"
      "Roi1=C:4:(0,0,0,0):0:0:0:(0,0,0,0,0,1073217536):\n");
  TShapeList Back;
  ASSERT_TRUE(M().Load_TEditShapeList(&Ini, &Back.L, u""));
  ASSERT_EQ(Back.L.Count(), 2);
  EXPECT_EQ(PointsOf(*Back[0]).size(), 3u);
  // The circle's extent comes from its cells (radius 1.5), not from the zeros written in the text.
  EXPECT_EQ(Back[1]->cirRad, 1.5);
  EXPECT_EQ(Back[1]->esMinMax.Right, 1.5);
}

TEST_F(ShapeFileTest, SavingReplacesOnlyItsSectionAndAFailedSaveChangesNothing) {
  const String Name = File("keep.ini");
  std::filesystem::create_directories(Dir);
  {
    std::ofstream Out(std::filesystem::path(Name), std::ios::binary);
    // The file starts with another section and a stale shape key beyond the new count.
    Out << "[Other]\r\nKeep=1\r\n[TEditShapeList]\r\nRoiCount=5\r\nRoi4=stale:4:(0,0,0,0):0:0:0:(0):\r\n";
  }
  TShapeList L;
  M().Add_TEditShapeList(&L.L, TFPoint{0, 0}, 1, u"first");
  ASSERT_TRUE(M().Save_TEditShapeList(Name, &L.L, u"", false));
  TMemIniFile Ini(Name);
  EXPECT_EQ(Ini.ReadInteger(u"Other", u"Keep", 0), 1);
  EXPECT_EQ(Ini.ReadInteger(u"TEditShapeList", u"RoiCount", 0), 1);
  EXPECT_FALSE(Ini.ValueExists(u"TEditShapeList", u"Roi4"));  // the old section went whole
  // Only keep.ini is in the folder afterwards, so the save left no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);

  // A folder where the file should be: false, and the folder and its content stay.
  const String Folder = File("folder.ini");
  std::filesystem::create_directories(std::filesystem::path(Folder) / "inside");
  // Saving over a folder fails; a count of 2 (keep.ini and the folder) shows that no other file
  // was left behind.
  EXPECT_FALSE(M().Save_TEditShapeList(Folder, &L.L, u"", false));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(Folder) / "inside"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(ShapeFileTest, AFileSavedUnderADecimalCommaReadsBackUnderAPointAndTheOtherWay) {
  CommaLocale Comma;
  if (!Comma.Ok()) GTEST_SKIP() << "no locale with a decimal comma is installed (de_DE.UTF-8)";
  TShapeList L;
  auto P = new TEditShape;
  MakePolygon(*P, {{0.25, 1.5}, {10.75, 0}, {5, 7.125}}, u"p");
  L.L.Add(P);
  M().Add_TEditShapeList(&L.L, TFPoint{1.5, 2.5}, 0.75, u"c")->esDummyFloat = 2.5;
  const String Name = File("comma.ini");
  // Each round writes under one separator and reads under the other. The file always holds points
  // with two decimals, as 7.125 written as 7.13 shows.
  for (char16_t Writer : {u',', u'.'}) {
    FormatSettings.DecimalSeparator = Writer;
    ASSERT_TRUE(M().Save_TEditShapeList(Name, &L.L, u"", true));
    TMemIniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString(u"TEditShapeList", u"Roi0_ExtraInfo0", u""), u"0.25,1.50:10.75,0.00:5.00,7.13:");
    FormatSettings.DecimalSeparator = Writer == u',' ? u'.' : u',';
    TShapeList Back;
    ASSERT_TRUE(M().Load_TEditShapeList(Name, &Back.L, u""));
    ASSERT_EQ(Back.L.Count(), 2);
    const TDynFPoints Pts = PointsOf(*Back[0]);
    ASSERT_EQ(Pts.size(), 3u);
    EXPECT_EQ(Pts[0].X, 0.25);
    EXPECT_EQ(Pts[1].X, 10.75);
    EXPECT_EQ(Back[1]->cirRad, 0.75);
    EXPECT_EQ(Back[1]->esDummyFloat, 2.5);
  }
  // A text that an older writer made under the decimal comma splits each number at its comma;
  // read under that separator, the halves are joined again.
  FormatSettings.DecimalSeparator = u',';
  TMemIniFile Old(u"");
  // Each number here is split at its comma, for example 0,25,1,50 for the point (0.25, 1.50);
  // under the comma separator the reader joins the halves again.
  Old.SetBytes("[TEditShapeList]\nRoiCount=1\nRoi0=p:6:(0,25,7,13,10,75,0,00):0:0:1,50:(3):\n"
               "Roi0_ExtraInfoCount=1\nRoi0_ExtraInfo0=0,25,1,50:10,75,0,00:5,00,7,13:\n");
  TShapeList Back;
  ASSERT_TRUE(M().Load_TEditShapeList(&Old, &Back.L, u""));
  ASSERT_EQ(Back.L.Count(), 1);
  EXPECT_EQ(Back[0]->esDummyFloat, 1.5);
  const TDynFPoints Pts = PointsOf(*Back[0]);
  ASSERT_EQ(Pts.size(), 3u);
  EXPECT_EQ(Pts[0].Y, 1.5);
  // 7,13 reads back as 7.13, the two-decimal value, not the original 7.125.
  EXPECT_EQ(Pts[2].Y, 7.13);
}
