#include "Platform/SystemPages.h"

#include <sys/mman.h>

void* AllocSystemPages(std::size_t Bytes) {
  // Anonymous private pages are zero-filled on first touch.
  void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FreeSystemPages(void* Block, std::size_t Bytes) { munmap(Block, Bytes); }
