#include "listing/ListedObjects.h"

#include "KELTavexNames.h"
#include "io/Messages.h"
#include "listing/GroupDecoding.h"
#include "listing/GroupForm.h"
#include "listing/IdPattern.h"
#include "words/WordChecks.h"

namespace TavexGps {

bool ListedObjects::Read(ListingReader& ioReader) {
  Object* current = nullptr;
  ListingItem item;
  while (ioReader.Next(item)) {
    if (item.Type == ListingItem::Kind::Object) {
      current = &Add(item.Id, ioReader.LineNumber());
    } else {
      // The plug-in would leave such a group out of the block, silently.
      KELGraphicPropertyValues record;
      if (!KELSucceeded(DecodeGroupOctets(item.Group, item.Octets, record))) {
        return ioReader.Refuse(std::string(KELGroupNameViews[item.Group]) + " of object " +
                               Quoted(*Lines.back().second) +
                               ": the plug-in cannot decode its octets, and would leave the group out of the block");
      }
      AppendGroup(*current, item.Group, item.Octets);
    }
  }
  if (ioReader.Failed()) return false;
  Finish();
  return true;
}

ListedObjects::Object& ListedObjects::Add(std::string_view iId, std::size_t iLine) {
  const auto [entry, added] = Objects.try_emplace(std::string(iId));
  Object& object = entry->second;
  if (added) object.Number = Objects.size() - 1;
  object.Groups.clear();
  Lines.emplace_back(iLine, &entry->first);
  return object;
}

ListedObjects::Object& ListedObjects::AddOnce(std::string_view iId, std::size_t iLine) {
  if (const auto found = Objects.find(iId); found != Objects.end()) return found->second;
  return Add(iId, iLine);
}

void ListedObjects::AppendGroup(Object& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  // A group holds far fewer octets than the length can count.
  AppendFormGroup(ioObject.Groups, iGroup, iOctets);
}

void ListedObjects::Finish() {
  Found.assign(Objects.size(), false);
  FillFilter();
}

void ListedObjects::MatchIdsByPattern() {
  Patterns.clear();
  for (const auto& [line, id] : Lines) {
    const Object* object = &Objects.find(*id)->second;
    Patterns.emplace_back(*id, object);
  }
  PatternsMatched = std::make_unique<std::atomic<bool>[]>(Patterns.size());
  for (std::size_t n = 0; n < Patterns.size(); ++n) PatternsMatched[n].store(false, std::memory_order_relaxed);
}

const ListedObjects::Object* ListedObjects::FindByPattern(std::string_view iId) const {
  for (const auto& [pattern, object] : Patterns) {
    if (MatchesIdPattern(pattern, iId)) return object;
  }
  return nullptr;
}

void ListedObjects::MarkMatched(std::string_view iId) const {
  for (std::size_t n = 0; n < Patterns.size(); ++n) {
    if (MatchesIdPattern(Patterns[n].first, iId)) PatternsMatched[n].store(true, std::memory_order_relaxed);
  }
}

void ListedObjects::FillFilter() {
  // About sixteen bits an id: one in sixteen of the ids that are not listed gets past the filter.
  std::size_t words = 1;
  while (words * 64 < Objects.size() * 16) words *= 2;
  Filter.assign(words, 0);
  FilterMask = words - 1;
  for (const auto& [id, object] : Objects) {
    const std::size_t hash = IdHash()(id);
    Filter[(hash >> 6) & FilterMask] |= std::uint64_t{1} << (hash & 63);
  }
}

void ListedObjects::SaveBlock(const Object& iObject, KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder,
                              std::string& oBlock) {
  ioHolder.Clear();
  // The holder sees the object's own octets, which stay while the plug-in saves.
  ForEachFormGroup(iObject.Groups, [&ioHolder](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    ioHolder.Assign(static_cast<KELGroup>(iGroup), iOctets);
  });
  SaveHolderGroups(ioPlugin, ioHolder, oBlock);
  if (!oBlock.empty() && oBlock.back() == '\n') oBlock.pop_back();
}

void ListedObjects::NoteNumberFormOf(std::string_view iId) const {
  // Only a text with a leading zero or an exponent reads as another number.
  if (iId.size() < 2 || (iId.front() != '0' && iId.find_first_of("eE") == std::string_view::npos)) return;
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
  std::vector<ObjectLine> missing;
  if (!Patterns.empty()) {
    for (std::size_t n = 0; n < Patterns.size(); ++n) {
      if (!PatternsMatched[n].load(std::memory_order_relaxed)) missing.push_back({Lines[n].first, Patterns[n].first});
    }
    return missing;
  }
  for (const auto& [line, id] : Lines) {
    if (!Found[Objects.find(*id)->second.Number]) missing.push_back({line, *id});
  }
  return missing;
}

}  // namespace TavexGps
