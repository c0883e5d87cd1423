#include "listing/ListedObjects.h"

#include <cstdint>
#include <cstring>

#include "KELOmxTextStream.h"
#include "KELTavexNames.h"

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
      const auto length = static_cast<std::uint32_t>(item.Octets.size());
      current->Groups.push_back(static_cast<char>(item.Group));
      current->Groups.append(reinterpret_cast<const char*>(&length), sizeof length);
      current->Groups.append(reinterpret_cast<const char*>(item.Octets.data()), item.Octets.size());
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
  const std::string_view groups = iObject.Groups;
  for (std::size_t at = 0; at < groups.size();) {
    const auto group = static_cast<std::size_t>(groups[at]);
    std::uint32_t length = 0;
    std::memcpy(&length, groups.data() + at + 1, sizeof length);
    const auto* octets = reinterpret_cast<const std::uint8_t*>(groups.data() + at + 1 + sizeof length);
    ioHolder.AssignProperty(KELGroupNames[group], std::span<const std::uint8_t>(octets, length));
    at += 1 + sizeof length + length;
  }
  oBlock.clear();
  {
    KELOmxTextStream xml(oBlock);
    ioPlugin.SaveProperties(xml, &ioHolder);
    // Here, where running out of memory is reported; the destructor could only drop the text.
    xml.Flush();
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
