/*
 * Starts and stops COM on the calling thread; S_FALSE also succeeds.
 */
#include "Platform/Com.h"

#include <objbase.h>

bool ComInitialize() {
  HRESULT Hr = CoInitialize(nullptr);
  return Hr == S_OK || Hr == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }
