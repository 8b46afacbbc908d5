// A set over an enumeration whose values run from 0 to Count - 1: bit n stands for value n, in
// the smallest unsigned integer that holds Count bits, as the runtime stores its sets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace detail {

template <int Count>
using TEnumSetStorage =
    std::conditional_t<(Count <= 8), uint8_t,
                       std::conditional_t<(Count <= 16), uint16_t,
                                          std::conditional_t<(Count <= 32), uint32_t, uint64_t>>>;

}  // namespace detail

template <class E, int Count>
class TEnumSet {
  static_assert(Count > 0 && Count <= 64, "a set holds 1 to 64 values");

public:
  using Storage = detail::TEnumSetStorage<Count>;

  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> Items) {
    for (E Item : Items) Include(Item);
  }
  static constexpr TEnumSet FromRaw(Storage Bits) {
    TEnumSet S;
    S.FBits = Bits & AllBits;
    return S;
  }

  constexpr bool Contains(E Item) const { return Valid(Item) && (FBits & Bit(Item)) != 0; }
  constexpr TEnumSet& Include(E Item) {
    if (Valid(Item)) FBits = Storage(FBits | Bit(Item));
    return *this;
  }
  constexpr TEnumSet& Exclude(E Item) {
    if (Valid(Item)) FBits = Storage(FBits & ~Bit(Item));
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Storage Raw() const { return FBits; }

  friend constexpr TEnumSet operator+(TEnumSet A, TEnumSet B) { return FromRaw(Storage(A.FBits | B.FBits)); }
  friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B) { return FromRaw(Storage(A.FBits & ~B.FBits)); }
  friend constexpr TEnumSet operator*(TEnumSet A, TEnumSet B) { return FromRaw(Storage(A.FBits & B.FBits)); }
  friend constexpr bool operator==(TEnumSet A, TEnumSet B) = default;

private:
  static constexpr Storage AllBits = Count == 64 ? Storage(~Storage(0)) : Storage((uint64_t(1) << Count) - 1);

  // A value outside 0..Count-1 (a cast from a bad number) is never a member.
  static constexpr bool Valid(E Item) { return int64_t(Item) >= 0 && int64_t(Item) < Count; }
  static constexpr Storage Bit(E Item) { return Storage(uint64_t(1) << int(Item)); }

  Storage FBits = 0;
};
