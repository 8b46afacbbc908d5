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
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

inline constexpr std::size_t LargeZeroedBlock = 256 * 1024;

// A zeroed block of Bytes bytes (at least 1), or null when the system refuses.
void* AllocZeroedMemory(std::size_t Bytes);
// Frees a block of AllocZeroedMemory; Bytes is the size it was asked for.
void FreeZeroedMemory(void* Block, std::size_t Bytes);

// A fixed number of plain records over a zeroed block: every element starts as all-zero bytes
// (0 for numbers, +0.0 for Doubles) without a single write, so sizing even millions of them
// touches no page. For the few large process-wide work arrays; an ordinary dynamic array is a
// std::vector. Not copyable; moving hands the block over.
template <class T>
class TZeroedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "elements are plain records whose all-zero bytes are a valid value");
  static_assert(alignof(T) <= alignof(std::max_align_t), "the blocks align to max_align_t only");

public:
  TZeroedArray() noexcept = default;
  // Count zero elements; std::bad_alloc when the system refuses the memory.
  explicit TZeroedArray(std::size_t Count) { Reset(Count); }
  TZeroedArray(const TZeroedArray&) = delete;
  TZeroedArray& operator=(const TZeroedArray&) = delete;
  TZeroedArray(TZeroedArray&& Other) noexcept
      : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)) {}
  TZeroedArray& operator=(TZeroedArray&& Other) noexcept {
    if (this != &Other) {
      Release();
      FData = std::exchange(Other.FData, nullptr);
      FSize = std::exchange(Other.FSize, 0);
    }
    return *this;
  }
  ~TZeroedArray() { Release(); }

  // Replaces the contents with Count zero elements in a fresh block (the old one is freed
  // first). std::bad_alloc when the system refuses; the array is then empty.
  void Reset(std::size_t Count) {
    Release();
    if (Count == 0) return;
    if (Count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    FData = static_cast<T*>(AllocZeroedMemory(Count * sizeof(T)));
    if (!FData) throw std::bad_alloc();
    FSize = Count;
  }
  // Frees the block; the array is empty afterwards.
  void Release() noexcept {
    if (FData) FreeZeroedMemory(FData, FSize * sizeof(T));
    FData = nullptr;
    FSize = 0;
  }

  T* data() noexcept { return FData; }
  const T* data() const noexcept { return FData; }
  std::size_t size() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  T& operator[](std::size_t i) noexcept { return FData[i]; }
  const T& operator[](std::size_t i) const noexcept { return FData[i]; }
  T* begin() noexcept { return FData; }
  T* end() noexcept { return FData + FSize; }
  const T* begin() const noexcept { return FData; }
  const T* end() const noexcept { return FData + FSize; }
  operator std::span<T>() noexcept { return {FData, FSize}; }
  operator std::span<const T>() const noexcept { return {FData, FSize}; }

private:
  T* FData = nullptr;
  std::size_t FSize = 0;
};
