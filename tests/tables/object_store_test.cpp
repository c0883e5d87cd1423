// The store of the objects diff holds: found by id, in the order they came, with the blocks of an
// object that comes again chained to its first, through the dropping of the front and the packing
// that removals leave behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diff/ObjectStore.h"

namespace {

using TavexGps::ObjectStore;

// Blocks large enough that a few hundred removed objects outweigh what the store keeps before
// it packs or drops its front.
std::string BlocksOf(std::size_t iNumber, char iPart = 'a') {
  return std::string(1000, iPart) + std::to_string(iNumber);
}

std::string IdOf(std::size_t iNumber) { return "object-" + std::to_string(iNumber); }

std::vector<std::string> IdsInOrder(const ObjectStore& iStore) {
  std::vector<std::string> ids;
  iStore.ForEach([&](ObjectStore::Handle iObject) { ids.emplace_back(iStore.Id(iObject)); });
  return ids;
}

// What the store holds of an object, found by its id; empty when it is not found.
struct Held {
  std::string Blocks;
  std::uint32_t BlockCount = 0;
  ObjectStore::Mark Mark = 0;
};

Held Found(const ObjectStore& iStore, std::size_t iNumber) {
  const auto object = iStore.Find(IdOf(iNumber));
  if (!object) return {};
  std::string scratch;
  return {std::string(iStore.Blocks(*object, scratch)), iStore.BlockCount(*object), iStore.MarkOf(*object)};
}

bool Kept(std::size_t iNumber) { return iNumber % 3 == 0; }

// The objects 0 to iLast, in order, of which only those Kept stay, the first among them, which
// keeps the front from being dropped: the next Add packs the store.
void AddAndRemoveMost(ObjectStore& ioStore, std::size_t iLast) {
  for (std::size_t n = 0; n <= iLast; ++n) ioStore.Add(IdOf(n), BlocksOf(n), 1, static_cast<ObjectStore::Mark>(n));
  for (std::size_t n = 0; n <= iLast; ++n) {
    if (!Kept(n)) ioStore.Remove(*ioStore.Find(IdOf(n)));
  }
}

TEST(ObjectStore, KeepsEachObjectInOrderAndFindsItById) {
  ObjectStore store;
  EXPECT_TRUE(store.Empty());
  EXPECT_FALSE(store.First());
  for (std::size_t n = 0; n < 3; ++n) store.Add(IdOf(n), BlocksOf(n), 1, 7);
  EXPECT_EQ(IdsInOrder(store), (std::vector<std::string>{IdOf(0), IdOf(1), IdOf(2)}));
  EXPECT_EQ(Found(store, 1).Blocks, BlocksOf(1));
  EXPECT_EQ(Found(store, 1).Mark, 7);
  EXPECT_FALSE(store.Find("object-3"));
  store.SetMark(*store.Find(IdOf(1)), 9);
  EXPECT_EQ(Found(store, 1).Mark, 9);
  // Unindexed, an object keeps its place but is no longer found.
  store.Unindex(*store.Find(IdOf(1)));
  EXPECT_FALSE(store.Find(IdOf(1)));
  EXPECT_EQ(IdsInOrder(store).size(), 3u);
  store.Remove(*store.First());
  EXPECT_EQ(store.Id(*store.First()), IdOf(1));
}

// Removals in the middle leave the living objects sparse; the store packs them, each in its
// place in the order, found by its id with its blocks and mark, the unindexed ones not found.
TEST(ObjectStore, PacksAfterRemovals) {
  ObjectStore store;
  AddAndRemoveMost(store, 400);
  store.Unindex(*store.Find(IdOf(6)));
  const std::size_t sparse = store.Footprint();
  store.Add(IdOf(401), BlocksOf(401), 1, 1);
  EXPECT_LT(store.Footprint(), sparse);
  std::vector<std::string> expected;
  for (std::size_t n = 0; n <= 400; n += 3) expected.push_back(IdOf(n));
  expected.push_back(IdOf(401));
  EXPECT_EQ(IdsInOrder(store), expected);
  for (std::size_t n = 0; n <= 401; ++n) {
    const Held held = Found(store, n);
    if ((!Kept(n) && n != 401) || n == 6) {
      EXPECT_TRUE(held.Blocks.empty()) << n;
    } else {
      EXPECT_EQ(held.Blocks, BlocksOf(n)) << n;
      EXPECT_EQ(held.Mark, n == 401 ? 1 : static_cast<ObjectStore::Mark>(n)) << n;
    }
  }
}

// An object's parts, added before the packing and after it, stay chained in the order they came,
// and leave with it.
TEST(ObjectStore, ChainsPartsAcrossThePacking) {
  ObjectStore store;
  store.Add(IdOf(1000), BlocksOf(1000), 1, 0);
  store.Extend(*store.Find(IdOf(1000)), BlocksOf(1000, 'b'), 2);
  AddAndRemoveMost(store, 400);
  store.Extend(*store.Find(IdOf(1000)), BlocksOf(1000, 'c'), 3);
  store.Add(IdOf(401), BlocksOf(401), 1, 0);  // packs the store
  store.Extend(*store.Find(IdOf(1000)), BlocksOf(1000, 'd'), 4);
  const Held held = Found(store, 1000);
  EXPECT_EQ(held.Blocks, BlocksOf(1000) + BlocksOf(1000, 'b') + BlocksOf(1000, 'c') + BlocksOf(1000, 'd'));
  EXPECT_EQ(held.BlockCount, 10u);
  EXPECT_EQ(IdsInOrder(store).front(), IdOf(1000));
  EXPECT_EQ(Found(store, 3).Blocks, BlocksOf(3));

  // The parts leave with their object, and the store, emptied, drops them all.
  store.Remove(*store.Find(IdOf(1000)));
  for (std::size_t n = 0; n <= 401; ++n) {
    if (const auto object = store.Find(IdOf(n))) store.Remove(*object);
  }
  EXPECT_TRUE(store.Empty());
  EXPECT_FALSE(store.First());
  EXPECT_TRUE(IdsInOrder(store).empty());
  store.Add(IdOf(5), BlocksOf(5), 1, 0);
  EXPECT_EQ(IdsInOrder(store), std::vector<std::string>{IdOf(5)});
}

}  // namespace
