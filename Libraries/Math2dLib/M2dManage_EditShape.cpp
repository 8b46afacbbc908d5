// Editable shapes: building, copying and clearing them, their extents, shape lists, the one-line
// text form and the storage of shape lists in settings files.
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dShapeDecode.h"
#include "Platform/FileSystem.h"
#include "Platform/IniFile.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "UtilityLib/StringManage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr const char16_t* DefaultShapeSection = u"TEditShapeList";
// Save_TEditShapeList groups a polygon's points five to a line: 12 points make (12 + 4) / 5 = 3
// lines holding 5, 5 and 2 points.
constexpr int32_t PointsPerExtraInfoLine = 5;
// EscapeName writes this mark in place of an empty name so that the name field holds text;
// UnescapeName reads it back as the name "N".
constexpr const char16_t* EmptyNameMark = u"N";

// The cells each type's geometry takes, and so the least a text form must give.
int32_t CellsUsed(TEditShapeType T) {
  // Types that return 0 (polygon and anything outside the list) put no lower bound on the cell
  // count; polygons are read by their own branch.
  switch (T) {
    case esPoint: return 6;
    case esLine: return 10;
    case esArc: return 15;
    case esCircle: return 6;
    case esRectangle: return 8;
    default: return 0;
  }
}

TFRect Rect(double L, double T, double R, double B) { return detail::MakeRect(L, T, R, B); }

// The extent of a rectangle read with the larger Y in Top, whichever form it was written in.
TFRect LargerYInTop(const TFRect& R) {
  // A rectangle given as (Left 10, Top 0, Right 0, Bottom 5) becomes (0, 5, 10, 0): X sorted low
  // to high, Y high to low.
  return Rect(std::min(R.Left, R.Right), std::max(R.Top, R.Bottom), std::max(R.Left, R.Right),
              std::min(R.Top, R.Bottom));
}

void FreePoints(TEditShape& S) {
  // The pointer is reset to null, so a second call does nothing and EnsurePoints later makes a
  // fresh list.
  if (!S.fPointLst) return;
  M2dManager->Clear_TFPointList(S.fPointLst, true);
  delete S.fPointLst;
  S.fPointLst = nullptr;
}

TList* EnsurePoints(TEditShape& S) {
  // Lazily creates the list, so callers can rely on a non-null result.
  if (!S.fPointLst) S.fPointLst = new TList;
  return S.fPointLst;
}

// A shape of another type than a polygon owns no point list.
void SetType(TEditShape& S, TEditShapeType T) {
  S.esShapeTp = T;
  // Switching to esPolygon keeps any list the shape already has; only the other types drop it.
  if (T != esPolygon) FreePoints(S);
}

void ReportExtent(const TEditShape& S, TFRect* p) {
  // A null pointer means the caller does not want the extent.
  if (p) *p = S.esMinMax;
}

// The extent of the line's outline of width 2 * Rad from the shape decoder, ends not extended.
// An outline the decoder refuses (values that are not finite) leaves the ends' own extent.
TFRect LineOutlineExtent(const TFPoint& S, const TFPoint& E, double Rad) {
  TFPoint Corners[4];
  int32_t Count = 0;
  M2dShapeDecoder->SqrLineToPolygon_NoExtend(S.X, S.Y, E.X, E.Y, 2 * Rad, Corners, Count, 0, 4);
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  // Rad plays no part here: S (0,0) and E (4,2) give the rectangle (0,0,4,2).
  if (Count == 0) return Rect(std::min(S.X, E.X), std::min(S.Y, E.Y), std::max(S.X, E.X), std::max(S.Y, E.Y));
  M2dQueryer->GetMinMax_TArrayFPoints(Corners, Count, MinX, MinY, MaxX, MaxY);
  return Rect(MinX, MinY, MaxX, MaxY);
}

// ---------------------------------------------------------------------------------------------
// Text form helpers

// Two decimals with "." whatever the process's separator, so that a text written under one
// locale reads back under any other.
String Fixed2(double V) {
  // "%.2f" rounds to two decimals: 3.14159 becomes "3.14", or "3,14" under a comma separator,
  // which the next line turns into "3.14".
  String S = Format(u"%.2f", {V});
  const char16_t Sep = FormatSettings.DecimalSeparator;
  if (Sep != u'.') std::replace(S.begin(), S.end(), Sep, u'.');
  return S;
}

