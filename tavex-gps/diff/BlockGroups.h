#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "KELTavexNames.h"
#include "listing/GroupForm.h"
#include "listing/ObjectPrinter.h"
#include "plugin/BlockGroupOctets.h"

namespace TavexGps {

// The groups that one block defines, as diff compares them. The last definition of a group
// counts, as a host keeps it, and the form (listing/GroupForm.h) lists the groups in the order of
// KELGroupNames, so that two blocks defining the same groups with the same octets, in any order,
// have the same form byte for byte.
class BlockGroups {
 public:
  void Clear() { Octets.Clear(); }
  // iName is one of KELGroupNames, the only names the plug-in defines.
  void Define(std::string_view iName, std::span<const std::uint8_t> iOctets);
  void AppendForm(std::string& oForm) const;

 private:
  BlockGroupOctets Octets;
};

// The groups of a form, by name, for printing; the octets are borrowed from the form.
struct FormGroups {
  std::array<PrintedGroup, KELGroupNames.size()> Groups;
  std::size_t Count = 0;

  explicit FormGroups(std::string_view iForm);
  std::span<const PrintedGroup> View() const { return std::span(Groups).first(Count); }
};

// The blocks of an object, one after another: each block's form, preceded by its length as four
// bytes. These read and write that framing.
void AppendBlock(std::string& oBlocks, std::string_view iForm);
std::string_view LastBlockForm(std::string_view iBlocks);

}  // namespace TavexGps
