/*
 * Turns a listing into saved blocks by id and tells which ids stayed unfound. Read gathers one
 * object's groups at a time in a single reused object and saves it when the next object line or
 * the listing's end arrives; Missing later goes by each entry's Found flag.
 */
#include "ListedObjects.h"

#include "KELOmxTextStream.h"
#include "KELTavexNames.h"
#include "StandInObject.h"

namespace TavexGps {

namespace {

// The block as the plug-in saves it for iObject, without the line end after its last line.
std::string SavedBlock(KELOsmTavex::Plugin& iPlugin, StandIn::Object& iObject) {
  std::string block;
  {
    KELOmxTextStream xml(block);
    iPlugin.SaveProperties(xml, &iObject);
  }
  if (!block.empty() && block.back() == '\n') block.pop_back();
  return block;
}

}  // namespace

bool ListedObjects::Read(ListingReader& ioReader, KELOsmTavex::Plugin& iPlugin) {
  StandIn::Object object;
  Object* current = nullptr;
  // Must run before object is cleared, and does nothing before the first object line.
  const auto save = [&] {
    if (current != nullptr) current->Block = SavedBlock(iPlugin, object);
  };
  ListingItem item;
  while (ioReader.Next(item)) {
    if (item.Type == ListingItem::Kind::Object) {
      save();
      const auto [entry, added] = Objects.try_emplace(std::string(item.Id));
      current = &entry->second;
      // The pointer to the key stays valid because an unordered_map never moves its elements, even
      // on a rehash.
      Lines.emplace_back(ioReader.LineNumber(), &entry->first);
      object.Clear();
    } else {
      object.AssignProperty(KELGroupNames[item.Group], item.Octets);
    }
  }
  if (ioReader.Failed()) return false;
  save();
  return true;
}

std::vector<ListedObjects::ObjectLine> ListedObjects::Missing() const {
  std::vector<ObjectLine> missing;
  for (const auto& [line, id] : Lines) {
    if (!Objects.find(*id)->second.Found) missing.push_back({line, *id});
  }
  return missing;
}

}  // namespace TavexGps
