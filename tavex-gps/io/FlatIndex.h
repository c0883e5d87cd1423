#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace TavexGps {

// The value of an index that only tells which hashes it holds: a slot is then its hash alone.
struct NoValue {};

// Values found by a 64-bit hash, in one array of slots: open addressing, linear probing from the
// slot that the hash's low bits pick (so the caller's hash must spread over them), at most half
// full, doubled before it would be fuller. A slot holds the hash and the value and nothing else;
// of the hash it may keep only the low bits (KeptHash), which then pick the slot as well, for
// slots of half the size where the index is large. Values may share a hash; the caller tells
// them apart with a test of the value (iMatches). A slot is empty when its kept hash is 0, so a
// hash whose kept bits are 0 is kept as 1.
template <typename Value, typename KeptHash = std::uint64_t>
class FlatIndex {
  struct Slot {
    KeptHash Hash = 0;
    [[no_unique_address]] Value Stored{};
  };

 public:
  // The bytes of a slot: the hash's eight, and the value's own.
  static constexpr std::size_t kSlotBytes = sizeof(Slot);

  // iFirstSlots, a power of two, are taken at the first insertion.
  explicit FlatIndex(std::size_t iFirstSlots) : FirstSlots(iFirstSlots) {}

  // The first value with iHash that iMatches accepts, or null; valid until the next change.
  template <typename Matches>
  const Value* Find(std::uint64_t iHash, const Matches& iMatches) const {
    if (Count == 0) return nullptr;
    const KeptHash hash = Kept(iHash);
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t slot = hash & mask; Slots[slot].Hash != 0; slot = (slot + 1) & mask) {
      if (Slots[slot].Hash == hash && iMatches(Slots[slot].Stored)) return &Slots[slot].Stored;
    }
    return nullptr;
  }

  // Adds the value, beside any other with the same hash.
  void Insert(std::uint64_t iHash, const Value& iValue) {
    if ((Count + 1) * 2 > Slots.size()) Grow();
    Place({Kept(iHash), iValue});
    ++Count;
  }

  // The first value with iHash that iMatches accepts; when there is none, the one that iMake()
  // gives, added where the search ended, or null when it gives none. One probe for both.
  template <typename Matches, typename Make>
  const Value* FindOrAdd(std::uint64_t iHash, const Matches& iMatches, const Make& iMake) {
    if (Slots.empty()) Grow();
    const KeptHash hash = Kept(iHash);
    const std::size_t mask = Slots.size() - 1;
    std::size_t slot = hash & mask;
    for (; Slots[slot].Hash != 0; slot = (slot + 1) & mask) {
      if (Slots[slot].Hash == hash && iMatches(Slots[slot].Stored)) return &Slots[slot].Stored;
    }
    const std::optional<Value> made = iMake();
    if (!made) return nullptr;
    if ((Count + 1) * 2 > Slots.size()) {
      Grow();
      slot = Place({hash, *made});
    } else {
      Slots[slot] = {hash, *made};
    }
    ++Count;
    return &Slots[slot].Stored;
  }

  // Removes the first value with iHash that iMatches accepts; false when there is none.
  template <typename Matches>
  bool Erase(std::uint64_t iHash, const Matches& iMatches) {
    if (Count == 0) return false;
    const KeptHash hash = Kept(iHash);
    const std::size_t mask = Slots.size() - 1;
    std::size_t slot = hash & mask;
    while (Slots[slot].Hash != hash || !iMatches(Slots[slot].Stored)) {
      if (Slots[slot].Hash == 0) return false;
      slot = (slot + 1) & mask;
    }
    // The slots after the hole that probed past it move back into it, so that no probe meets an
    // empty slot before its value.
    for (std::size_t next = (slot + 1) & mask; Slots[next].Hash != 0; next = (next + 1) & mask) {
      const std::size_t home = Slots[next].Hash & mask;
      // The value at next stays when its home lies in (slot, next], cyclically.
      const bool stays = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
      if (stays) continue;
      Slots[slot] = Slots[next];
      slot = next;
    }
    Slots[slot] = Slot{};
    --Count;
    return true;
  }

  // Empties the index; it keeps its slots.
  void Clear() {
    std::fill(Slots.begin(), Slots.end(), Slot{});
    Count = 0;
  }

  std::size_t Size() const { return Count; }
  // The bytes of the slots.
  std::size_t Footprint() const { return Slots.capacity() * sizeof(Slot); }

 private:
  static KeptHash Kept(std::uint64_t iHash) {
    const auto kept = static_cast<KeptHash>(iHash);
    return kept != 0 ? kept : 1;
  }

  std::size_t Place(const Slot& iSlot) {
    const std::size_t mask = Slots.size() - 1;
    std::size_t slot = iSlot.Hash & mask;
    while (Slots[slot].Hash != 0) slot = (slot + 1) & mask;
    Slots[slot] = iSlot;
    return slot;
  }

  void Grow() {
    const std::size_t slots = Slots.empty() ? FirstSlots : Slots.size() * 2;
    // The kept bits must pick every slot; an index that would need more cannot grow, like a
    // store that finds no memory.
    if constexpr (sizeof(KeptHash) < sizeof(std::size_t)) {
      if (slots - 1 > std::numeric_limits<KeptHash>::max()) throw std::bad_alloc();
    }
    std::vector<Slot> old(slots);
    old.swap(Slots);
    for (const Slot& slot : old) {
      if (slot.Hash != 0) Place(slot);
    }
  }

  std::size_t FirstSlots;
  std::vector<Slot> Slots;
  std::size_t Count = 0;
};

}  // namespace TavexGps