// A float written with "." or with the process's separator; blanks around allowed. Only finite
// values are taken.
bool ReadFloat(std::u16string_view Text, double& V) {
  // Only spaces are trimmed; tabs and other blanks make the text fail the character check below.
  size_t b = 0, e = Text.size();
  while (b < e && Text[b] == u' ') ++b;
  while (e > b && Text[e - 1] == u' ') --e;
  // std::from_chars does not accept a leading '+', so it is skipped here; a '+' in an exponent
  // such as "1e+5" stays.
  if (b < e && Text[b] == u'+') ++b;
  // Text that is empty after trimming fails, and the length cap bounds the narrow copy.
  if (b == e || e - b > 400) return false;
  std::string A;
  A.reserve(e - b);
  const char16_t Sep = FormatSettings.DecimalSeparator;
  for (size_t i = b; i < e; ++i) {
    char16_t C = Text[i];
    // Under a comma separator "1,5" reads as 1.5; under a dot separator a comma fails the filter
    // on the next line.
    if (C == Sep) C = u'.';
    // Letters other than e and E are refused before parsing, so "inf" and "nan" never reach
    // from_chars.
    if (!((C >= u'0' && C <= u'9') || C == u'.' || C == u'-' || C == u'e' || C == u'E' || C == u'+')) return false;
    A.push_back(char(C));
  }
  double Out = 0;
  const auto [Ptr, Ec] = std::from_chars(A.data(), A.data() + A.size(), Out);
  // Trailing characters such as "1.5-" fail because the whole text must be consumed; out-of-range
  // values such as "1e999" fail through the error code or the finiteness check.
  if (Ec != std::errc() || Ptr != A.data() + A.size() || !std::isfinite(Out)) return false;
  V = Out;
  return true;
}

// The fields of Text between any of the characters of Divs, empty ones dropped.
std::vector<String> SplitAt(const String& Text, std::u16string_view Divs) {
  // "(1,2,,3)" split at "(,)" gives "1", "2" and "3"; the empty field between the commas is
  // dropped.
  std::vector<String> Parts;
  String Cur;
  for (char16_t C : Text) {
    if (Divs.find(C) != std::u16string_view::npos) {
      if (!Cur.empty()) Parts.push_back(std::move(Cur));
      // A moved-from string is valid but has an unspecified value, so it is cleared before reuse.
      Cur.clear();
    } else {
      Cur.push_back(C);
    }
  }
  if (!Cur.empty()) Parts.push_back(std::move(Cur));
  return Parts;
}

// Count floats from Parts. A text written by an older version under a locale with a decimal
// comma splits every number in two at ","; with that separator in force, twice the count of
// parts is read back as pairs.
bool ReadFloats(const std::vector<String>& Parts, size_t Count, double* Out) {
  if (Parts.size() >= Count) {
    bool Ok = true;
    for (size_t i = 0; i < Count && Ok; ++i) Ok = ReadFloat(Parts[i], Out[i]);
    if (Ok && !(Parts.size() == 2 * Count && FormatSettings.DecimalSeparator == u',')) return true;
  }
  if (Parts.size() == 2 * Count && FormatSettings.DecimalSeparator == u',') {
    for (size_t i = 0; i < Count; ++i)
      if (!ReadFloat(Format(u"%s,%s", {Parts[2 * i], Parts[2 * i + 1]}), Out[i])) return false;
    return true;
  }
  return false;
}

bool NeedsEscape(char16_t C, bool First) {
  // The blank, "[" and ";" are escaped only in first place; inside a name they stay as they are.
  return C == u'%' || C == u':' || C == u'=' || C < 0x20 || C == 0x7F || (First && (C == u' ' || C == u'[' || C == u';'));
}

// The name with "%", ":", "=", control characters and a leading blank, "[" or ";" written as "%"
// and two hex digits: no name can add a field, a key or a line.
String EscapeName(const String& Name) {
  // An empty name is written as the mark instead of an empty field.
  if (Name.empty()) return EmptyNameMark;
  String Out;
  for (size_t i = 0; i < Name.size(); ++i) {
    const char16_t C = Name[i];
    // Every escaped character is below 0x80, so two hex digits always suffice: ":" becomes "%3A".
    if (NeedsEscape(C, i == 0)) Out.append(1, u'%').append(IntToHex(int32_t(C), 2));
    else Out.push_back(C);
  }
  return Out;
}

// Returns -1 for anything that is not a hex digit, which UnescapeName uses to leave a "%" alone.
int HexDigit(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  return -1;
}

// "%" and two hex digits back to the character; any other "%" stays as it is (older texts).
String UnescapeName(const String& Text) {
  String Out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // Two characters must follow the "%": "a%3Ab" gives "a:b", while "50%" or "%zz" stay
    // unchanged.
    if (Text[i] == u'%' && i + 2 < Text.size() && HexDigit(Text[i + 1]) >= 0 && HexDigit(Text[i + 2]) >= 0) {
      Out.push_back(char16_t(HexDigit(Text[i + 1]) * 16 + HexDigit(Text[i + 2])));
      i += 2;
    } else {
      Out.push_back(Text[i]);
    }
  }
  return Out;
}

bool Finite(const TFPoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }
// NaN and negative radii are refused; a radius of 0 is accepted.
bool Radius(double R) { return std::isfinite(R) && R >= 0; }

