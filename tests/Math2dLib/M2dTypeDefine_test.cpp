/*
 * Tests the storage layout of the library's variant records. An edit shape's fields overlay an
 * array of 32-bit cells used by the text form, a rectangle's corners and a line's ends alias their
 * coordinates, a step-repeat record's two counts alias one four-byte code, and a boolean array
 * holds one addressable byte per element. Cells splits a Double into the two cells the text form
 * stores, and ExpectDoubleAt checks a pair of cells against it.
 */
#include "Math2dLib/M2dTypeDefine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The two cells of a Double in the text form: low 32 bits first.
std::pair<int32_t, int32_t> Cells(double V) {
  uint64_t Bits;
  // memcpy reads the Double's bit pattern without reinterpreting the pointer.
  std::memcpy(&Bits, &V, sizeof Bits);
  return {int32_t(uint32_t(Bits)), int32_t(uint32_t(Bits >> 32))};
}

// Cell is the index of the low half, and Cell + 1 holds the high half.
void ExpectDoubleAt(const TEditShape& S, int Cell, double V) {
  auto [Lo, Hi] = Cells(V);
  EXPECT_EQ(S.dummyIntegers[Cell], Lo) << "cell " << Cell;
  EXPECT_EQ(S.dummyIntegers[Cell + 1], Hi) << "cell " << Cell + 1;
}

}  // namespace

TEST(EditShapeCells, CircleHoldsItsCentreAndRadiusInCellsZeroToFiveAndZerosElsewhere) {
  TEditShape S;
  S.esShapeTp = esCircle;
  S.cirCXY = {1, 2};
  S.cirRad = 3;
  ExpectDoubleAt(S, 0, 1);
  ExpectDoubleAt(S, 2, 2);
  ExpectDoubleAt(S, 4, 3);
  // Everything past the radius is zero, because a circle uses only cells 0 to 5.
  for (int i = 6; i < EditShapeCellCount; ++i) EXPECT_EQ(S.dummyIntegers[i], 0) << "cell " << i;
}

TEST(EditShapeCells, ArcPutsItsOrientationInCell12AndItsPenRadiusRightAfter) {
  TEditShape S;
  S.esShapeTp = esArc;
  S.arcSXY = {1, 2};
  S.arcEXY = {3, 4};
  S.arcCXY = {5, 6};
  S.arcOrnt = oCW;
  S.arcLineRad = 0.25;
  for (int i = 0; i < 6; ++i) ExpectDoubleAt(S, 2 * i, double(i + 1));
  // The orientation takes a single cell after the six Doubles in cells 0 to 11, so the pen radius
  // starts at the odd cell 13.
  EXPECT_EQ(S.dummyIntegers[12], int32_t(oCW));
  ExpectDoubleAt(S, 13, 0.25);
  for (int i = 15; i < EditShapeCellCount; ++i) EXPECT_EQ(S.dummyIntegers[i], 0) << "cell " << i;
}

TEST(EditShapeCells, CellsWrittenAsIntegersReadBackAsTheVariantFields) {
  // The text form is read back cell by cell: the variant fields must see those cells.
  TEditShape Src;
  // 1e300 and -7.5 set bits in both halves of their Doubles, so a lost cell would show in the
  // comparison.
  Src.rectCXY = {-7.5, 1e300};
  Src.rectRadX = 0.125;
  Src.rectRadY = -3;
  TEditShape Dst;
  // Copying only the cells must carry the rectangle fields across unchanged.
  for (int i = 0; i < EditShapeCellCount; ++i) Dst.dummyIntegers[i] = Src.dummyIntegers[i];
  EXPECT_EQ(Dst.rectCXY.X, -7.5);
  EXPECT_EQ(Dst.rectCXY.Y, 1e300);
  EXPECT_EQ(Dst.rectRadX, 0.125);
  EXPECT_EQ(Dst.rectRadY, -3);
}

TEST(EditShapeCells, ANewShapeIsEmpty) {
  TEditShape S;
  EXPECT_EQ(S.esShapeTp, esNone);
  EXPECT_TRUE(S.esName.empty());
  EXPECT_EQ(S.esDummyPointer, nullptr);
  for (int i = 0; i < EditShapeCellCount; ++i) EXPECT_EQ(S.dummyIntegers[i], 0);
}

TEST(RecordViews, RectangleCornersAndLineEndsShareTheirStorage) {
  // Braced values fill Left, Top, Right, Bottom in that order, which the corner views then read
  // back.
  TFRect R{1, 2, 3, 4};
  EXPECT_EQ(R.LeftTop.X, 1);
  EXPECT_EQ(R.LeftTop.Y, 2);
  EXPECT_EQ(R.RightBottom.X, 3);
  EXPECT_EQ(R.RightBottom.Y, 4);
  R.RightBottom = {30, 40};
  EXPECT_EQ(R.Right, 30);
  EXPECT_EQ(R.Bottom, 40);

  TFLine L{};
  L.sXY = {1, 2};
  L.ex = 3;
  L.y2 = 4;
  EXPECT_EQ(L.x1, 1);
  EXPECT_EQ(L.sy, 2);
  EXPECT_EQ(L.eXY.X, 3);
  EXPECT_EQ(L.eXY.Y, 4);
}

TEST(RecordViews, StepRepeatCountsAndDCodeShareFourBytes) {
  TStepRepeat S{};
  S.srNX = 3;
  S.srNY = 2;
  EXPECT_EQ(S.srStpRptDCode, 3 + (2 << 16));  // little-endian: srNX is the low half
  S.srStpRptDCode = 0;
  EXPECT_EQ(S.srNX, 0);
  EXPECT_EQ(S.srNY, 0);
}

TEST(DynBooleans, ElementsAreSingleAddressableBytes) {
  TDynBooleans B(3);
  B[1] = true;
  // Taking a reference to one element is the point: each element is a real byte, and assigning
  // through the reference changes B[2].
  TBoolByte& Ref = B[2];
  Ref = !B[1];
  EXPECT_FALSE(B[0]);
  EXPECT_TRUE(B[1]);
  EXPECT_FALSE(B[2]);
  // A true element is stored as the byte value 1.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(B.data())[1], 1);
}
