/*
 * Keeps many growing byte strings in one shared buffer. Append extends the last record in place
 * and copies another to the end first, leaving a gap counted in LeftBehind. Truncate can leave
 * gaps too, and Compact closes them by sliding the records down.
 */
#include "io/ByteRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace TavexGps {

static_assert(sizeof(ByteRecords::Place) == 12, "a record costs twelve bytes beside its own");

void ByteRecords::Extend(std::size_t iCount) {
  // Compact sorts the records by 32-bit numbers.
  if (iCount > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (iCount > Places.size()) Places.resize(iCount);
}

void ByteRecords::Append(std::size_t iNumber, std::string_view iBytes) {
  if (iBytes.empty()) return;
  if (std::numeric_limits<std::uint32_t>::max() - Places[iNumber].Size < iBytes.size()) throw std::bad_alloc();
  const std::uint32_t size = Places[iNumber].Size;
  // The copy about to be left counts too: with 100 bytes in the buffer and 10 left behind, moving
  // a record of 16 compacts first, since 26 * 4 > 100.
  if (!IsLast(Places[iNumber]) && (LeftBehind + size) * 4 > Bytes.size()) Compact();
  Place& place = Places[iNumber];
  const std::size_t end = Bytes.size();
  // Asked anew, since Compact makes a record last when only gaps lay after it.
  const bool moves = !IsLast(place);
  Bytes.Reserve(end + (moves ? size : 0) + iBytes.size());
  if (moves) {
    // Reserved first, so that the bytes copied are where the buffer now is.
    std::memcpy(Bytes.data() + end, Bytes.data() + BeginOf(place), size);
    SetBegin(place, end);
    LeftBehind += size;
  }
  std::memcpy(Bytes.data() + BeginOf(place) + size, iBytes.data(), iBytes.size());
  Bytes.SetSize(BeginOf(place) + size + iBytes.size());
  place.Size += static_cast<std::uint32_t>(iBytes.size());
}

void ByteRecords::Truncate(std::size_t iNumber, std::size_t iSize) {
  Place& place = Places[iNumber];
  if (iSize >= place.Size) return;
  if (IsLast(place)) {
    Bytes.SetSize(BeginOf(place) + iSize);
  } else {
    LeftBehind += place.Size - iSize;
  }
  place.Size = static_cast<std::uint32_t>(iSize);
}

void ByteRecords::Compact() {
  std::vector<std::uint32_t> order;
  for (std::size_t number = 0; number < Places.size(); ++number) {
    if (Places[number].Size != 0) order.push_back(static_cast<std::uint32_t>(number));
  }
  std::sort(order.begin(), order.end(), [this](std::uint32_t iLeft, std::uint32_t iRight) {
    return BeginOf(Places[iLeft]) < BeginOf(Places[iRight]);
  });
  // In the order they lie, each record moves down to where the one before it ends.
  std::uint64_t end = 0;
  for (const std::uint32_t number : order) {
    Place& place = Places[number];
    // The ranges may overlap, as when 8 bytes at 10 move to 4.
    std::memmove(Bytes.data() + end, Bytes.data() + BeginOf(place), place.Size);
    SetBegin(place, end);
    end += place.Size;
  }
  // Empty records were not sorted; placed at the end, they count as last until another record
  // grows.
  for (Place& place : Places) {
    if (place.Size == 0) SetBegin(place, end);
  }
  Bytes.SetSize(end);
  LeftBehind = 0;
}

}  // namespace TavexGps