// The geometry held in the cells is usable: finite coordinates, finite radii that are not
// negative, an orientation of the enumeration.
bool CellsValid(const TEditShape& S) {
  // Polygons and the other types are not checked here; their geometry is not held in cells.
  switch (S.esShapeTp) {
    case esPoint: return Finite(S.ptXY) && Radius(S.ptRad);
    case esLine: return Finite(S.lineSXY) && Finite(S.lineEXY) && Radius(S.lineRad);
    case esArc:
      return Finite(S.arcSXY) && Finite(S.arcEXY) && Finite(S.arcCXY) && (S.arcOrnt == oCCW || S.arcOrnt == oCW) &&
             Radius(S.arcLineRad);
    case esCircle: return Finite(S.cirCXY) && Radius(S.cirRad);
    case esRectangle: return Finite(S.rectCXY) && Radius(S.rectRadX) && Radius(S.rectRadY);
    default: return true;
  }
}

// One "x,y" point of a settings-file point line.
bool ReadPoint(const String& Part, TFPoint& P) {
  // Under a comma separator "1,5,2,25" splits into four parts, which ReadFloats pairs back into
  // 1.5 and 2.25.
  const std::vector<String> Xy = SplitAt(Part, u",");
  double V[2];
  if (!ReadFloats(Xy, 2, V)) return false;
  P = {V[0], V[1]};
  return true;
}

// An empty section name falls back to the default section.
String SectionOr(const String& sSection) { return sSection.empty() ? String(DefaultShapeSection) : sSection; }

