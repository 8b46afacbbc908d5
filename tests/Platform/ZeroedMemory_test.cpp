#include "Platform/ZeroedMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct TPair {
  double A, B;
};
using TPairs = std::vector<TPair, TZeroedAllocator<TPair>>;

}  // namespace

TEST(ZeroedMemory, SmallAndLargeBlocksAreZeroAndWritable) {
  for (std::size_t Bytes : {std::size_t(0), std::size_t(100), LargeZeroedBlock - 1, LargeZeroedBlock, 3 * LargeZeroedBlock + 5}) {
    auto* p = static_cast<unsigned char*>(AllocZeroedMemory(Bytes));
    ASSERT_NE(p, nullptr) << Bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << Bytes;
    std::size_t NonZero = 0;
    for (std::size_t i = 0; i < Bytes; ++i) NonZero += p[i] != 0;
    EXPECT_EQ(NonZero, 0u) << Bytes;
    if (Bytes > 0) p[Bytes - 1] = 0xAB;
    FreeZeroedMemory(p, Bytes);
  }
}

TEST(ZeroedMemory, ArraysGrowWithZeroElementsInFreshAndInReusedMemory) {
  // Large enough for the system's pages, then shrunk and grown again inside the same block.
  const std::size_t N = 4 * LargeZeroedBlock / sizeof(TPair);
  TPairs P(N);
  for (const TPair& E : P) ASSERT_TRUE(E.A == 0 && E.B == 0);
  for (TPair& E : P) E = {1, -0.0};
  P.resize(1);
  P.resize(N);
  EXPECT_EQ(P[0].A, 1);
  for (std::size_t i = 1; i < N; ++i) {
    ASSERT_EQ(P[i].A, 0) << i;
    ASSERT_FALSE(std::signbit(P[i].B)) << i;
  }
  TPairs Copy = P;  // copies go through the allocator too
  EXPECT_EQ(Copy[0].A, 1);
  EXPECT_EQ(Copy.size(), N);
}

TEST(ZeroedMemory, MovedAndSwappedArraysStillGrowWithZeros) {
  const std::size_t N = 2 * LargeZeroedBlock / sizeof(TPair);
  TPairs A(N), B(10);
  for (TPair& E : A) E = {3, 3};
  B = std::move(A);  // B takes A's block, dirty up to N
  B.resize(5);
  B.resize(N);
  EXPECT_EQ(B[4].A, 3);
  EXPECT_EQ(B[5].A, 0);
  EXPECT_EQ(B[N - 1].B, 0);

  TPairs C(N);  // fresh
  for (TPair& E : B) E = {4, 4};
  B.resize(1);
  std::swap(B, C);  // C now holds the dirty block, B the fresh one
  C.resize(N);
  B.resize(N / 2);
  B.resize(N);
  EXPECT_EQ(C[0].A, 4);
  for (std::size_t i = 1; i < N; ++i) ASSERT_EQ(C[i].A, 0) << i;
  for (std::size_t i = 0; i < N; ++i) ASSERT_EQ(B[i].B, 0) << i;

  TPairs D;
  D = C;  // a copy into new storage
  D.resize(1);
  D.resize(N);
  EXPECT_EQ(D[0].A, 4);
  EXPECT_EQ(D[N - 1].A, 0);
}
