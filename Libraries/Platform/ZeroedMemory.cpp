/*
 * Small blocks come from calloc and large ones from system pages; freeing repeats the same size
 * test.
 */
#include "Platform/ZeroedMemory.h"

#include "Platform/SystemPages.h"

#include <cstdlib>

void* AllocZeroedMemory(std::size_t Bytes) {
  if (Bytes == 0) Bytes = 1;
  return Bytes < LargeZeroedBlock ? std::calloc(1, Bytes) : AllocSystemPages(Bytes);
}

void FreeZeroedMemory(void* Block, std::size_t Bytes) {
  if (!Block) return;
  // Same rounding as allocation, so size 0 is released through free.
  if (Bytes == 0) Bytes = 1;
  if (Bytes < LargeZeroedBlock)
    std::free(Block);
  else
    FreeSystemPages(Block, Bytes);
}