// Creates missing parent folders first, recursively; an empty path counts as success because the
// file then goes to the current folder.
bool ForceFolder(const String& Dir) {
  if (Dir.empty() || DirectoryExists(Dir)) return true;
  const String Parent = ExtractFileDir(Dir);
  // The check Parent != Dir stops the recursion at a root whose parent is itself.
  if (!Parent.empty() && Parent != Dir && !ForceFolder(Parent)) return false;
  // The result of CreateDir is ignored; only the folder existing afterwards decides success.
  CreateDir(Dir);
  return DirectoryExists(Dir);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building and clearing

String TM2dManager::EditShapeTypeName(TEditShapeType shpTp) const {
  // The array is indexed by the enumeration's value, so its order must follow the enumeration.
  static const char16_t* const Names[] = {u"esNone",   u"esPoint",     u"esLine",    u"esArc",
                                          u"esCircle", u"esRectangle", u"esPolygon", u"esDummyType"};
  const int32_t i = int32_t(shpTp);
  // A value outside the array gives an empty string.
  return i >= 0 && i < int32_t(std::size(Names)) ? String(Names[i]) : String();
}

void TM2dManager::Initial_TEditShape(TEditShape& editShp, TEditShapeType shpTp) const {
  // Clearing first frees the old point list; only a polygon gets a new, empty list.
  Clear_TEditShape(editShp);
  editShp.esShapeTp = shpTp;
  if (shpTp == esPolygon) EnsurePoints(editShp);
}

void TM2dManager::Clear_TEditShape(TEditShape& editShp) const {
  // The points are freed before the shape is replaced, since the assignment overwrites the only
  // pointer to the list.
  FreePoints(editShp);
  editShp = TEditShape{};
}

void TM2dManager::Assign_TEditShape(TEditShape& editShp, const TFRect& aMinMax, TEditShapeType shpTp,
                                    const String& sName, TFRect* pGetShapeMinMax) const {
  // An empty name becomes the type's name, for example "esLine".
  editShp.esName = sName.empty() ? EditShapeTypeName(shpTp) : sName;
  SetType(editShp, shpTp);
  // Every type keeps the given extent except the circle, which replaces it below; the line's
  // extent is not widened by lineRad.
  editShp.esMinMax = aMinMax;
  const double L = aMinMax.Left, T = aMinMax.Top, R = aMinMax.Right, B = aMinMax.Bottom;
  const double cx = (L + R) / 2, cy = (T + B) / 2;
  switch (shpTp) {
    case esPoint: editShp.ptXY = {cx, cy}; break;
    case esLine:
      editShp.lineSXY = {L, T};
      editShp.lineEXY = {R, B};
      // The extent (0,0,8,6) gives a diagonal of 10 and so a lineRad of 1.25.
      editShp.lineRad = std::hypot(R - L, B - T) / 8;
      break;
    case esArc:
      editShp.arcSXY = {cx, T};
      editShp.arcEXY = {cx, B};
      editShp.arcCXY = {cx, cy};
      editShp.arcOrnt = oCCW;
      // The arc runs from top-middle to bottom-middle: T 0 and B 6 give cy 3 and arcLineRad 3 / 8
      // = 0.375.
      editShp.arcLineRad = std::fabs(T - cy) / 8;
      break;
    case esCircle:
      editShp.cirCXY = {cx, cy};
      // A radius of half the diagonal makes the circle pass through the corners: (0,0,8,6) gives
      // centre (4,3), radius 5 and extent (-1,-2,9,8).
      editShp.cirRad = std::hypot(R - L, B - T) / 2;
      editShp.esMinMax = Rect(cx - editShp.cirRad, cy - editShp.cirRad, cx + editShp.cirRad, cy + editShp.cirRad);
      break;
    case esRectangle:
      editShp.rectCXY = {cx, cy};
      editShp.rectRadX = std::fabs(R - L) / 2;
      editShp.rectRadY = std::fabs(B - T) / 2;
      break;
    case esPolygon: {
      TList* Pts = EnsurePoints(editShp);
      // The corners go L,T then L,B then R,B then R,T.
      Add_TFPointList(Pts, L, T);
      Add_TFPointList(Pts, L, B);
      Add_TFPointList(Pts, R, B);
      Add_TFPointList(Pts, R, T);
      break;
    }
    default: break;
  }
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape(TEditShape& editShp, const TFPoint& aCirCXY, double aCirRad, const String& sName,
                                    TFRect* pGetShapeMinMax) const {
  editShp.esName = sName.empty() ? EditShapeTypeName(esCircle) : sName;
  SetType(editShp, esCircle);
  editShp.cirCXY = aCirCXY;
  editShp.cirRad = aCirRad;
  Update_TEditShape_esMinMax(editShp);
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape(TEditShape& editShp, const TFPoint& sXY, const TFPoint& eXY, double aLineRad,
                                    const String& sName, TFRect* pGetShapeMinMax) const {
  editShp.esName = sName.empty() ? EditShapeTypeName(esLine) : sName;
  SetType(editShp, esLine);
  editShp.lineSXY = sXY;
  editShp.lineEXY = eXY;
  editShp.lineRad = aLineRad;
  // The outline is not extended past the ends, unlike Update_TEditShape_esMinMax, which widens all
  // four sides by lineRad.
  editShp.esMinMax = LineOutlineExtent(sXY, eXY, aLineRad);
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape_Arc(TEditShape& editShp, const TFPoint& arcStart, const TFPoint& arcEnd,
                                        const TFPoint& arcCenter, TRotateOrient arcOrient, double arcLnRad,
                                        const String& sName, TFRect* pGetShapeMinMax) const {
  editShp.esName = sName.empty() ? EditShapeTypeName(esArc) : sName;
  SetType(editShp, esArc);
  editShp.arcSXY = arcStart;
  editShp.arcEXY = arcEnd;
  editShp.arcCXY = arcCenter;
  editShp.arcOrnt = arcOrient;
  editShp.arcLineRad = arcLnRad;
  Update_TEditShape_esMinMax(editShp);
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape(TEditShape& editShp, const TList* ptLst, const String& sName,
                                    TFRect* pGetShapeMinMax) const {
  // A null or empty list leaves the shape untouched, its name included.
  if (!ptLst || ptLst->Count() == 0) return;
  editShp.esName = sName.empty() ? EditShapeTypeName(esPolygon) : sName;
  SetType(editShp, esPolygon);
  TList* Pts = EnsurePoints(editShp);
  for (int32_t i = 0; i < ptLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(ptLst->Items(i))) Add_TFPointList(Pts, *P);
  Update_TEditShape_esMinMax(editShp);
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape_esPoint(TEditShape& editShp, const TFPoint& aPtXY, double aPtRad,
                                            const String& sName, TFRect* pGetShapeMinMax) const {
  // Unlike the other Assign forms, an empty name stays empty.
  editShp.esName = sName;
  SetType(editShp, esPoint);
  editShp.ptXY = aPtXY;
  editShp.ptRad = aPtRad;
  Update_TEditShape_esMinMax(editShp);
  ReportExtent(editShp, pGetShapeMinMax);
}

void TM2dManager::Assign_TEditShape(const TEditShape& frEditShp, TEditShape& toEditShp) const {
  // Without this check, Clear_TEditShape would wipe the source before it is read.
  if (&frEditShp == &toEditShp) return;
  Clear_TEditShape(toEditShp);
  toEditShp.esName = frEditShp.esName;
  // For a type outside esPoint..esPolygon, only the name is copied onto the cleared target.
  if (frEditShp.esShapeTp < esPoint || frEditShp.esShapeTp > esPolygon) return;
  toEditShp.esShapeTp = frEditShp.esShapeTp;
  toEditShp.esMinMax = frEditShp.esMinMax;
  toEditShp.esExtraID = frEditShp.esExtraID;
  toEditShp.esDummyInt = frEditShp.esDummyInt;
  toEditShp.esDummyFloat = frEditShp.esDummyFloat;
  toEditShp.esDummyPointer = frEditShp.esDummyPointer;
  // The polygon's list pointer is not copied; the target gets its own list, filled point by point
  // below.
  std::memcpy(toEditShp.dummyIntegers, frEditShp.dummyIntegers, sizeof toEditShp.dummyIntegers);
  if (frEditShp.esShapeTp == esPolygon) {
    TList* Pts = EnsurePoints(toEditShp);
    if (const TList* Src = frEditShp.fPointLst)
      for (int32_t i = 0; i < Src->Count(); ++i)
        if (auto P = static_cast<const TFPoint*>(Src->Items(i))) Add_TFPointList(Pts, *P);
  }
}

void TM2dManager::Add_esPolygon_Point(TEditShape& editShp, double aPtX, double aPtY) const {
  // Converting a shape to a polygon drops any old list and zeros the cells.
  if (editShp.esShapeTp != esPolygon) {
    FreePoints(editShp);
    editShp.esShapeTp = esPolygon;
    std::memset(editShp.dummyIntegers, 0, sizeof editShp.dummyIntegers);
  }
  TList* Pts = EnsurePoints(editShp);
  // A point equal to the last one under IsEqual_TFPoint is skipped, so adding (1,1) twice in a row
  // keeps one.
  if (Pts->Count() > 0)
    if (auto Last = static_cast<const TFPoint*>(Pts->Last()); Last && M2dQueryer->IsEqual_TFPoint(*Last, {aPtX, aPtY}))
      return;
  Add_TFPointList(Pts, aPtX, aPtY);
}

namespace {
String ListName(const TList* Lst, TEditShapeType T, const String& sName) {
  // The number is taken before the shape is added: a circle with no name added to a list of 2 gets
  // "esCircle_3".
  return sName.empty() ? Format(u"%s_%d", {M2dManager->EditShapeTypeName(T), Lst->Count() + 1}) : sName;
}
}  // namespace

PEditShape TM2dManager::Add_TEditShapeList(TList* edShpLst, const TFRect& aMinMax, TEditShapeType shpTp,
                                           const String& sName, TFRect* pGetShapeMinMax) const {
  if (!edShpLst) return nullptr;
  // The list takes ownership; ReleaseShape frees the shape when it is deleted or the list is
  // cleared.
  auto S = new TEditShape;
  Assign_TEditShape(*S, aMinMax, shpTp, ListName(edShpLst, shpTp, sName), pGetShapeMinMax);
  edShpLst->Add(S);
  return S;
}

PEditShape TM2dManager::Add_TEditShapeList(TList* edShpLst, const TFPoint& aCirCXY, double aCirRad,
                                           const String& sName, TFRect* pGetShapeMinMax) const {
  if (!edShpLst) return nullptr;
  auto S = new TEditShape;
  Assign_TEditShape(*S, aCirCXY, aCirRad, ListName(edShpLst, esCircle, sName), pGetShapeMinMax);
  edShpLst->Add(S);
  return S;
}

PEditShape TM2dManager::Add_TEditShapeList(TList* edShpLst, const TList* ptLst, const String& sName,
                                           TFRect* pGetShapeMinMax) const {
  if (!edShpLst || !ptLst || ptLst->Count() == 0) return nullptr;
  auto S = new TEditShape;
  Assign_TEditShape(*S, ptLst, ListName(edShpLst, esPolygon, sName), pGetShapeMinMax);
  edShpLst->Add(S);
  return S;
}

PEditShape TM2dManager::Add_TEditShapeList(TList* edShpLst, const TEditShape& aEditShp) const {
  if (!edShpLst) return nullptr;
  auto S = new TEditShape;
  Assign_TEditShape(aEditShp, *S);
  // The name is filled in only if the source had none.
  if (S->esName.empty()) S->esName = ListName(edShpLst, S->esShapeTp, String());
  edShpLst->Add(S);
  return S;
}

// ---------------------------------------------------------------------------------------------
// Extents, moving, sorting, deleting

void TM2dManager::Update_TEditShape_esMinMax(TEditShape& editShp) const {
  TEditShape& S = editShp;
  switch (S.esShapeTp) {
    case esPoint: S.esMinMax = Rect(S.ptXY.X - S.ptRad, S.ptXY.Y - S.ptRad, S.ptXY.X + S.ptRad, S.ptXY.Y + S.ptRad); break;
    case esCircle:
      S.esMinMax = Rect(S.cirCXY.X - S.cirRad, S.cirCXY.Y - S.cirRad, S.cirCXY.X + S.cirRad, S.cirCXY.Y + S.cirRad);
      break;
    case esLine:
      // Unlike the outline extent used by Assign_TEditShape, this widens both ends as well as the
      // sides by lineRad.
      S.esMinMax = Rect(std::min(S.lineSXY.X, S.lineEXY.X) - S.lineRad, std::min(S.lineSXY.Y, S.lineEXY.Y) - S.lineRad,
                        std::max(S.lineSXY.X, S.lineEXY.X) + S.lineRad, std::max(S.lineSXY.Y, S.lineEXY.Y) + S.lineRad);
      break;
    case esArc: {
      double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
      // The full width, 2 * arcLineRad, is passed.
      M2dQueryer->GetMinMax_Arc(S.arcSXY, S.arcEXY, S.arcCXY, S.arcOrnt, 2 * S.arcLineRad, MinX, MinY, MaxX, MaxY);
      S.esMinMax = Rect(MinX, MinY, MaxX, MaxY);
      break;
    }
    case esRectangle:
      S.esMinMax = Rect(S.rectCXY.X - S.rectRadX, S.rectCXY.Y - S.rectRadY, S.rectCXY.X + S.rectRadX,
                        S.rectCXY.Y + S.rectRadY);
      break;
    case esPolygon: M2dQueryer->GetMinMax_TFPointList(S.fPointLst, S.esMinMax); break;
    default: break;
  }
}

void TM2dManager::Shift_TEditShape(TEditShape& editShp, double shiftX, double shiftY) const {
  auto Move = [&](TFPoint& P) {
    P.X += shiftX;
    P.Y += shiftY;
  };
  // The extent moves with the geometry, so no recomputation is needed.
  Move(editShp.esMinMax.LeftTop);
  Move(editShp.esMinMax.RightBottom);
  switch (editShp.esShapeTp) {
    case esPoint: Move(editShp.ptXY); break;
    case esLine:
      Move(editShp.lineSXY);
      Move(editShp.lineEXY);
      break;
    case esArc:
      Move(editShp.arcSXY);
      Move(editShp.arcEXY);
      Move(editShp.arcCXY);
      break;
    case esCircle: Move(editShp.cirCXY); break;
    case esRectangle: Move(editShp.rectCXY); break;
    case esPolygon:
      if (TList* L = editShp.fPointLst)
        for (int32_t i = 0; i < L->Count(); ++i)
          if (auto P = static_cast<TFPoint*>(L->Items(i))) Move(*P);
      break;
    default: break;
  }
}

void TM2dManager::Sort_TEditShapeList_esMinMax(TList* edShpLst, bool blIncSort) const {
  if (!edShpLst || edShpLst->Count() < 2) return;
  std::vector<std::pair<double, void*>> Items;
  Items.reserve(size_t(edShpLst->Count()));
  for (int32_t i = 0; i < edShpLst->Count(); ++i) {
    const auto S = static_cast<const TEditShape*>(edShpLst->Items(i));
    // The sort key is the area of the extent; null items count as area 0.
    const double Area = S ? std::fabs(S->esMinMax.Right - S->esMinMax.Left) * std::fabs(S->esMinMax.Bottom - S->esMinMax.Top) : 0;
    Items.push_back({Area, edShpLst->Items(i)});
  }
  // stable_sort keeps shapes of equal area in their list order.
  std::stable_sort(Items.begin(), Items.end(), [blIncSort](const auto& a, const auto& b) {
    return blIncSort ? a.first < b.first : a.first > b.first;
  });
  // Only the pointers are rewritten; the shapes themselves are not moved.
  for (int32_t i = 0; i < edShpLst->Count(); ++i) edShpLst->SetItems(i, Items[size_t(i)].second);
}

namespace {
void ReleaseShape(void* Item) {
  if (auto S = static_cast<PEditShape>(Item)) {
    M2dManager->Clear_TEditShape(*S);
    delete S;
  }
}
}  // namespace

void TM2dManager::Delete_TEditShapeList(TList* edShpLst, const TFRect& delMinMax) const {
  if (!edShpLst) return;
  // Both rectangles are brought into the same larger-Y-in-top form before the overlap test.
  const TFRect Del = LargerYInTop(delMinMax);
  // Walking backwards keeps the indexes of items not yet visited valid after Delete.
  for (int32_t i = edShpLst->Count() - 1; i >= 0; --i) {
    const auto S = static_cast<const TEditShape*>(edShpLst->Items(i));
    if (!S || !M2dQueryer->IntersectedOrInSide_TFRect(Del, LargerYInTop(S->esMinMax), nullptr, 0, false)) continue;
    ReleaseShape(edShpLst->Items(i));
    edShpLst->Delete(i);
  }
}

void TM2dManager::Delete_TEditShapeList(TList* edShpLst, const TFPoint& atXY, bool deleteFromBegin) const {
  if (!edShpLst) return;
  const int32_t n = edShpLst->Count();
  for (int32_t k = 0; k < n; ++k) {
    // deleteFromBegin sets the search direction; only the first shape containing the point is
    // removed.
    const int32_t i = deleteFromBegin ? k : n - 1 - k;
    const auto S = static_cast<const TEditShape*>(edShpLst->Items(i));
    if (S && M2dQueryer->InSideTFRect(atXY, LargerYInTop(S->esMinMax))) {
      ReleaseShape(edShpLst->Items(i));
      edShpLst->Delete(i);
      return;
    }
  }
}

void TM2dManager::Delete_TEditShapeList(TList* edShpLst, PEditShape pDelete) const {
  if (!edShpLst || !pDelete) return;
  const int32_t i = edShpLst->IndexOf(pDelete);
  if (i < 0) return;
  // The shape leaves the list before it is freed; a pointer the list does not hold frees nothing.
  edShpLst->Delete(i);
  ReleaseShape(pDelete);
}

void TM2dManager::Delete_TEditShapeList(TList* edShpLst, int32_t delID) const {
  if (!edShpLst || delID < 0 || delID >= edShpLst->Count()) return;
  ReleaseShape(edShpLst->Items(delID));
  edShpLst->Delete(delID);
}

void TM2dManager::Clear_TEditShapeList(TList* edShpLst) const {
  if (!edShpLst) return;
  // Each shape is freed before the list drops the pointers.
  for (int32_t i = 0; i < edShpLst->Count(); ++i) ReleaseShape(edShpLst->Items(i));
  edShpLst->Clear();
}

void TM2dManager::Clear_TDynEditShapes(TDynEditShapes& edShps) const {
  for (TEditShape& S : edShps) Clear_TEditShape(S);
  edShps.clear();
}

// ---------------------------------------------------------------------------------------------
// The text form

bool TM2dManager::Convert_TEditShapeToString(const TEditShape& editShp, String& sShp, TStringList* extraStrs,
                                             bool blGetPolyPoints) const {
  sShp.clear();
  if (extraStrs) extraStrs->Clear();  // never the lines of a shape written before
  // esNone gives false with sShp empty.
  if (editShp.esShapeTp == esNone) return false;
  const TFRect& M = editShp.esMinMax;
  // The layout is name:type:(L,T,R,B):extraID:dummyInt:dummyFloat: followed by the cells or the
  // point count.
  sShp = Format(u"%s:%d:(%s,%s,%s,%s):%d:%d:%s:",
                {EscapeName(editShp.esName), int32_t(editShp.esShapeTp), Fixed2(M.Left), Fixed2(M.Top), Fixed2(M.Right),
                 Fixed2(M.Bottom), int32_t(editShp.esExtraID), editShp.esDummyInt, Fixed2(editShp.esDummyFloat)});
  if (editShp.esShapeTp != esPolygon) {
    sShp += u"(";
    // Each cell is followed by ",", so the last field is empty; SplitAt drops it when the text is
    // read back.
    for (int32_t c = 0; c < EditShapeCellCount; ++c) sShp += Format(u"%d,", {editShp.dummyIntegers[c]});
    sShp += u"):";
    return true;
  }
  const TList* Pts = editShp.fPointLst;
  // With blGetPolyPoints false the count is written as 0 and no point lines are made.
  const int32_t Count = blGetPolyPoints && Pts ? Pts->Count() : 0;
  sShp += Format(u"(%d):", {Count});
  // Every point travels, also those of a polygon of one or two points.
  if (Count > 0 && extraStrs)
    for (int32_t i = 0; i < Pts->Count(); ++i)
      if (auto P = static_cast<const TFPoint*>(Pts->Items(i))) extraStrs->Add(Format(u"%s,%s", {Fixed2(P->X), Fixed2(P->Y)}));
  return true;
}

bool TM2dManager::Convert_StringToTEditShape(const String& sShp, TEditShape& editShp) const {
  // On failure the shape stays partly filled: the fields read before the failing one keep their
  // values.
  Clear_TEditShape(editShp);
  int32_t n = 0;
  T256Strings F;
  StringManager->GetT256Strings(sShp, u":", n, F, false);
  // Fewer than seven ":" fields cannot hold the layout Convert_TEditShapeToString writes.
  if (n < 7) return false;
  editShp.esName = UnescapeName(F[0]);
  int32_t Tp = 0;
  // The type must be above esNone and at most esDummyType.
  if (!TryStrToInt(F[1], Tp) || Tp <= int32_t(esNone) || Tp > int32_t(esDummyType)) return false;
  editShp.esShapeTp = TEditShapeType(Tp);
  double Ext[4];
  if (!ReadFloats(SplitAt(F[2], u"(,)"), 4, Ext)) return false;
  editShp.esMinMax = Rect(Ext[0], Ext[1], Ext[2], Ext[3]);
  int32_t ExtraID = 0, DummyInt = 0;
  // ExtraID must fit the uint8_t field.
  if (!TryStrToInt(F[3], ExtraID) || ExtraID < 0 || ExtraID > 255) return false;
  editShp.esExtraID = uint8_t(ExtraID);
  if (!TryStrToInt(F[4], DummyInt)) return false;
  editShp.esDummyInt = DummyInt;
  double DummyFloat = 0;
  if (!ReadFloat(F[5], DummyFloat)) return false;
  editShp.esDummyFloat = DummyFloat;
  if (F[6].empty()) return false;
  const std::vector<String> Cells = SplitAt(F[6], u"(,)");
  if (editShp.esShapeTp == esPolygon) {
    int32_t Count = 0;
    // The count is checked but not used further; the points are added by Load_TEditShapeList from
    // the ExtraInfo lines, so only an empty list is made here.
    if (Cells.size() != 1 || !TryStrToInt(Cells[0], Count) || Count < 0) return false;
    EnsurePoints(editShp);
    return true;
  }
  // Cells are parsed into a separate shape, so a bad cell leaves editShp's cells untouched.
  TEditShape Read;
  Read.esShapeTp = editShp.esShapeTp;
  // Cells beyond EditShapeCellCount are ignored.
  const size_t Used = std::min<size_t>(Cells.size(), EditShapeCellCount);
  if (int32_t(Used) < CellsUsed(editShp.esShapeTp)) return false;
  for (size_t c = 0; c < Used; ++c)
    if (!TryStrToInt(Cells[c], Read.dummyIntegers[c])) return false;
  if (!CellsValid(Read)) return false;
  std::memcpy(editShp.dummyIntegers, Read.dummyIntegers, sizeof Read.dummyIntegers);
  // The cells are exact; the extent was written to two decimals.
  Update_TEditShape_esMinMax(editShp);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Settings files

bool TM2dManager::Save_TEditShapeList(TMemIniFile* inif, const TList* edShpLst, const String& sSection,
                                      bool blSavePolyPoints) const {
  // An empty list returns false and leaves the file untouched.
  if (!inif || !edShpLst || edShpLst->Count() == 0) return false;
  const String Section = SectionOr(sSection);
  // The section is erased so that entries from a longer earlier list do not remain.
  inif->EraseSection(Section);
  // RoiCount counts every item, including those skipped below, so Roi keys can have gaps;
  // Load_TEditShapeList skips missing keys.
  inif->WriteInteger(Section, u"RoiCount", edShpLst->Count());
  TStringList Lines;
  for (int32_t i = 0; i < edShpLst->Count(); ++i) {
    const auto S = static_cast<const TEditShape*>(edShpLst->Items(i));
    String Text;
    // Lines can be reused because each conversion clears it first.
    if (!S || !Convert_TEditShapeToString(*S, Text, &Lines, blSavePolyPoints) || Text.empty()) continue;
    inif->WriteString(Section, Format(u"Roi%d", {i}), Text);
    if (S->esShapeTp != esPolygon || Lines.Count() == 0) continue;
    const int32_t LineCount = (Lines.Count() + PointsPerExtraInfoLine - 1) / PointsPerExtraInfoLine;
    inif->WriteInteger(Section, Format(u"Roi%d_ExtraInfoCount", {i}), LineCount);
    for (int32_t k = 0; k < LineCount; ++k) {
      String Line;
      // Each point is followed by ":", for example "1.00,2.00:3.00,4.00:".
      for (int32_t p = k * PointsPerExtraInfoLine; p < std::min(Lines.Count(), (k + 1) * PointsPerExtraInfoLine); ++p)
        Line.append(Lines[p]).append(1, u':');
      inif->WriteString(Section, Format(u"Roi%d_ExtraInfo%d", {i, k}), Line);
    }
  }
  return true;
}

bool TM2dManager::Save_TEditShapeList(const String& fileName, const TList* edShpLst, const String& sSection,
                                      bool blSavePolyPoints) const {
  if (fileName.empty() || !edShpLst || edShpLst->Count() == 0) return false;
  if (!ForceFolder(ExtractFileDir(fileName))) return false;
  TMemIniFile Ini(fileName);
  // The memory copy reaches the disk only through UpdateFile; a failure in either step returns
  // false.
  return Save_TEditShapeList(&Ini, edShpLst, sSection, blSavePolyPoints) && Ini.UpdateFile();
}

bool TM2dManager::Load_TEditShapeList(const TMemIniFile* inif, TList* edShpLst, const String& sSection) const {
  if (!inif || !edShpLst) return false;
  const String Section = SectionOr(sSection);
  if (!inif->SectionExists(Section)) return false;
  // No count read from the file asks for more entries than the section holds keys.
  const int32_t Keys = inif->KeyCount(Section);
  // A RoiCount of 1000 in a section of 12 keys reads as 12.
  const int32_t RoiCount = std::clamp(inif->ReadInteger(Section, u"RoiCount", 0), 0, Keys);
  for (int32_t i = 0; i < RoiCount; ++i) {
    const String Key = Format(u"Roi%d", {i});
    if (!inif->ValueExists(Section, Key)) continue;
    TEditShape S;
    // A failed parse frees any list it made, and the entry is skipped.
    if (!Convert_StringToTEditShape(inif->ReadString(Section, Key, String()), S)) {
      Clear_TEditShape(S);
      continue;
    }
    if (S.esShapeTp == esPolygon && S.fPointLst) {
      // The line count is bounded by the same key count.
      const int32_t Lines = std::clamp(inif->ReadInteger(Section, Format(u"Roi%d_ExtraInfoCount", {i}), 0), 0, Keys);
      for (int32_t k = 0; k < Lines; ++k) {
        const String LineKey = Format(u"Roi%d_ExtraInfo%d", {i, k});
        if (!inif->ValueExists(Section, LineKey)) continue;
        for (const String& Part : SplitAt(inif->ReadString(Section, LineKey, String()), u":")) {
          TFPoint P;
          // Points that cannot be read are skipped.
          if (ReadPoint(Part, P)) Add_TFPointList(S.fPointLst, P);
        }
      }
      // The extent is recomputed from the points actually read.
      Update_TEditShape_esMinMax(S);
    }
    auto Kept = new TEditShape;
    *Kept = S;  // the point list moves to the kept shape
    // S no longer refers to the list, which now belongs only to Kept.
    S.fPointLst = nullptr;
    edShpLst->Add(Kept);
  }
  return true;
}

bool TM2dManager::Load_TEditShapeList(const String& fileName, TList* edShpLst, const String& sSection) const {
  if (!edShpLst) return false;
  // The list is cleared before the file is checked, so a missing file leaves it empty.
  Clear_TEditShapeList(edShpLst);
  if (fileName.empty() || !FileExists(fileName)) return false;
  TMemIniFile Ini(fileName);
  return Load_TEditShapeList(&Ini, edShpLst, sSection);
}
