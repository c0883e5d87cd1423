/*
 * Builds the comparable form of a block's groups, reads it back for printing, and frames several
 * forms in one string.
 */
#include "diff/BlockGroups.h"

#include "KELTavexNames.h"

namespace TavexGps {

void BlockGroups::Define(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  const std::optional<KELGroup> found = KELFindGroup(iName);
  if (!found) return;
  Octets.Define(static_cast<std::size_t>(*found), iOctets);
}

void BlockGroups::AppendForm(std::string& oForm) const {
  // Going by group index, not by order of definition, is what makes equal blocks give equal bytes.
  for (std::size_t group = 0; group < BlockGroupOctets::kGroups; ++group) {
    if (Octets.Has(group)) AppendFormGroup(oForm, group, Octets.OctetsOf(group));
  }
}

FormGroups::FormGroups(std::string_view iForm) {
  ForEachFormGroup(iForm, [this](std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
    if (Count < Groups.size()) Groups[Count++] = {KELGroupNames[iGroup], iOctets};
  });
}

void AppendBlock(std::string& oBlocks, std::string_view iForm) {
  AppendLength(oBlocks, iForm.size());
  oBlocks.append(iForm);
}

// Steps from length to length: forms of 3 and 5 bytes start at 0 and 7, and the view returned
// begins at 11. Without blocks it is empty.
std::string_view LastBlockForm(std::string_view iBlocks) {
  std::string_view last;
  for (std::size_t at = 0; at + 4 <= iBlocks.size();) {
    const std::uint32_t length = ReadLength(iBlocks, at);
    last = iBlocks.substr(at + 4, length);
    at += 4 + length;
  }
  return last;
}

}  // namespace TavexGps
