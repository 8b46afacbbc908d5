// The view-history reader: any bytes are read without harm, every view it keeps is usable, and a
// usable view written and read back is the same view, whether the process's decimal separator is
// "." or "," and, where the machine has one, in a locale whose decimal separator is a comma.
// The bytes also make a view and a transform record of any content, which go through the
// conversions, zooms and the merge: results saturate, nothing divides by zero or overflows.
#include "RastLib/RastViewControl.h"
#include "Runtime/Classes.h"
#include "Runtime/SysFormat.h"
#include "Startup.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::is_trivially_copyable_v<TRastView>);

namespace {

const char* CommaLocale = nullptr;

bool SameView(const TRastView& a, const TRastView& b) {
  return a.ViewDegree == b.ViewDegree && a.ViewMirrorX == b.ViewMirrorX &&
         a.ScaleCanvasDivReal == b.ScaleCanvasDivReal && a.VMinMax == b.VMinMax && a.ZMinMax == b.ZMinMax &&
         a.ZWH == b.ZWH && a.ZCXY == b.ZCXY && a.ZCnvMinMax == b.ZCnvMinMax && a.ZCnvWH == b.ZCnvWH &&
         a.ZCnvCXY == b.ZCnvCXY;
}

// Keeps a result from being optimised away.
volatile uint32_t Sink = 0;
void Use(int32_t V) { Sink = Sink ^ uint32_t(V); }

void Order(int32_t& Min, int32_t& Max) {
  if (Min > Max) std::swap(Min, Max);
}

// Makes any record a usable view, keeping as much of it as it can.
void MakeUsable(TRastView& V) {
  if (!std::isfinite(V.ScaleCanvasDivReal) || V.ScaleCanvasDivReal == 0) V.ScaleCanvasDivReal = 1;
  V.ScaleCanvasDivReal = std::fabs(V.ScaleCanvasDivReal);
  if (!std::isfinite(V.ViewDegree)) V.ViewDegree = 0;
  for (int32_t* Size : {&V.ZW, &V.ZH, &V.ZCnvW, &V.ZCnvH}) *Size = std::max(*Size, 1);
  Order(V.VMinX, V.VMaxX), Order(V.VMinY, V.VMaxY), Order(V.ZMinX, V.ZMaxX), Order(V.ZMinY, V.ZMaxY);
  Order(V.ZCnvMinX, V.ZCnvMaxX), Order(V.ZCnvMinY, V.ZCnvMaxY);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartLibrary();
  for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8"})
    if (std::setlocale(LC_ALL, Name) && std::localeconv()->decimal_point[0] == ',') {
      CommaLocale = Name;
      break;
    }
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  // Byte 0: bit 0 the process's separator, bit 1 the comma locale.
  FormatSettings.DecimalSeparator = (Data[0] & 1) ? u',' : u'.';
  if ((Data[0] & 2) && CommaLocale) std::setlocale(LC_ALL, CommaLocale);
  ++Data, --Size;

  // Any text: a result, never an error, and only usable views.
  std::vector<TRastView> Views;
  const auto Read = detail::ReadViewHistoryText(
      std::string_view(reinterpret_cast<const char*>(Data), Size), Views, [](size_t) {});
  if (size_t(Read.Views) != Views.size() || Read.FirstBadText.size() > 83 || (Read.BadLines > 0) != (Read.FirstBadLine > 0))
    std::abort();
  for (const TRastView& V : Views)
    if (!detail::IsUsableView(V)) std::abort();

  // A view from the bytes, made usable, written and read back.
  TRastView V{};
  std::memcpy(&V, Data, std::min(Size, sizeof V));
  MakeUsable(V);
  if (!detail::IsUsableView(V)) std::abort();
  std::vector<TRastView> Back;
  const auto Again = detail::ReadViewHistoryText(detail::ViewHistoryLine(V) + "\r\n", Back);
  if (Again.Views != 1 || Again.BadLines != 0 || !SameView(Back[0], V)) std::abort();

  // The record as it came, with a transform of any content, through the operations.
  TRastView Raw{};
  std::memcpy(&Raw, Data, std::min(Size, sizeof Raw));
  TImageTransform T{};
  if (Size > sizeof Raw) std::memcpy(&T, Data + sizeof Raw, std::min(Size - sizeof Raw, sizeof T));
  const TRastViewControler& C = *RastViewControler;
  const TRect R{-7, 1000000, 2147483647, -2147483647 - 1};
  Use(C.CanvasToRealXY(Raw, 17, -3).X), Use(C.RealToCanvasXY(Raw, R.Right, R.Bottom).Y);
  Use(C.CanvasToImageXY(Raw, &T, 5, 5).X), Use(C.ImageToCanvasXY(Raw, &T, R.Left, R.Top).Y);
  Use(C.CanvasToRealMinMax(Raw, R).Top), Use(C.RealToCanvasMinMax(Raw, R).Left);
  Use(C.ImageToCanvasMinMax(Raw, &T, R).Right), Use(C.CanvasToImageMinMax(Raw, &T, R).Bottom);
  Use(C.ImageToRealMinMax(&T, R).Left), Use(C.RealToImageMinMax(&T, R).Top);
  Use(C.CanvasToImageDXY(Raw, &T, R.Right, R.Bottom).X), Use(C.CanvasToRealDXY(Raw, R.Bottom, 3).X);
  Use(C.RealToCanvasSize(Raw, R.Right)), Use(C.CanvasToRealSize(Raw, R.Bottom));
  TRastView W = Raw;
  C.ViewZoomIn(W);
  W = Raw;
  C.ViewZoomOut(W);
  C.ViewLeft(W, double(Raw.ViewDegree));
  C.RefreshView4(W, Raw.ScaleCanvasDivReal);
  C.RefreshView6(W, Raw);
  C.RefreshView1_FloatIn(W, Raw.ViewDegree, T.ImgScaleX, T.ImgZRotateDegree, Raw.ScaleCanvasDivReal, R.Left,
                         R.Top, R.Right, R.Bottom);
  TRastView M;
  C.Merge_TRastView_TImageTransForm0(T, Raw, M);
  int32_t Id = int32_t(Size % 3);  // the history's limit
  TList L;
  C.Add_TRastView(&L, Raw, true, &Id);
  C.Exists_TRastView(&L, W, Id);
  C.Clear_TRastViewList(&L);

  FormatSettings.DecimalSeparator = u'.';
  std::setlocale(LC_ALL, "C");
  return 0;
}
