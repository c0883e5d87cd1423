#include "diff/SeenIds.h"

#include <optional>

#include "diff/ObjectStore.h"

namespace TavexGps {

namespace {

// Any value of a hash will do: the hash is all that is kept.
constexpr auto kAnyValue = [](NoValue) { return true; };

}  // namespace

void SeenIds::Add(std::string_view iId) {
  Hashes.FindOrAdd(IdHash(iId), kAnyValue, [] { return std::optional<NoValue>(NoValue{}); });
}

bool SeenIds::MayHold(std::string_view iId) const {
  return Hashes.Size() > 0 && Hashes.Find(IdHash(iId), kAnyValue) != nullptr;
}

}  // namespace TavexGps
