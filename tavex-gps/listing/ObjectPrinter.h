#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/OutputBuffer.h"
#include "listing/OutputFormat.h"
#include "plugin/BlockLoader.h"
#include "words/GroupWords.h"

namespace TavexGps {

// How load prints the blocks it finds, each as the object it names: as listing lines, as JSON
// Lines, or as rows of the table in words, which ioWords makes (with a plug-in object that the
// loader does not use: it saves while the loader's object defines). What it prints goes out at an
// element's end once enough waits; the table's rows wait for a batch of blocks, or WriteBatch.
std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, OutputBuffer& ioOutput, GroupWords& ioWords);
// The same printer writing to oText, for a job whose text a writer puts out later.
std::unique_ptr<BlockReceiver> MakeObjectPrinter(OutputFormat iFormat, std::string& oText, GroupWords& ioWords);

// One group of an object printed whole, as diff prints objects.
struct PrintedGroup {
  std::string_view Name;
  std::span<const std::uint8_t> Octets;
};

// Appends one object as load prints it, in iFormat, with iRemark after it: the comment of its
// object line ("object 7 # changed"), or the member "change" of its JSON line. Returns false when
// the listing form cannot carry the id, which is then printed changed as load prints it.
bool AppendRemarkedObject(OutputFormat iFormat, std::string& oText, std::string_view iId,
                          std::span<const PrintedGroup> iGroups, std::string_view iRemark);

// What is said of an id that the listing form cannot carry, which a printer then prints changed
// (its StartBlock, or AppendRemarkedObject, returned false).
std::string ChangedIdWarning(std::string_view iId);

}  // namespace TavexGps
