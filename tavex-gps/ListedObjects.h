#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "ListingReader.h"

namespace TavexGps {

// The objects of a listing as apply uses them: by id, the block that the plug-in saves for each,
// and whether the document has the object. Memory grows with the listing.
class ListedObjects {
 public:
  struct Object {
    // What SaveProperties writes for the listed groups, one element a line, the lines ended by
    // line feeds but the last, indented from the block's own start; empty when it writes nothing.
    std::string Block;
    bool Found = false;
  };

  // Reads the listing to its end, saving each object through iPlugin; false at the first error,
  // which iReader then holds. An id listed again takes the groups of its last listing.
  bool Read(ListingReader& ioReader, KELOsmTavex::Plugin& iPlugin);

  bool Empty() const { return Objects.empty(); }
  Object* Find(std::string_view iId) {
    if (Objects.empty()) return nullptr;
    const auto found = Objects.find(iId);
    return found != Objects.end() ? &found->second : nullptr;
  }

  struct ObjectLine {
    std::size_t Line;
    std::string_view Id;
  };
  // The object lines, in listing order, whose object the document does not have.
  std::vector<ObjectLine> Missing() const;

 private:
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view iId) const { return std::hash<std::string_view>()(iId); }
  };

  std::unordered_map<std::string, Object, IdHash, std::equal_to<>> Objects;
  std::vector<std::pair<std::size_t, const std::string*>> Lines;
};

}  // namespace TavexGps
