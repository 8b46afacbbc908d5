// An allocator for large arrays of plain records that should cost no memory until they are used.
//
// It takes its blocks from calloc: a large block comes straight from the system as zero pages
// that become resident only when first written. A default-constructed element of a plain record
// type is zero, as the runtime's dynamic arrays promise; the allocator writes that zero only
// where the memory does not already hold it, so sizing a fresh array to millions of elements
// touches no page for writing. Other element types are constructed as usual.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class TZeroedAllocator {
public:
  using value_type = T;

  TZeroedAllocator() noexcept = default;
  template <class U>
  TZeroedAllocator(const TZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "calloc aligns to max_align_t only");
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }

  // Value-initialisation of a plain record: zero bytes.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (std::is_trivially_default_constructible_v<U> && std::is_trivially_copyable_v<U>) {
      if (!IsZero(p)) std::memset(static_cast<void*>(p), 0, sizeof(U));
    } else {
      ::new (static_cast<void*>(p)) U();
    }
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const TZeroedAllocator&, const TZeroedAllocator&) noexcept { return true; }

private:
  // Reading an untouched zero page maps the system's shared zero page and costs no memory.
  template <class U>
  static bool IsZero(const U* p) noexcept {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < sizeof(U); ++i)
      if (b[i] != 0) return false;
    return true;
  }
};
