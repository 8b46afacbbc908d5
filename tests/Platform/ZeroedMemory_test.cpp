/*
 * Tests AllocZeroedMemory and FreeZeroedMemory on sizes on both sides of LargeZeroedBlock. It also
 * tests TZeroedArray of TPair: zero-filled contents, Reset after writes, Release, handing the
 * block over on moves, and refusing a length whose byte count overflows.
 */
#include "Platform/ZeroedMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

struct TPair {
  double A, B;
};
using TPairs = TZeroedArray<TPair>;

// signbit also catches -0.0, which compares equal to 0. The arrays below are filled with -0.0, so
// a block that is reused without being zeroed fails this check.
bool AllZero(const TPairs& P) {
  for (const TPair& E : P)
    if (E.A != 0 || E.B != 0 || std::signbit(E.A) || std::signbit(E.B)) return false;
  return true;
}

}  // namespace

TEST(ZeroedMemory, SmallAndLargeBlocksAreZeroAndWritable) {
  // The sizes are zero, one below LargeZeroedBlock, exactly LargeZeroedBlock and well above it.
  for (std::size_t Bytes : {std::size_t(0), std::size_t(100), LargeZeroedBlock - 1, LargeZeroedBlock, 3 * LargeZeroedBlock + 5}) {
    auto* p = static_cast<unsigned char*>(AllocZeroedMemory(Bytes));
    ASSERT_NE(p, nullptr) << Bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << Bytes;
    std::size_t NonZero = 0;
    for (std::size_t i = 0; i < Bytes; ++i) NonZero += p[i] != 0;
    EXPECT_EQ(NonZero, 0u) << Bytes;
    // Writing the last byte checks that the block is writable up to its end before it is freed
    // with the same size.
    if (Bytes > 0) p[Bytes - 1] = 0xAB;
    FreeZeroedMemory(p, Bytes);
  }
}

TEST(ZeroedMemory, ArraysStartAsZeroRecordsAndResetGivesAFreshBlock) {
  // Small (calloc) and large (system pages) blocks alike.
  for (std::size_t N : {std::size_t(1), std::size_t(100), 4 * LargeZeroedBlock / sizeof(TPair)}) {
    TPairs P(N);
    ASSERT_EQ(P.size(), N);
    ASSERT_TRUE(AllZero(P)) << N;
    for (TPair& E : P) E = {1, -0.0};
    EXPECT_EQ(P[N - 1].A, 1);
    P.Reset(N);  // the written block is gone, not reused with its old contents
    EXPECT_TRUE(AllZero(P)) << N;
    P.Release();
    EXPECT_TRUE(P.empty());
    EXPECT_EQ(P.data(), nullptr);
  }
  TPairs Empty(0);
  EXPECT_TRUE(Empty.empty());
  EXPECT_EQ(Empty.begin(), Empty.end());
}

TEST(ZeroedMemory, MovingAnArrayHandsItsBlockOver) {
  TPairs A(1000);
  A[7] = {3, 4};
  TPair* Block = A.data();
  TPairs B(std::move(A));
  EXPECT_EQ(B.data(), Block);
  EXPECT_EQ(B[7].B, 4);
  EXPECT_TRUE(A.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  TPairs C(10);
  C = std::move(B);  // C's own block is freed (the sanitizers see a leak otherwise)
  EXPECT_EQ(C.size(), 1000u);
  EXPECT_EQ(C[7].A, 3);
  std::span<const TPair> View = std::as_const(C);
  EXPECT_EQ(View.size(), 1000u);
  // size_t(-1) elements overflow the byte count, so the constructor must throw
  // std::bad_array_new_length instead of allocating.
  EXPECT_THROW(TPairs(std::size_t(-1)), std::bad_array_new_length);
}
