#include "diff/SeenIds.h"

#include "diff/ObjectStore.h"

namespace TavexGps {

namespace {

std::uint64_t NonZeroHash(std::string_view iId) {
  const std::uint64_t hash = IdHash(iId);
  return hash != 0 ? hash : 1;
}

}  // namespace

void SeenIds::Add(std::string_view iId) {
  if ((Count + 1) * 2 > Slots.size()) Grow();
  const std::uint64_t hash = NonZeroHash(iId);
  const std::size_t mask = Slots.size() - 1;
  std::size_t slot = hash & mask;
  while (Slots[slot] != 0) {
    if (Slots[slot] == hash) return;
    slot = (slot + 1) & mask;
  }
  Slots[slot] = hash;
  ++Count;
}

bool SeenIds::MayHold(std::string_view iId) const {
  if (Count == 0) return false;
  const std::uint64_t hash = NonZeroHash(iId);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t slot = hash & mask; Slots[slot] != 0; slot = (slot + 1) & mask) {
    if (Slots[slot] == hash) return true;
  }
  return false;
}

void SeenIds::Grow() {
  std::vector<std::uint64_t> old(Slots.empty() ? 1024 : Slots.size() * 2);
  old.swap(Slots);
  Count = 0;
  const std::size_t mask = Slots.size() - 1;
  for (const std::uint64_t hash : old) {
    if (hash == 0) continue;
    std::size_t slot = hash & mask;
    while (Slots[slot] != 0) slot = (slot + 1) & mask;
    Slots[slot] = hash;
    ++Count;
  }
}

}  // namespace TavexGps
