#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ApplyEdits.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"
#include "words/ObjectEdits.h"

namespace TavexGps {

// One change that set makes: GROUP.ATTRIBUTE and its value ("-" drops the attribute).
struct Assignment {
  std::string_view Name;
  std::string_view Value;
};

// What is wrong with the assignment at Index: in its name or value as written (Written), or in
// what the load path makes of the value.
struct AssignmentFault {
  std::size_t Index = 0;
  bool Written = true;
  std::string What;
};

// The edits that iAssignments make, one for each group named, in the order named, each value
// checked through the load path with ioWords; the first mistake instead.
std::optional<AssignmentFault> ReadAssignments(std::span<const Assignment> iAssignments, GroupWords& ioWords,
                                               std::vector<GroupEdit>& oEdits);

// set's edits: ioListed holds iPatterns, matched against ids as shell wildcards, and oRows gives
// each pattern iEdits. The objects are those of an element that holds a block, and nothing is
// written to standard output unless every pattern matches.
ApplyEdits SetEdits(std::span<const std::string> iPatterns, const std::vector<GroupEdit>& iEdits,
                    ListedObjects& ioListed, ObjectEdits& oRows);

}  // namespace TavexGps
