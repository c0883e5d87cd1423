#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace TavexGpsPython {

// The lines of a listing or table that a script's items (objects, rows) were written as: which
// item a line of the reader's message belongs to, so that the message can name the item.
class ItemLines {
 public:
  // The next item starts on line iLine, after those before it.
  void Start(std::size_t iLine) { Firsts.push_back(iLine); }
  std::size_t Count() const { return Firsts.size(); }
  // The place of the item that line iLine belongs to, the first item for lines before any.
  std::size_t ItemAt(std::size_t iLine) const {
    const auto after = std::upper_bound(Firsts.begin(), Firsts.end(), iLine);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - Firsts.begin(), 1) - 1);
  }

 private:
  std::vector<std::size_t> Firsts;
};

}  // namespace TavexGpsPython
