/*
 * Holds the library's module table and runs StartModules and StopModules over it, optionally
 * followed by an application's own rows. The order of the table is the start order, and the stop
 * steps run in the reverse order. The forms that take AppRows work as a pair. The start form rolls
 * the library back when an application row fails to start. The stop form stops the application
 * rows first and then the library rows, and it still runs the second pass when the first one
 * throws.
 */
#include "Startup.h"

#include "Math2dLib/M2dEdit.h"
#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuadTreeManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dShapeDecode.h"
#include "Math2dLib/M2dStepRepeat.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Math2dLib/M2dVectorFit.h"
#include "RastLib/RastBitmapPaint.h"
#include "RastLib/RastCanvasPaint.h"
#include "RastLib/RastFilt.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastProcess.h"
#include "RastLib/RastQuery.h"
#include "RastLib/RastSFX.h"
#include "RastLib/RastShapePaint.h"
#include "RastLib/RastTransform.h"
#include "RastLib/RastTypeDefine.h"
#include "RastLib/RastViewControl.h"
#include "UtilityLib/CrsFileBrowse.h"
#include "UtilityLib/CrsFileManage.h"
#include "UtilityLib/MscUtility.h"
#include "UtilityLib/MsgVocabulary.h"
#include "UtilityLib/StringManage.h"
#include "UtilityLib/UtyDataManage.h"
#include "WinLib/WinFileManage.h"

#include <exception>

namespace {

// One row per module, in the order the modules rely on one another: a module may use every
// module above it from its start step. Modules add their row here as they join the library.
TModuleStartupRow Rows[] = {
    {u"M2dGVariable", StartM2dGVariable, StopM2dGVariable},        // 1
    {u"WinFileManage", WinFileManage_Start, WinFileManage_Stop},  // 2
    {u"RastTypeDefine", StartRastTypeDefine, StopRastTypeDefine},  // 3
    {u"MsgVocabulary", StartMsgVocabulary, StopMsgVocabulary},     // 4
    {u"M2dQuadTreeManage", StartM2dQuadTreeManage, StopM2dQuadTreeManage},  // 7
    {u"UtyDataManage", UtyDataManageStart, UtyDataManageStop},     // 8
    {u"RastGVariable", StartRastGVariable, StopRastGVariable},     // 9
    {u"StringManage", StringManageStart, StringManageStop},        // 10
    {u"RastFilt", StartRastFilt, StopRastFilt},                    // 11
    {u"M2dStepRepeat", StartM2dStepRepeat, StopM2dStepRepeat},     // 12
    {u"M2dUnitSwitch", StartM2dUnitSwitch, StopM2dUnitSwitch},     // 13
    {u"RastViewControl", StartRastViewControl, StopRastViewControl},  // 14
    {u"RastPaint", StartRastPaint, StopRastPaint},                 // 15
    {u"M2dVectorFit", StartM2dVectorFit, StopM2dVectorFit},              // 16
    {u"M2dPolygonManage", StartM2dPolygonManage, StopM2dPolygonManage},  // 17
    {u"M2dEdit", StartM2dEdit, StopM2dEdit},                             // 18
    {u"M2dShapeDecode", StartM2dShapeDecode, StopM2dShapeDecode},        // 19
    {u"RastShapePaint", StartRastShapePaint, StopRastShapePaint},  // 20
    {u"RastBitmapPaint", StartRastBitmapPaint, StopRastBitmapPaint},  // 21
    {u"RastTransform", StartRastTransform, StopRastTransform},     // 22
    {u"RastSFX", StartRastSFX, StopRastSFX},                       // 24
    {u"RastCanvasPaint", StartRastCanvasPaint, StopRastCanvasPaint},  // 25
    {u"RastProcess", StartRastProcess, StopRastProcess},           // 26
    {u"RastManage", StartRastManage, StopRastManage},              // 27
    {u"RastQuery", StartRastQuery, StopRastQuery},                 // 28
    {u"CrsFileBrowse", CrsFileBrowseStart, CrsFileBrowseStop},    // 29
    {u"CrsFileManage", CrsFileManageStart, CrsFileManageStop},    // 30
    {u"M2dManage", StartM2dManage, StopM2dManage},                 // 31
    {u"M2dQuery", StartM2dQuery, StopM2dQuery},                    // 32
    {u"MscUtility", MscUtilityStart, MscUtilityStop},              // 33, always last
};

}  // namespace

void StartLibrary() { StartModules(Rows); }

void StopLibrary() { StopModules(Rows); }

// Returns a read-only view of the same static array that the start and stop calls use, valid for
// the life of the process.
std::span<const TModuleStartupRow> LibraryStartupRows() { return Rows; }

// If a library row fails to start, its exception leaves at once and no application row runs.
void StartLibrary(std::span<TModuleStartupRow> AppRows) {
  StartModules(Rows);
  try {
    StartModules(AppRows);
  } catch (...) {
    // Only the library rows are stopped here, and an error from this stop is dropped.
    try {
      StopModules(Rows);
    } catch (...) {
      // The start-up error is the one worth reporting.
    }
    // The rethrow passes the application's start-up error to the caller unchanged.
    throw;
  }
}

void StopLibrary(std::span<TModuleStartupRow> AppRows) {
  // Keeps the first failure from either pass, so the library rows are still stopped when an
  // application stop step throws; any later error is dropped.
  std::exception_ptr First;
  try {
    StopModules(AppRows);
  } catch (...) {
    First = std::current_exception();
  }
  try {
    StopModules(Rows);
  } catch (...) {
    if (!First) First = std::current_exception();
  }
  // Rethrows only after both passes have run.
  if (First) std::rethrow_exception(First);
}
