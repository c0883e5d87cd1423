#pragma once

#include <string_view>

#include "io/FlatIndex.h"

namespace TavexGps {

// The ids of the objects diff has compared and let go, as their hashes alone: eight bytes of a
// table at most half full for each, so that an id that comes again after all is noticed.
class SeenIds {
 public:
  void Add(std::string_view iId);
  // True for every id added; true for another only when its hash is that of one added.
  bool MayHold(std::string_view iId) const;

 private:
  static_assert(FlatIndex<NoValue>::kSlotBytes == 8, "a seen id costs its hash alone");
  FlatIndex<NoValue> Hashes{1024};
};

}  // namespace TavexGps
