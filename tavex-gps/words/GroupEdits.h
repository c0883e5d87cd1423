#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "KELTavexNames.h"
#include "words/GroupWords.h"

namespace TavexGps {

// What a row of a table, or a value of set, does to one attribute of a group.
struct WordEdit {
  enum class Kind : std::uint8_t {
    Keep,  // an empty cell: the attribute stays as the document has it
    Drop,  // "-": the attribute goes
    Give,  // any other text, which replaces the attribute's
  };
  Kind Type = Kind::Keep;
  std::string Text;  // of Give
};

// One group's edit, all six attributes.
struct GroupEdit {
  KELGroup Group = KELGroup::Global;
  std::array<WordEdit, kWordCount> Words{};
};

// The texts an edit gives, the others absent: what the group is made of when the block lacks it.
GroupTexts GivenTexts(const GroupEdit& iEdit);

// A block's groups: each group's octets as the block defines it (the last definition counting),
// or none.
using BlockGroupOctets = std::array<std::optional<std::vector<std::uint8_t>>, KELGroupNames.size()>;

// Applies iEdits to ioGroups: each edited group becomes what the load path makes of its texts
// after the edit (those the save path writes for its octets, edited), and a group the block lacks
// is made from the edit's texts alone. A group whose texts the edit leaves as they are, or whose
// octets come out the same, keeps its octets. Returns whether any group changed. The edits' texts
// must load (checked with GivenTexts when they were read).
bool ApplyGroupEdits(GroupWords& ioWords, std::span<const GroupEdit> iEdits, BlockGroupOctets& ioGroups);

}  // namespace TavexGps
