// Window messages registered by name, shared by every window of the process.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>

// The identifiers of registered messages.
inline constexpr uint32_t FirstRegisteredMessage = 0xC000;
inline constexpr uint32_t LastRegisteredMessage = 0xFFFF;

// The identifier of the message registered under Name, in FirstRegisteredMessage ..
// LastRegisteredMessage; the same name (compared without regard to case) always gives the same
// identifier. 0 when Name is empty or the system has no identifier left.
uint32_t RegisterNamedWindowMessage(const String& Name);
