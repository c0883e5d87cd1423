#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteRecords.h"
#include "words/GroupEdits.h"

namespace TavexGps {

// The group edits of many objects, by object number, in memory close to the texts they give:
// each object's edits are packed into bytes (the group, then for each attribute its kind and,
// where it has them, its line and texts), a record of ByteRecords, and unpacked only when its
// block is met. A table of a million rows would otherwise hold six strings and their room for
// every row.
class ObjectEdits {
 public:
  // The edits of object iNumber (numbered from 0), unpacked to be read or changed; the object
  // edited before is packed again. Valid until the next call.
  std::vector<GroupEdit>& Editing(std::size_t iNumber);
  // Packs the object being edited; then Unpack gives every object's edits.
  void Finish();

  // The edits of object iNumber into oEdits; none for an object that has none. From any thread.
  void Unpack(std::size_t iNumber, std::vector<GroupEdit>& oEdits) const;
  std::size_t Objects() const { return Packed.Count(); }

 private:
  void Pack(const std::vector<GroupEdit>& iEdits);

  ByteRecords Packed;
  std::string Packing;  // the record being packed
  std::vector<GroupEdit> Unpacked;
  std::size_t UnpackedNumber = 0;
  bool Unpacking = false;
};

}  // namespace TavexGps
