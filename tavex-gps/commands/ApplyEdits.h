#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/CommandSetup.h"
#include "commands/Commands.h"
#include "listing/ListedObjects.h"
#include "words/GroupEdits.h"

namespace TavexGps {

// What apply and set write into a document: the objects, and for a table in words their rows,
// by ListedObjects::Object::Number (null for a listing, whose groups replace the blocks').
struct ApplyEdits {
  ListedObjects& Listed;
  const std::vector<std::vector<GroupEdit>>* Rows = nullptr;
  // Whether an element with a listed id that holds no block gets one.
  bool IntoElements = true;
  // What is said of an object that the document does not have.
  std::function<std::string(const ListedObjects::ObjectLine&)> NotFound;
};

// Writes the run's document with iEdits, to standard output or to the file that --in-place or -o
// name, which is replaced only when the whole run succeeds, and returns the exit status. With
// rows, oBlocksChanged counts the blocks they changed.
int WriteAppliedDocument(const CommandOptions& iOptions, CommandRun& ioRun, const ApplyEdits& iEdits,
                         std::uint64_t& oBlocksChanged);

}  // namespace TavexGps
