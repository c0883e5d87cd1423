#include "listing/ListedObjects.h"

#include "KELOmxTextStream.h"
#include "KELTavexNames.h"
#include "listing/GroupForm.h"

namespace TavexGps {

bool ListedObjects::Read(ListingReader& ioReader) {
  Object* current = nullptr;
  ListingItem item;
  while (ioReader.Next(item)) {
    if (item.Type == ListingItem::Kind::Object) {
      const auto [entry, added] = Objects.try_emplace(std::string(item.Id));
      current = &entry->second;
      if (added) current->Number = Objects.size() - 1;
      current->Groups.clear();
      Lines.emplace_back(ioReader.LineNumber(), &entry->first);
    } else {
      // A listing line holds far fewer octets than the length can count.
      AppendFormGroup(current->Groups, item.Group, item.Octets);
    }
  }
  if (ioReader.Failed()) return false;
  Found.assign(Objects.size(), false);
  FillFilter();
  return true;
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

void ListedObjects::SaveBlock(const Object& iObject, KELOsmTavex::Plugin& ioPlugin, StandIn::Object& ioHolder,
                              std::string& oBlock) {
  ioHolder.Clear();
  ForEachFormGroup(iObject.Groups, [&ioHolder](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    ioHolder.AssignProperty(KELGroupNames[iGroup], iOctets);
  });
  oBlock.clear();
  {
    KELOmxTextStream xml(oBlock);
    ioPlugin.SaveProperties(xml, &ioHolder);
  }
  if (!oBlock.empty() && oBlock.back() == '\n') oBlock.pop_back();
}

std::vector<ListedObjects::ObjectLine> ListedObjects::Missing() const {
  std::vector<ObjectLine> missing;
  for (const auto& [line, id] : Lines) {
    if (!Found[Objects.find(*id)->second.Number]) missing.push_back({line, *id});
  }
  return missing;
}

}  // namespace TavexGps
