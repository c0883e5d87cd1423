// The flat index: values found by a hash, with collisions, values that share a hash, removals
// that move the slots after them back, across the end of the table, and growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "io/FlatIndex.h"

namespace {

using TavexGps::FlatIndex;

// Eight slots, so that the low three bits of a hash pick its slot until the index grows.
constexpr std::size_t kFirstSlots = 8;

struct Step {
  enum { Insert, Erase } Kind;
  std::uint64_t Hash;
  std::uint32_t Value;
  bool Held = true;  // of an erasure: whether the value was there to erase
};

struct IndexCase {
  const char* Name;
  std::vector<Step> Steps;
};

void PrintTo(const IndexCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

std::vector<Step> ManyAlike(std::uint32_t iCount) {
  // Hashes alike in their low bits crowd one end of the table at every size; every third leaves.
  std::vector<Step> steps;
  for (std::uint32_t n = 0; n < iCount; ++n) steps.push_back({Step::Insert, std::uint64_t{n} << 12 | 7, n});
  for (std::uint32_t n = 0; n < iCount; n += 3) steps.push_back({Step::Erase, std::uint64_t{n} << 12 | 7, n});
  return steps;
}

const IndexCase kCases[] = {
    {"Empty", {{Step::Erase, 3, 0, false}}},
    {"DistinctSlots", {{Step::Insert, 1, 10}, {Step::Insert, 2, 20}, {Step::Insert, 3, 30}, {Step::Erase, 2, 20}}},
    // 1, 9 and 17 share slot 1: they lie in 1, 2 and 3, and the last moves back when the middle goes.
    {"Collisions", {{Step::Insert, 1, 10}, {Step::Insert, 9, 90}, {Step::Insert, 17, 170}, {Step::Erase, 9, 90}}},
    {"CollisionRemovedFirst",
     {{Step::Insert, 1, 10}, {Step::Insert, 9, 90}, {Step::Insert, 2, 20}, {Step::Erase, 1, 10}}},
    // 7, 15 and 23 share the last slot and wrap to 0 and 1; 8 belongs in 0 and is pushed to 2.
    {"EraseAcrossTheWrap",
     {{Step::Insert, 7, 70},
      {Step::Insert, 15, 150},
      {Step::Insert, 23, 230},
      {Step::Insert, 8, 80},
      {Step::Erase, 7, 70}}},
    {"EraseJustPastTheWrap",
     {{Step::Insert, 7, 70},
      {Step::Insert, 15, 150},
      {Step::Insert, 23, 230},
      {Step::Insert, 8, 80},
      {Step::Erase, 15, 150}}},
    // Past the wrap, 8 is at home in 0 and stays; 15 probed past the hole in 7 and moves back.
    {"EraseBeforeTheWrap",
     {{Step::Insert, 7, 70}, {Step::Insert, 8, 80}, {Step::Insert, 15, 150}, {Step::Erase, 7, 70}}},
    // A value whose home is past the hole stays where it is.
    {"EraseLeavesOthersHome",
     {{Step::Insert, 6, 60},
      {Step::Insert, 14, 140},
      {Step::Insert, 7, 70},
      {Step::Insert, 0, 0},
      {Step::Erase, 14, 140}}},
    {"AlikeHashes",
     {{Step::Insert, 5, 1},
      {Step::Insert, 5, 2},
      {Step::Insert, 5, 3},
      {Step::Erase, 5, 2},
      {Step::Erase, 5, 2, false},
      {Step::Erase, 13, 1, false}}},
    // A hash of 0 marks an empty slot; it is kept as 1, beside a hash that is 1 already.
    {"HashOfZero", {{Step::Insert, 0, 1}, {Step::Insert, 1, 2}, {Step::Erase, 1, 2}, {Step::Insert, 9, 3}}},
    {"InsertAfterErase", {{Step::Insert, 3, 30}, {Step::Insert, 11, 110}, {Step::Erase, 3, 30}, {Step::Insert, 3, 31}}},
    {"Growth", ManyAlike(1000)},
};

class FlatIndexCases : public testing::TestWithParam<IndexCase> {};

// After the steps, the index holds exactly what a plain list of the values holds.
TEST_P(FlatIndexCases, HoldsWhatWasInsertedAndNotErased) {
  FlatIndex<std::uint32_t> index(kFirstSlots);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> held;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> erased;
  for (const Step& step : GetParam().Steps) {
    const auto same = [&step](std::uint32_t iValue) { return iValue == step.Value; };
    if (step.Kind == Step::Insert) {
      index.Insert(step.Hash, step.Value);
      held.emplace_back(step.Hash, step.Value);
      continue;
    }
    EXPECT_EQ(index.Erase(step.Hash, same), step.Held) << step.Hash << " " << step.Value;
    std::erase(held, std::pair{step.Hash, step.Value});
    erased.emplace_back(step.Hash, step.Value);
  }
  EXPECT_EQ(index.Size(), held.size());
  for (const auto& [hash, value] : held) {
    const std::uint32_t* found = index.Find(hash, [value](std::uint32_t iValue) { return iValue == value; });
    ASSERT_NE(found, nullptr) << hash << " " << value;
    EXPECT_EQ(*found, value);
  }
  for (const auto& [hash, value] : erased) {
    if (std::find(held.begin(), held.end(), std::pair{hash, value}) != held.end()) continue;
    EXPECT_EQ(index.Find(hash, [value](std::uint32_t iValue) { return iValue == value; }), nullptr)
        << hash << " " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, FlatIndexCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IndexCase>& iCase) { return iCase.param.Name; });

// A hash the index does not hold is not found, even where it shares a slot with one it holds.
TEST(FlatIndex, FindsNoHashItDoesNotHold) {
  FlatIndex<std::uint32_t> index(kFirstSlots);
  const auto any = [](std::uint32_t) { return true; };
  EXPECT_EQ(index.Find(1, any), nullptr);
  index.Insert(1, 10);
  EXPECT_EQ(index.Find(9, any), nullptr);
  EXPECT_EQ(index.Find(2, any), nullptr);
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find(1, any), nullptr);
}

// FindOrAdd finds what is there, adds what iMake gives where it is not, and adds nothing when
// iMake gives nothing; the index grows on the way as Insert makes it.
TEST(FlatIndex, FindsOrAddsInOneProbe) {
  FlatIndex<std::uint32_t> index(kFirstSlots);
  int made = 0;
  const auto makeNext = [&]() -> std::optional<std::uint32_t> { return static_cast<std::uint32_t>(++made); };
  const auto makeNone = []() -> std::optional<std::uint32_t> { return std::nullopt; };
  const auto any = [](std::uint32_t) { return true; };
  for (std::uint64_t hash = 0; hash < 100; ++hash) {
    const std::uint32_t* added = index.FindOrAdd(hash << 3, any, makeNext);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(*added, static_cast<std::uint32_t>(made));
  }
  EXPECT_EQ(index.Size(), 100u);
  for (std::uint64_t hash = 0; hash < 100; ++hash) {
    const std::uint32_t* found = index.FindOrAdd(hash << 3, any, makeNone);
    ASSERT_NE(found, nullptr) << hash;
    EXPECT_EQ(*found, static_cast<std::uint32_t>(hash + 1)) << hash;
  }
  EXPECT_EQ(index.FindOrAdd(5, any, makeNone), nullptr);
  EXPECT_EQ(index.Size(), 100u);
  EXPECT_EQ(made, 100);
}

// An index of hashes alone costs eight bytes a slot.
TEST(FlatIndex, KeepsAHashAloneInEightBytes) {
  static_assert(FlatIndex<TavexGps::NoValue>::kSlotBytes == 8);
  FlatIndex<TavexGps::NoValue> hashes(kFirstSlots);
  for (std::uint64_t hash = 1; hash <= 4; ++hash) hashes.Insert(hash, {});
  EXPECT_EQ(hashes.Footprint(), kFirstSlots * 8);
  hashes.Insert(5, {});
  EXPECT_EQ(hashes.Footprint(), 2 * kFirstSlots * 8);
}

}  // namespace

