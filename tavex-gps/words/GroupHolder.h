#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "KELIProperty.h"
#include "KELOsmTavexPlugin.h"
#include "KELTavexNames.h"

namespace TavexGps {

// The object whose groups GroupWords has the plug-in save: at most one octet sequence for each
// group, found by the group's name. The plug-in asks for the six groups in the same order for
// every object, and the holder answers each question in the same steps whatever it holds, so
// that the processor predicts them; only whether the group is there differs.
class GroupHolder final : public IUnknown, public KELIProperty {
 public:
  void Clear() { Present.fill(false); }
  // The holder sees the caller's octets, which must stay until the save is done: it copies them
  // only into the any that the plug-in asks for them with.
  void Assign(KELGroup iGroup, std::span<const std::uint8_t> iOctets);

  void* QueryInterface(const char* iInterfaceName) override;
  HRESULT GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) override;

 private:
  std::array<std::span<const std::uint8_t>, KELGroupNames.size()> Octets;
  std::array<bool, KELGroupNames.size()> Present{};
};

// The block that ioPlugin saves for ioHolder, in oBlock, whose old text it replaces: one element
// a line, the last line ended too.
void SaveHolderGroups(KELOsmTavex::Plugin& ioPlugin, GroupHolder& ioHolder, std::string& oBlock);

}  // namespace TavexGps
