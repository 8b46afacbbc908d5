// Memory that the system hands out zeroed, for large arrays that should cost nothing until used.
//
// A block of LargeZeroedBlock bytes or more comes straight from the system's page allocator: its
// pages are zero and become resident one by one when first written (reading an untouched page
// maps the system's shared zero page and costs nothing). Smaller blocks come from calloc.
// (calloc alone does not promise this: a large block it recycles from the heap is cleared by
// writing, and then it is all resident.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

inline constexpr std::size_t LargeZeroedBlock = 256 * 1024;

// A zeroed block of Bytes bytes (at least 1), or null when the system refuses.
void* AllocZeroedMemory(std::size_t Bytes);
// Frees a block of AllocZeroedMemory; Bytes is the size it was asked for.
void FreeZeroedMemory(void* Block, std::size_t Bytes);

// An allocator over zeroed memory for dynamic arrays of plain records.
//
// A value-initialised element of a plain record type is zero bytes. The allocator remembers the
// part of its newest block that no element has occupied yet: that part is still as the system
// handed it out, zero, so a value-initialised element placed there is neither written nor read,
// and sizing a fresh array to millions of elements touches no page. Everywhere else (memory
// reused after a shrink, a block taken over from elsewhere) the zero is written as usual.
// The allocator travels with its block when arrays are moved or swapped.
template <class T>
class TZeroedAllocator {
public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::false_type;
  using is_always_equal = std::false_type;

  TZeroedAllocator() noexcept = default;
  TZeroedAllocator(const TZeroedAllocator&) noexcept = default;
  TZeroedAllocator& operator=(const TZeroedAllocator&) noexcept = default;
  template <class U>
  TZeroedAllocator(const TZeroedAllocator<U>&) noexcept {}  // another element type: no block of ours

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the blocks align to max_align_t only");
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    T* p = static_cast<T*>(AllocZeroedMemory(n * sizeof(T)));
    if (!p) throw std::bad_alloc();
    FUntouched = p;
    FUntouchedEnd = p + n;
    return p;
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (p + n == FUntouchedEnd) FUntouched = FUntouchedEnd = nullptr;
    FreeZeroedMemory(p, n * sizeof(T));
  }

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (std::is_same_v<U, T> && std::is_trivially_default_constructible_v<U> &&
                  std::is_trivially_copyable_v<U>) {
      if (Untouched(p)) {
        FUntouched = p + 1;  // already zero
        return;
      }
    }
    ::new (static_cast<void*>(p)) U();
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (std::is_same_v<U, T>)
      if (Untouched(p)) FUntouched = p + 1;
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  // Any allocator of this kind frees any block of it.
  friend bool operator==(const TZeroedAllocator&, const TZeroedAllocator&) noexcept { return true; }

private:
  bool Untouched(const T* p) const noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= reinterpret_cast<std::uintptr_t>(FUntouched) && a < reinterpret_cast<std::uintptr_t>(FUntouchedEnd);
  }

  // [FUntouched, FUntouchedEnd): the slots of the newest block that no element has occupied.
  T* FUntouched = nullptr;
  T* FUntouchedEnd = nullptr;
};
