#include "Runtime/SysRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Puts the generator's state back after a test.
class SysRandomTest : public testing::Test {
protected:
  void SetUp() override { FSaved = RandSeed; }
  void TearDown() override { RandSeed = FSaved; }

private:
  uint32_t FSaved = 0;
};

std::vector<int32_t> Draws(uint32_t Seed, int32_t Range, int32_t Count) {
  RandSeed = Seed;
  std::vector<int32_t> V;
  for (int32_t i = 0; i < Count; ++i) V.push_back(Random(Range));
  return V;
}

}  // namespace

TEST_F(SysRandomTest, ASeedFixesTheSequence) {
  EXPECT_EQ(Draws(12345, 1000, 50), Draws(12345, 1000, 50));
  EXPECT_NE(Draws(12345, 1000, 50), Draws(12346, 1000, 50));
  // Pinned: callers' tests rely on these numbers staying what they are.
  EXPECT_EQ(Draws(0, 100, 8), (std::vector<int32_t>{40, 87, 77, 77, 37, 3, 36, 79}));
}

TEST_F(SysRandomTest, RangesAndUniformity) {
  RandSeed = 7;
  for (int32_t Range : {1, 2, 3, 255, 256, 1000003, INT32_MAX}) {
    for (int32_t i = 0; i < 2000; ++i) {
      const int32_t r = Random(Range);
      ASSERT_GE(r, 0) << Range;
      ASSERT_LT(r, Range) << Range;
    }
  }
  const uint32_t Before = RandSeed;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(RandSeed, Before);  // nothing drawn

  // Every value of a small range comes up about equally often, in odd and even draws alike.
  std::array<int32_t, 10> Counts{}, EvenCounts{};
  const int32_t N = 200000;
  for (int32_t i = 0; i < N; ++i) {
    const int32_t r = Random(10);
    ++Counts[size_t(r)];
    if (i % 2 == 0) ++EvenCounts[size_t(r)];
  }
  for (size_t v = 0; v < 10; ++v) {
    EXPECT_NEAR(Counts[v], N / 10, N / 100) << v;
    EXPECT_NEAR(EvenCounts[v], N / 20, N / 200) << v;
  }

  for (int32_t i = 0; i < 1000; ++i) {
    const double d = Random();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
}

TEST_F(SysRandomTest, RandomizeSeedsFromOutside) {
  Randomize();
  const uint32_t First = RandSeed;
  Randomize();
  const uint32_t Second = RandSeed;
  Randomize();
  EXPECT_FALSE(First == Second && Second == RandSeed);
}