// Slots that keep only the hash's low 32 bits: hashes alike there are alike to the index, and
// told apart by the values alone; one whose low bits are all 0 is kept as 1.
TEST(FlatIndex, KeepsTheLowBitsOfTheHash) {
  FlatIndex<std::uint32_t, std::uint32_t> index(kFirstSlots);
  static_assert(FlatIndex<std::uint32_t, std::uint32_t>::kSlotBytes == 8, "a slot of two 32-bit halves");
  const std::uint64_t low = 5;
  const std::uint64_t high = std::uint64_t{3} << 32 | low;
  const std::uint64_t zeroLow = std::uint64_t{7} << 32;
  index.Insert(low, 1);
  index.Insert(high, 2);
  index.Insert(zeroLow, 3);
  const auto is = [](std::uint32_t iWanted) { return [iWanted](std::uint32_t iValue) { return iValue == iWanted; }; };
  EXPECT_NE(index.Find(low, is(2)), nullptr);
  EXPECT_NE(index.Find(high, is(1)), nullptr);
  EXPECT_NE(index.Find(1, is(3)), nullptr);
  EXPECT_TRUE(index.Erase(low, is(2)));
  EXPECT_EQ(index.Find(high, is(2)), nullptr);
  EXPECT_NE(index.Find(high, is(1)), nullptr);
}
