// The processor identification instruction, the same in both builds.
#include "Platform/SystemFigures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool QueryCpuId(uint32_t Leaf, TCpuIdRegisters& Registers) {
  Registers = TCpuIdRegisters{};
#if defined(__x86_64__) || defined(__i386__)
  // __get_cpuid asks leaf 0 for the highest leaf first and refuses any beyond it.
  unsigned A = 0, B = 0, C = 0, D = 0;
  if (!__get_cpuid(Leaf, &A, &B, &C, &D)) return false;
  Registers = {A, B, C, D};
  return true;
#else
  (void)Leaf;
  return false;
#endif
}
