#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/FlatIndex.h"

namespace TavexGps {

// A hash of an object's id, the same in every store and set of ids.
std::uint64_t IdHash(std::string_view iId);

// The objects diff holds while it waits for their other side: their ids and their blocks, in the
// order they came, in one string of bytes with an index by id beside it: no tree and no
// allocation for an object. Objects leave from anywhere; the bytes of those that have left are
// dropped from the front as they go, and the rest is packed anew once they outweigh the living.
// An object that comes again, its blocks not following its first ones, gets the new blocks as a
// part of its own, chained to it.
class ObjectStore {
 public:
  // Where an object stands; valid until the next Add.
  using Handle = std::uint64_t;
  // What the owner notes of an object: a byte of its own meaning.
  using Mark = std::uint8_t;

  // Adds an object at the end, found by its id until Unindex or Remove.
  void Add(std::string_view iId, std::string_view iBlocks, std::uint32_t iBlockCount, Mark iMark);
  // Adds blocks to an object's own.
  void Extend(Handle iObject, std::string_view iBlocks, std::uint32_t iBlockCount);
  std::optional<Handle> Find(std::string_view iId) const;

  std::string_view Id(Handle iObject) const;
  std::uint32_t BlockCount(Handle iObject) const;
  // The object's blocks, all its parts' one after another; in ioScratch when it has several parts.
  std::string_view Blocks(Handle iObject, std::string& ioScratch) const;
  Mark MarkOf(Handle iObject) const;
  void SetMark(Handle iObject, Mark iMark);

  // The object is no longer found by its id, but stays in its place.
  void Unindex(Handle iObject);
  // The object leaves the store.
  void Remove(Handle iObject);

  // The first object in the store, if any.
  std::optional<Handle> First() const;
  // Each object in order; iVisit may not change the store.
  void ForEach(const std::function<void(Handle)>& iVisit) const;
  bool Empty() const { return LiveObjects == 0; }
  // The bytes the store holds, its index's included.
  std::size_t Footprint() const { return Bytes.capacity() + Index.Footprint(); }

 private:
  struct Header {
    std::uint32_t IdLength;
    std::uint32_t BlocksLength;
    std::uint32_t BlockCount;  // of all parts, on the first
    std::uint8_t Flags;
    Mark OwnerMark;
    std::uint64_t NextPart;  // logical offset, kNone when there is none
    std::uint64_t LastPart;
  };
  static constexpr std::uint8_t kRemoved = 1;
  static constexpr std::uint8_t kPart = 2;
  static constexpr std::uint8_t kIndexed = 4;
  static constexpr std::uint64_t kNone = UINT64_MAX;

  Header Read(Handle iRecord) const;
  void Write(Handle iRecord, const Header& iHeader);
  std::size_t RecordSize(const Header& iHeader) const {
    return sizeof(Header) + iHeader.IdLength + iHeader.BlocksLength;
  }
  std::size_t Physical(Handle iRecord) const { return static_cast<std::size_t>(iRecord - Dropped); }
  Handle End() const { return Dropped + Bytes.size(); }
  Handle Append(const Header& iHeader, std::string_view iId, std::string_view iBlocks);
  void MarkRemoved(Handle iRecord);
  void DropFront();
  void PackIfSparse();

  std::string Bytes;          // the records, from logical offset Dropped on
  std::uint64_t Dropped = 0;  // bytes dropped from the front, so that offsets stay put
  std::size_t FrontDead = 0;  // bytes of removed records at the front, not yet dropped
  std::size_t RemovedBytes = 0;
  std::size_t LiveObjects = 0;
  FlatIndex<Handle> Index{64};  // the indexed records, by their ids' hashes
};

}  // namespace TavexGps
