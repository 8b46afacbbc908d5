// Whole pages straight from the system: zero, and resident only once touched. Used by the
// zeroed-memory service for its large blocks.
#pragma once

#include <cstddef>

void* AllocSystemPages(std::size_t Bytes);  // null when the system refuses
void FreeSystemPages(void* Block, std::size_t Bytes);
