// COM on the calling thread, for the management query. On Linux there is no COM: initialising
// succeeds and does nothing.
#pragma once

// Initialises COM (default apartment model). True when the thread may now use COM and must call
// ComUninitialize once; false when the system refused.
bool ComInitialize();
void ComUninitialize();
