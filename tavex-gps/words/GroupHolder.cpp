#include "words/GroupHolder.h"

#include <optional>
#include <string_view>

#include "KELOmxTextStream.h"

namespace TavexGps {

void GroupHolder::Assign(KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  const auto group = static_cast<std::size_t>(iGroup);
  Octets[group] = iOctets;
  Present[group] = true;
}

void* GroupHolder::QueryInterface(const char* iInterfaceName) {
  if (std::string_view(iInterfaceName) == KELIProperty::InterfaceName) return static_cast<KELIProperty*>(this);
  return nullptr;
}

HRESULT GroupHolder::GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) {
  const std::optional<KELGroup> group =
      KELFindGroup(std::string_view(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar())));
  if (!group || !Present[static_cast<std::size_t>(*group)]) return E_FAIL;
  const std::span<const std::uint8_t> octets = Octets[static_cast<std::size_t>(*group)];
  oValue.AssignOctets(static_cast<int>(octets.size()), octets.data());
  return S_OK;
}

void SaveHolderGroups(KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder, std::string& oBlock) {
  oBlock.clear();
  // A stream that writes into a string takes nothing from the heap for a block's few hundred
  // octets, so each save has one of its own, which a save cut short cannot leave inside its block.
  KELOmxTextStream xml(oBlock);
  ioPlugin.SaveProperties(xml, &ioHolder);
  // Here, where running out of memory is reported; the destructor could only drop the text.
  xml.Flush();
}

}  // namespace TavexGps
