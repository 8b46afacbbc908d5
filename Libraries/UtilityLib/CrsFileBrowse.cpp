/*
 * Keeps the one process-wide file browser, which the start step creates and the stop step frees.
 */
#include "UtilityLib/CrsFileBrowse.h"

TCrsFileBrowser* CrsFileBrowser = nullptr;

void TCrsFileBrowser::Init() {
  TOneInstance<TCrsFileBrowser>::Init();
  SetUnitFileName(u"CrsFileBrowse");
}

void CrsFileBrowseStart() { CrsFileBrowser = TCrsFileBrowser::Create(); }

void CrsFileBrowseStop() { FreeAndNil(CrsFileBrowser); }
