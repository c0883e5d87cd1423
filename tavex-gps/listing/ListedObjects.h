#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "io/ByteRecords.h"
#include "io/FlatIndex.h"
#include "listing/ListingReader.h"
#include "words/GroupHolder.h"

namespace TavexGps {

// The objects of a listing as apply uses them: by id, their groups, and whether the document has
// the object. Memory grows with the listing, by its bytes and a few dozen more an object: each
// object is a record of one ByteRecords (the line it was listed on, its id, its groups' octets
// in the group form of listing/GroupForm.h), found by its id's hash in a FlatIndex of 32-bit
// slots; its block is saved when a document needs it. Once read, the objects may be looked up
// from any thread; only one marks them found and saves their blocks.
class ListedObjects {
 public:
  // An object, told by its record's place, whose address stays once all are added (Finish).
  using Object = ByteRecords::Place;

  explicit ListedObjects(KELOsmTavex::Plugin& iPlugin) : Plugin(iPlugin) {}

  // Reads the listing to its end; false at the first error, which iReader then holds. An id
  // listed again takes the groups and the line of its last listing.
  bool Read(ListingReader& ioReader);

  // For objects read otherwise (a table in words): the number (counting the distinct ids from 0)
  // of object iId, given on line iLine, with no groups yet; an id given again starts again from
  // none. Finish once all are added.
  std::size_t Add(std::string_view iId, std::size_t iLine);
  // The object iId, added with no groups on line iLine if it is not there yet.
  std::size_t AddOnce(std::string_view iId, std::size_t iLine);
  // Appends a group to the groups of object iNumber.
  void AppendGroup(std::size_t iNumber, std::size_t iGroup, std::span<const std::uint8_t> iOctets);
  void Finish();
  // From now on, Find takes each object's id, as added, for a shell wildcard (IdPattern.h): an id
  // is the first object whose pattern it matches. A pattern counts as found (Missing) once an id
  // of an element that holds a block matches it (MarkMatched).
  void MatchIdsByPattern();
  bool MatchesByPattern() const { return !Patterns.empty(); }
  // Every pattern that iId matches counts as found. From any thread.
  void MarkMatched(std::string_view iId) const;
  // Find for a block that starts under iId, which then counts as found too (MarkMatched).
  const Object* FindBlockOwner(std::string_view iId) const {
    MarkMatched(iId);
    return Find(iId);
  }

  std::size_t Count() const { return Records.Count(); }
  std::size_t NumberOf(const Object& iObject) const { return Records.NumberOf(iObject); }
  std::string_view IdOf(std::size_t iNumber) const { return ReadRecord(Records.Record(iNumber)).Id; }
  // Its groups in the order listed, in the group form.
  std::string_view GroupsOf(const Object& iObject) const { return ReadRecord(Records.Record(iObject)).Groups; }

  // What SaveProperties writes for the object's groups, one element a line, the lines ended by
  // line feeds but the last, indented from the block's own start; empty when it writes nothing.
  // Valid until the next call.
  std::string_view SavedBlock(const Object& iObject) {
    SaveBlock(GroupsOf(iObject), Plugin, Saving, Block);
    return Block;
  }
  // The same for groups iGroups in the group form with another plug-in object, on any thread:
  // ioHolder holds the groups, oBlock the block.
  static void SaveBlock(std::string_view iGroups, KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder,
                        std::string& oBlock);

  bool Empty() const { return Records.Count() == 0; }
  const Object* Find(std::string_view iId) const {
    if (!Patterns.empty()) return FindByPattern(iId);
    const Object* const found = FindExactly(iId);
    if (found == nullptr && NoteNumberForms) NoteNumberFormOf(iId);
    return found;
  }

  // From now on, each id looked up and not listed whose number form (as a spreadsheet reads it:
  // 007 as 7) is a listed id is noted, for the message of that object if the document lacks it.
  void NoteIdsReadAsNumbers() { NoteNumberForms = true; }
  // The document's id noted for the object, empty for none.
  std::string IdReadAs(std::string_view iListedId) const;

  struct ObjectLine {
    std::size_t Line;
    std::string_view Id;
  };
  // The document has the object.
  void MarkFound(const Object& iObject) { Found[NumberOf(iObject)] = true; }
  // The object lines, in listing order, whose object the document does not have.
  std::vector<ObjectLine> Missing() const;

 private:
  // A record: the line and the id's length as counts of seven bits a byte, the id, the groups.
  struct RecordParts {
    std::size_t Line = 0;
    std::string_view Id;
    std::string_view Groups;
  };
  static RecordParts ReadRecord(std::string_view iRecord);
  // The number of object iId, added on line iLine when it is not there yet (oAdded).
  std::size_t Enter(std::string_view iId, std::size_t iLine, bool& oAdded);
  void StartRecord(std::size_t iNumber, std::string_view iId, std::size_t iLine);

  static std::uint64_t IdHash(std::string_view iId) { return std::hash<std::string_view>()(iId); }
  // One bit for each of the ids' hashes, in a table that fits in a cache where the objects do
  // not: most ids of a document are not listed, and the bit says so without a look at the objects.
  const Object* FindExactly(std::string_view iId) const {
    if (Records.Count() == 0) return nullptr;
    const std::uint64_t hash = IdHash(iId);
    if (!MayHold(hash)) return nullptr;
    const std::uint32_t* found = Index.Find(hash, [&](std::uint32_t iNumber) { return IdOf(iNumber) == iId; });
    return found != nullptr ? &Records.PlaceOf(*found) : nullptr;
  }
  void NoteNumberFormOf(std::string_view iId) const;
  bool MayHold(std::uint64_t iHash) const { return (Filter[(iHash >> 6) & FilterMask] >> (iHash & 63)) & 1; }
  void FillFilter();
  const Object* FindByPattern(std::string_view iId) const;

  KELOsmTavex::Plugin& Plugin;
  ByteRecords Records;                                  // by number
  FlatIndex<std::uint32_t, std::uint32_t> Index{1024};  // the numbers, by their ids' hashes
  std::vector<std::uint64_t> Filter;
  std::size_t FilterMask = 0;
  // The earlier lines of the ids listed again (their records hold the last), for Missing.
  std::vector<std::pair<std::size_t, std::size_t>> Relisted;
  std::vector<bool> Found;                 // by number
  std::vector<std::string_view> Patterns;  // by number
  // By number; marked from the threads that look ids up.
  std::unique_ptr<std::atomic<bool>[]> PatternsMatched;
  GroupHolder Saving;
  std::string Block;
  std::string Scratch;  // a record being started
  bool NoteNumberForms = false;
  // The noted ids, by listed id; noted from the threads that look ids up.
  mutable std::mutex NotedLock;
  mutable std::unordered_map<std::string, std::string> NumberFormsNoted;
};

}  // namespace TavexGps
