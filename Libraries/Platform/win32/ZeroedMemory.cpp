#include "Platform/SystemPages.h"

#include <windows.h>

void* AllocSystemPages(std::size_t Bytes) {
  // Committed pages are zero and take physical memory only when first touched.
  return VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeSystemPages(void* Block, std::size_t) { VirtualFree(Block, 0, MEM_RELEASE); }
