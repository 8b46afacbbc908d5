#include "Platform/ZeroedMemory.h"

#include <sys/mman.h>

void* AllocZeroedMemory(std::size_t Bytes) {
  if (Bytes == 0) Bytes = 1;
  if (Bytes < LargeZeroedBlock) return std::calloc(1, Bytes);
  // Anonymous private pages are zero-filled on first touch.
  void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FreeZeroedMemory(void* Block, std::size_t Bytes) {
  if (!Block) return;
  if (Bytes == 0) Bytes = 1;
  if (Bytes < LargeZeroedBlock)
    std::free(Block);
  else
    munmap(Block, Bytes);
}
