#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diff/ObjectStore.h"
#include "diff/SeenIds.h"
#include "listing/OutputFormat.h"
#include "listing/TableForm.h"
#include "words/GroupWords.h"

namespace TavexGps {

// How many objects differ, and of how many.
struct DiffCounts {
  std::uint64_t Changed = 0;
  std::uint64_t Added = 0;
  std::uint64_t Removed = 0;
  std::uint64_t Objects = 0;  // every id of either document, once

  std::uint64_t Differing() const { return Changed + Added + Removed; }
};

// Compares the objects of two documents as they come, one of each in turn, and prints those that
// differ: NEW's order first, with NEW's groups, then those only OLD has, in OLD's order. An object
// waits in a store only while its other side has not come: documents in the same order, also
// with objects inserted or deleted, keep few waiting, and memory is bounded by the objects out of
// step. Printing follows NEW's order, so the objects listed behind one still waiting wait too.
// Blocks without a parent id, which a listing names by their number in the document, pair in
// their order, the first of OLD with the first of NEW, and are listed under OLD's numbers: the
// numbers apply finds in OLD, whatever blocks were inserted or removed before them.
class DocumentComparer {
 public:
  enum class Matching {
    AsTheyCome,  // an object is compared once both sides have come, and then let go
    AtTheEnd,    // every object is kept until both documents are read
  };

  // What is printed goes to oText, and iFlushIfFull is called after each object printed; the
  // warnings name the documents iOldName and iNewName.
  DocumentComparer(OutputFormat iFormat, Matching iMatching, std::string& oText, std::function<void()> iFlushIfFull,
                   std::string iOldName, std::string iNewName)
      : Format(iFormat),
        Match(iMatching),
        Text(oText),
        FlushIfFull(std::move(iFlushIfFull)),
        OldName(std::move(iOldName)),
        NewName(std::move(iNewName)) {}

  // The next object of either document; iNumbered for a block without a parent id, iId its
  // number. False, matching as they come, when the object's id came already on the other side and
  // was let go, which only matching at the end compares right.
  bool AddOld(std::string_view iId, bool iNumbered, std::string_view iBlocks, std::uint32_t iBlockCount);
  bool AddNew(std::string_view iId, bool iNumbered, std::string_view iBlocks, std::uint32_t iBlockCount);
  // Both documents are read: prints what waits, unless Refusal() says why apply could not take
  // the listing.
  void Finish();
  // With --format csv or xlsx: prints the attributes that differ, in the words that ioWords makes,
  // as rows in iForm.
  void PrintWordsWith(GroupWords& ioWords, const TableForm& iForm) {
    Words = &ioWords;
    Form = &iForm;
  }
  // Why the listing would not carry NEW's objects to OLD: NEW has more blocks without an id,
  // which apply cannot add; empty when it would.
  const std::string& Refusal() const { return Refused; }

  const DiffCounts& Counts() const { return Tally; }
  // The warnings for standard error, which wait until the listing is printed: ids on several
  // blocks, and ids the listing prints changed. The first kWarningsShown only, one a line, so that
  // memory does not grow with them; WarningsNotShown() counts the others.
  static constexpr std::uint64_t kWarningsShown = 100;
  const std::string& Warnings() const { return Said; }
  std::uint64_t WarningsNotShown() const { return WarningsLeftOut; }
  // The bytes the stores hold now, for tests of memory.
  std::size_t Footprint() const { return Old.Footprint() + New.Footprint(); }

 private:
  enum Mark : ObjectStore::Mark { kWaiting, kChanged, kMatched };

  // Whether the two sides of an object are the same; when not, the change is counted.
  bool Same(std::string_view iId, std::string_view iOldBlocks, std::uint32_t iOldBlockCount,
            std::string_view iNewBlocks, std::uint32_t iNewBlockCount);
  // A listed object on several blocks, which apply writes one set of groups into.
  void WarnOfSeveralBlocks(std::string_view iId, std::uint32_t iOldBlockCount, std::uint32_t iNewBlockCount);
  void PrintWaitingFront();
  void Print(std::string_view iId, std::string_view iNewBlocks, std::string_view iRemark);
  // Appends one object of the listing with the groups of iForm, as Format says; false where its id
  // is printed changed.
  bool AppendDifference(std::string_view iId, std::string_view iForm, std::string_view iRemark);
  void WarnOfPrintedId(const std::string& iDocument, std::string_view iId);
  // In words, a changed object's OLD side is printed with its NEW side, after OLD's has gone.
  void KeepOldForm(std::string_view iId, std::string_view iOldBlocks);
  // The key under which a block without a parent id is compared: the count of such blocks up to
  // it, after a byte that no id holds (XML forbids it).
  static std::string NumberedKey(std::uint64_t iCount);
  // What the listing names an object by: its id, or for a block without a parent id OLD's number.
  std::string_view ListedName(std::string_view iKey);
  // Keeps the line iLine makes, or only counts it once kWarningsShown are kept.
  void Warn(const std::function<std::string()>& iLine);

  OutputFormat Format;
  Matching Match;
  std::string& Text;
  std::function<void()> FlushIfFull;
  std::string OldName;
  std::string NewName;
  ObjectStore Old;  // objects only OLD has had so far
  ObjectStore New;  // NEW's objects not yet printed: waiting, or listed behind one waiting
  SeenIds LetGo;
  DiffCounts Tally;
  std::string Said;
  std::uint64_t OldNumbered = 0;
  std::uint64_t NewNumbered = 0;
  std::vector<std::uint64_t> OldNumbers;  // of OLD's blocks without a parent id, in order
  std::string Name;
  std::string Refused;
  std::uint64_t WarningsKept = 0;
  std::uint64_t WarningsLeftOut = 0;
  std::string Scratch;
  std::string OtherScratch;
  GroupWords* Words = nullptr;
  const TableForm* Form = nullptr;
  std::unordered_map<std::string, std::string> OldForms;  // by id, of changed objects not yet printed
};

}  // namespace TavexGps
