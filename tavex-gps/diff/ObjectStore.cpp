/*
 * Lays records end to end in one string, each a fixed header followed by its id and its blocks,
 * and finds them by hash through an index of their offsets. A handle is a logical offset that
 * Dropped turns into a place in Bytes, so erasing from the front leaves handles valid. Removing
 * only flags records; their bytes go later, from the front in DropFront or from the middle when
 * Add packs the store. An extended object is a first record linked to part records further on,
 * which leave together with it.
 */
#include "diff/ObjectStore.h"

#include <algorithm>
#include <cstring>

namespace TavexGps {

namespace {

// The front is dropped, and the store packed, only past this much, so that neither runs for
// every object.
constexpr std::size_t kWorthMoving = std::size_t{64} << 10;

}  // namespace

ObjectStore::Header ObjectStore::Read(Handle iRecord) const {
  // Copied out rather than referred to in place: ids and blocks of any length leave the next
  // header at any alignment.
  Header header{};
  std::memcpy(&header, Bytes.data() + Physical(iRecord), sizeof header);
  return header;
}

void ObjectStore::Write(Handle iRecord, const Header& iHeader) {
  std::memcpy(Bytes.data() + Physical(iRecord), &iHeader, sizeof iHeader);
}

// iId and iBlocks must not be views into this store, since appending the header can already move
// Bytes.
ObjectStore::Handle ObjectStore::Append(const Header& iHeader, std::string_view iId, std::string_view iBlocks) {
  const Handle record = End();
  char header[sizeof iHeader];
  std::memcpy(header, &iHeader, sizeof iHeader);
  Bytes.append(header, sizeof header);
  Bytes.append(iId);
  Bytes.append(iBlocks);
  return record;
}

void ObjectStore::Add(std::string_view iId, std::string_view iBlocks, std::uint32_t iBlockCount, Mark iMark) {
  // Packing gives the living records new handles, so it comes before the new one is made; Extend
  // never packs, which keeps iObject valid there.
  PackIfSparse();
  const Header header{static_cast<std::uint32_t>(iId.size()),
                      static_cast<std::uint32_t>(iBlocks.size()),
                      iBlockCount,
                      kIndexed,
                      iMark,
                      kNone,
                      kNone};
  const Handle record = Append(header, iId, iBlocks);
  Index.Insert(IdHash(iId), record);
  ++LiveObjects;
}

void ObjectStore::Extend(Handle iObject, std::string_view iBlocks, std::uint32_t iBlockCount) {
  const Handle part =
      Append({0, static_cast<std::uint32_t>(iBlocks.size()), iBlockCount, kPart, 0, kNone, kNone}, {}, iBlocks);
  // LastPart saves walking the chain: the second part is linked from the first part's header, the
  // third from the second's. The headers are copies, so each changed one must be written back.
  Header first = Read(iObject);
  if (first.LastPart == kNone) {
    first.NextPart = part;
  } else {
    Header last = Read(first.LastPart);
    last.NextPart = part;
    Write(first.LastPart, last);
  }
  first.LastPart = part;
  first.BlockCount += iBlockCount;
  Write(iObject, first);
}

std::optional<ObjectStore::Handle> ObjectStore::Find(std::string_view iId) const {
  // Most lookups of diff find the store empty: no hash for them.
  if (Index.Size() == 0) return std::nullopt;
  const Handle* found = Index.Find(IdHash(iId), [&](Handle iRecord) { return Id(iRecord) == iId; });
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::string_view ObjectStore::Id(Handle iObject) const {
  return std::string_view(Bytes).substr(Physical(iObject) + sizeof(Header), Read(iObject).IdLength);
}

std::uint32_t ObjectStore::BlockCount(Handle iObject) const { return Read(iObject).BlockCount; }

std::string_view ObjectStore::Blocks(Handle iObject, std::string& ioScratch) const {
  const Header first = Read(iObject);
  const std::string_view own =
      std::string_view(Bytes).substr(Physical(iObject) + sizeof(Header) + first.IdLength, first.BlocksLength);
  if (first.NextPart == kNone) return own;
  ioScratch.assign(own);
  for (Handle part = first.NextPart; part != kNone;) {
    const Header header = Read(part);
    ioScratch.append(std::string_view(Bytes).substr(Physical(part) + sizeof(Header), header.BlocksLength));
    part = header.NextPart;
  }
  return ioScratch;
}

ObjectStore::Mark ObjectStore::MarkOf(Handle iObject) const { return Read(iObject).OwnerMark; }

void ObjectStore::SetMark(Handle iObject, Mark iMark) {
  Header header = Read(iObject);
  header.OwnerMark = iMark;
  Write(iObject, header);
}

void ObjectStore::Unindex(Handle iObject) {
  Header header = Read(iObject);
  if ((header.Flags & kIndexed) == 0) return;
  // Matched by handle, not by id, so that another record of the same id keeps its entry.
  Index.Erase(IdHash(Id(iObject)), [iObject](Handle iRecord) { return iRecord == iObject; });
  header.Flags &= static_cast<std::uint8_t>(~kIndexed);
  Write(iObject, header);
}

void ObjectStore::Remove(Handle iObject) {
  Unindex(iObject);
  // Parts are flagged before DropFront runs, since it may erase the very headers that hold the
  // links.
  for (Handle part = Read(iObject).NextPart; part != kNone; part = Read(part).NextPart) MarkRemoved(part);
  MarkRemoved(iObject);
  --LiveObjects;
  DropFront();
}

void ObjectStore::MarkRemoved(Handle iRecord) {
  Header header = Read(iRecord);
  header.Flags |= kRemoved;
  Write(iRecord, header);
  RemovedBytes += RecordSize(header);
}

void ObjectStore::DropFront() {
  while (FrontDead < Bytes.size()) {
    const Header header = Read(Dropped + FrontDead);
    if ((header.Flags & kRemoved) == 0) break;
    FrontDead += RecordSize(header);
    // RemovedBytes counts only the removed records behind the dead front, which is what
    // PackIfSparse weighs.
    RemovedBytes -= RecordSize(header);
  }
  // With 100 KiB held, 64 KiB must be dead before the front is erased; with 1 MiB, 512 KiB. So the
  // erase moves at most about as many bytes as it frees, and a wholly dead store is emptied at
  // once.
  if (FrontDead == Bytes.size() || FrontDead >= std::max(kWorthMoving, Bytes.size() / 2)) {
    Bytes.erase(0, FrontDead);
    Dropped += FrontDead;
    FrontDead = 0;
  }
}

std::optional<ObjectStore::Handle> ObjectStore::First() const {
  for (Handle record = Dropped + FrontDead; record < End();) {
    const Header header = Read(record);
    if ((header.Flags & (kRemoved | kPart)) == 0) return record;
    record += RecordSize(header);
  }
  return std::nullopt;
}

void ObjectStore::ForEach(const std::function<void(Handle)>& iVisit) const {
  for (Handle record = Dropped + FrontDead; record < End();) {
    const Header header = Read(record);
    if ((header.Flags & (kRemoved | kPart)) == 0) iVisit(record);
    record += RecordSize(header);
  }
}

// Copies the living records to the front of a fresh string, their links and index moved with them.
void ObjectStore::PackIfSparse() {
  // Of 300 KiB behind the dead front, 100 KiB removed is left alone and 150 KiB is packed.
  if (RemovedBytes < kWorthMoving || RemovedBytes < (Bytes.size() - FrontDead) / 2) return;
  std::vector<std::pair<Handle, Handle>> moved;  // each living record's old offset and new one
  std::string packed;
  const Handle base = Dropped + Bytes.size();  // past every old offset: old and new never mix
  for (Handle record = Dropped + FrontDead; record < End();) {
    const Header header = Read(record);
    const std::size_t size = RecordSize(header);
    if ((header.Flags & kRemoved) == 0) {
      moved.emplace_back(record, base + packed.size());
      packed.append(Bytes, Physical(record), size);
    }
    record += size;
  }
  // The pairs are sorted by old offset because the walk ran in order, and a link's target is among
  // them because an object and its parts are removed together.
  const auto newOffset = [&moved](Handle iOld) {
    if (iOld == kNone) return kNone;
    return std::lower_bound(moved.begin(), moved.end(), std::pair{iOld, Handle{0}})->second;
  };
  Bytes.swap(packed);
  Dropped = base;
  FrontDead = 0;
  RemovedBytes = 0;
  // The index holds handles, so it is built anew; objects taken out of it by Unindex stay out.
  Index.Clear();
  for (const auto& [old, record] : moved) {
    Header header = Read(record);
    header.NextPart = newOffset(header.NextPart);
    header.LastPart = newOffset(header.LastPart);
    Write(record, header);
    if ((header.Flags & kIndexed) != 0) Index.Insert(IdHash(Id(record)), record);
  }
}

std::uint64_t IdHash(std::string_view iId) {
  // FNV-1a, then mixed, so that the low bits that pick a slot depend on every byte.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Without the cast, bytes above 127 would be negative where char is signed and would hash
  // differently there.
  for (const char character : iId) hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3ULL;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  return hash ^ (hash >> 33);
}

}  // namespace TavexGps
