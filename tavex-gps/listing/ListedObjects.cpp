/*
 * Keeps the objects of a listing as packed records and tells at the end which of them were not
 * met. Enter gives each distinct id a number, and that number is the place of its record, its
 * Found flag and its pattern alike. Records are added first, by Read or through Add, AddOnce and
 * AppendGroup; Finish then sizes the flags and builds the filter from the ids, so it has to follow
 * the last addition. Ids are matched as they stand or, after MatchIdsByPattern, as wildcards, and
 * Missing reads the flags of whichever way is in use.
 */
#include "listing/ListedObjects.h"

#include <algorithm>
#include <optional>

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "listing/GroupDecoding.h"
#include "listing/GroupForm.h"
#include "listing/IdPattern.h"
#include "words/WordChecks.h"

namespace TavexGps {

bool ListedObjects::Read(ListingReader& ioReader) {
  // The number of the object item read last, to which the group items after it belong.
  std::size_t current = 0;
  ListingItem item;
  while (ioReader.Next(item)) {
    if (item.Type == ListingItem::Kind::Object) {
      current = Add(item.Id, ioReader.LineNumber());
    } else {
      // The plug-in would leave such a group out of the block, silently.
      KELGraphicPropertyValues record;
      if (!KELSucceeded(DecodeGroupOctets(item.Group, item.Octets, record))) {
        return ioReader.Refuse(std::string(KELGroupNameViews[item.Group]) + " of object " + QuotedId(IdOf(current)) +
                               ": the plug-in cannot decode its octets, and would leave the group out of the block");
      }
      AppendGroup(current, item.Group, item.Octets);
    }
  }
  // Next returns false both at the end and at a mistake; only a listing read to its end is
  // finished.
  if (ioReader.Failed()) return false;
  Finish();
  return true;
}

// Takes a record apart in the order StartRecord and AppendGroup write it: line, size of the id,
// id, then the groups up to the record's end. The parts are views into iRecord and last no longer
// than its bytes.
ListedObjects::RecordParts ListedObjects::ReadRecord(std::string_view iRecord) {
  RecordParts parts;
  std::size_t at = 0;
  parts.Line = ReadPackedCount(iRecord, at);
  const std::size_t idSize = ReadPackedCount(iRecord, at);
  parts.Id = iRecord.substr(at, idSize);
  parts.Groups = iRecord.substr(at + idSize);
  return parts;
}

void ListedObjects::StartRecord(std::size_t iNumber, std::string_view iId, std::size_t iLine) {
  Scratch.clear();
  AppendPackedCount(Scratch, iLine);
  AppendPackedCount(Scratch, iId.size());
  // Cutting the record to nothing also drops the groups of an earlier listing of the same id.
  Records.Truncate(iNumber, 0);
  Records.Append(iNumber, Scratch);
  Records.Append(iNumber, iId);
}

std::size_t ListedObjects::Add(std::string_view iId, std::size_t iLine) {
  bool added = false;
  const std::size_t number = Enter(iId, iLine, added);
  if (!added) {
    // The last listing of an id wins, with its groups and line. The earlier line is saved before
    // StartRecord overwrites it, so that Missing can report both.
    Relisted.push_back({ReadRecord(Records.Record(number)).Line, number});
    StartRecord(number, iId, iLine);
  }
  return number;
}

// Here the first listing wins: an id already held keeps its record, line and groups untouched.
std::size_t ListedObjects::AddOnce(std::string_view iId, std::size_t iLine) {
  bool added = false;
  return Enter(iId, iLine, added);
}

std::size_t ListedObjects::Enter(std::string_view iId, std::size_t iLine, bool& oAdded) {
  const std::size_t count = Records.Count();
  const std::uint32_t* const number = Index.FindOrAdd(
      IdHash(iId), [&](std::uint32_t iNumber) { return IdOf(iNumber) == iId; },
      [&] {
        // Before the index holds the number, which must then be a record's.
        Records.Extend(count + 1);
        return std::optional<std::uint32_t>(static_cast<std::uint32_t>(count));
      });
  // Numbers given out earlier are all below count, so only a new id can have this one.
  oAdded = *number == count;
  if (oAdded) StartRecord(count, iId, iLine);
  return *number;
}

void ListedObjects::AppendGroup(std::size_t iNumber, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  Scratch.clear();
  AppendFormGroup(Scratch, iGroup, iOctets);
  Records.Append(iNumber, Scratch);
}

void ListedObjects::Finish() {
  Found.assign(Records.Count(), false);
  FillFilter();
}

// Turns every listed id into a pattern with the same number as its record, so the records must be
// complete by now. The flags are an array since atomics cannot be moved, as a growing vector would
// need.
void ListedObjects::MatchIdsByPattern() {
  Patterns.clear();
  for (std::size_t number = 0; number < Records.Count(); ++number) Patterns.push_back(IdOf(number));
  PatternsMatched = std::make_unique<std::atomic<bool>[]>(Patterns.size());
  for (std::size_t n = 0; n < Patterns.size(); ++n) PatternsMatched[n].store(false, std::memory_order_relaxed);
}

// When several patterns match, the one with the lowest number wins, which is the id listed first.
const ListedObjects::Object* ListedObjects::FindByPattern(std::string_view iId) const {
  for (std::size_t number = 0; number < Patterns.size(); ++number) {
    if (MatchesIdPattern(Patterns[number], iId)) return &Records.PlaceOf(number);
  }
  return nullptr;
}

// Marks all patterns that match, not just the one FindByPattern picks, so that a pattern behind an
// earlier one is not reported missing. Relaxed order is enough, as a flag guards no other data.
void ListedObjects::MarkMatched(std::string_view iId) const {
  for (std::size_t n = 0; n < Patterns.size(); ++n) {
    if (MatchesIdPattern(Patterns[n], iId)) PatternsMatched[n].store(true, std::memory_order_relaxed);
  }
}

void ListedObjects::FillFilter() {
  // About sixteen bits an id: one in sixteen of the ids that are not listed gets past the filter.
  std::size_t words = 1;
  while (words * 64 < Records.Count() * 16) words *= 2;
  Filter.assign(words, 0);
  FilterMask = words - 1;
  for (std::size_t number = 0; number < Records.Count(); ++number) {
    const std::uint64_t hash = IdHash(IdOf(number));
    // The low six bits of the hash choose the bit and those above them the word: with a mask of
    // 31, hash 200 sets bit 8 of word 3.
    Filter[(hash >> 6) & FilterMask] |= std::uint64_t{1} << (hash & 63);
  }
}

void ListedObjects::SaveBlock(std::string_view iGroups, KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder,
                              std::string& oBlock) {
  // The holder is reused, and groups left from the object before would be saved into this block.
  ioHolder.Clear();
  // The holder sees the groups' own octets, which stay while the plug-in saves.
  ForEachFormGroup(iGroups, [&ioHolder](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    ioHolder.Assign(static_cast<KELGroup>(iGroup), iOctets);
  });
  SaveHolderGroups(ioPlugin, ioHolder, oBlock);
  if (!oBlock.empty() && oBlock.back() == '\n') oBlock.pop_back();
}

void ListedObjects::NoteNumberFormOf(std::string_view iId) const {
  // Only a text with a leading zero or an exponent reads as another number.
  if (iId.size() < 2 || (iId.front() != '0' && iId.find_first_of("eE") == std::string_view::npos)) return;
  // Notes iId under each of its number forms that is itself listed, for IdReadAs to look up from
  // the listed side. The first id noted for a form stays, and the lock is held only while noting.
  for (const std::string& form : SpreadsheetNumberForms(iId)) {
    if (FindExactly(form) == nullptr) continue;
    const std::lock_guard<std::mutex> lock(NotedLock);
    NumberFormsNoted.try_emplace(form, iId);
  }
}

std::string ListedObjects::IdReadAs(std::string_view iListedId) const {
  const std::lock_guard<std::mutex> lock(NotedLock);
  const auto noted = NumberFormsNoted.find(std::string(iListedId));
  return noted != NumberFormsNoted.end() ? noted->second : std::string();
}

std::vector<ListedObjects::ObjectLine> ListedObjects::Missing() const {
  const auto isMissing = [this](std::size_t iNumber) {
    return !(Patterns.empty() ? Found[iNumber] : PatternsMatched[iNumber].load(std::memory_order_relaxed));
  };
  std::vector<ObjectLine> missing;
  for (std::size_t number = 0; number < Records.Count(); ++number) {
    if (!isMissing(number)) continue;
    const RecordParts parts = ReadRecord(Records.Record(number));
    missing.push_back({parts.Line, parts.Id});
  }
  // An id listed more than once is reported for each of its lines, all sharing one flag.
  for (const auto& [line, number] : Relisted) {
    if (isMissing(number)) missing.push_back({line, IdOf(number)});
  }
  std::ranges::sort(missing, {}, &ObjectLine::Line);
  return missing;
}

}  // namespace TavexGps
