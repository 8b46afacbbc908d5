/*
 * On this platform COM setup always succeeds and teardown does nothing.
 */
#include "Platform/Com.h"

bool ComInitialize() { return true; }
void ComUninitialize() {}
