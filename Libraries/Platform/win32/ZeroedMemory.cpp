#include "Platform/ZeroedMemory.h"

#include <windows.h>

void* AllocZeroedMemory(std::size_t Bytes) {
  if (Bytes == 0) Bytes = 1;
  if (Bytes < LargeZeroedBlock) return std::calloc(1, Bytes);
  // Committed pages are zero and take physical memory only when first touched.
  return VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeZeroedMemory(void* Block, std::size_t Bytes) {
  if (!Block) return;
  if (Bytes == 0) Bytes = 1;
  if (Bytes < LargeZeroedBlock)
    std::free(Block);
  else
    VirtualFree(Block, 0, MEM_RELEASE);
}
