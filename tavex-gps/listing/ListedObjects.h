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
#include "listing/ListingReader.h"
#include "words/GroupHolder.h"

namespace TavexGps {

// The objects of a listing as apply uses them: by id, their groups, and whether the document has
// the object. Memory grows with the listing: an object keeps its groups' octets, and its block is
// saved when a document needs it. Once read, the objects may be looked up from any thread; only
// one marks them found and saves their blocks.
class ListedObjects {
 public:
  struct Object {
    // Its groups in the order listed, in the group form (listing/GroupForm.h).
    std::string Groups;
    std::size_t Number = 0;  // counting the listing's distinct ids from 0
  };

  explicit ListedObjects(KELOsmTavex::Plugin& iPlugin) : Plugin(iPlugin) {}

  // Reads the listing to its end; false at the first error, which iReader then holds. An id
  // listed again takes the groups of its last listing.
  bool Read(ListingReader& ioReader);

  // For objects read otherwise (a table in words): the object iId, given on line iLine, with no
  // groups yet; an id given again starts again from none. Finish once all are added.
  Object& Add(std::string_view iId, std::size_t iLine);
  // The object iId, added with no groups on line iLine if it is not there yet.
  Object& AddOnce(std::string_view iId, std::size_t iLine);
  // Calls iVisit(id, object) for each object, in no particular order.
  template <typename Visit>
  void ForEachObject(const Visit& iVisit) {
    for (auto& [id, object] : Objects) iVisit(std::string_view(id), object);
  }
  // Appends a group to an object's groups, in the form of Object::Groups.
  static void AppendGroup(Object& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets);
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

  // What SaveProperties writes for the object's groups, one element a line, the lines ended by
  // line feeds but the last, indented from the block's own start; empty when it writes nothing.
  // Valid until the next call.
  std::string_view SavedBlock(const Object& iObject) {
    SaveBlock(iObject, Plugin, Saving, Block);
    return Block;
  }
  // The same with another plug-in object, on any thread: ioHolder holds the groups, oBlock the block.
  static void SaveBlock(const Object& iObject, KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder,
                        std::string& oBlock);

  bool Empty() const { return Objects.empty(); }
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
  void MarkFound(const Object& iObject) { Found[iObject.Number] = true; }
  // The object lines, in listing order, whose object the document does not have.
  std::vector<ObjectLine> Missing() const;

 private:
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view iId) const { return std::hash<std::string_view>()(iId); }
  };

  // One bit for each of the ids' hashes, in a table that fits in a cache where the objects do
  // not: most ids of a document are not listed, and the bit says so without a look at the objects.
  const Object* FindExactly(std::string_view iId) const {
    if (Objects.empty() || !MayHold(IdHash()(iId))) return nullptr;
    const auto found = Objects.find(iId);
    return found != Objects.end() ? &found->second : nullptr;
  }
  void NoteNumberFormOf(std::string_view iId) const;
  bool MayHold(std::size_t iHash) const { return (Filter[(iHash >> 6) & FilterMask] >> (iHash & 63)) & 1; }
  void FillFilter();
  const Object* FindByPattern(std::string_view iId) const;

  KELOsmTavex::Plugin& Plugin;
  std::vector<std::uint64_t> Filter;
  std::size_t FilterMask = 0;
  std::unordered_map<std::string, Object, IdHash, std::equal_to<>> Objects;
  std::vector<std::pair<std::size_t, const std::string*>> Lines;
  std::vector<bool> Found;                                           // by Object::Number
  std::vector<std::pair<std::string_view, const Object*>> Patterns;  // in the order added
  // By index in Patterns; marked from the threads that look ids up.
  std::unique_ptr<std::atomic<bool>[]> PatternsMatched;
  GroupHolder Saving;
  std::string Block;
  bool NoteNumberForms = false;
  // The noted ids, by listed id; noted from the threads that look ids up.
  mutable std::mutex NotedLock;
  mutable std::unordered_map<std::string, std::string> NumberFormsNoted;
};

}  // namespace TavexGps
