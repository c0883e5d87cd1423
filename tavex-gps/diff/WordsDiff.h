#pragma once

#include <string>
#include <string_view>

#include "listing/TableForm.h"
#include "words/GroupWords.h"

namespace TavexGps {

// diff in words: a table in iForm (as load --format csv or xlsx writes one) of the attributes whose
// texts differ between the two sides of an object. The header, after a byte-order mark when iMark.
void AppendWordsDiffHeader(std::string& oText, const TableForm& iForm, bool iMark);

// One row per attribute, for each group of either form (BlockGroups) in group order, whose text
// the save path writes otherwise for the two: "changed" when both have the attribute, "added" when
// only iNewForm has it, "removed" when only iOldForm has it; an absent attribute is an empty cell.
// An empty form stands for an object that side does not have.
void AppendWordsDiff(std::string& oText, const TableForm& iForm, std::string_view iId, std::string_view iOldForm,
                     std::string_view iNewForm, GroupWords& ioWords);

}  // namespace TavexGps
