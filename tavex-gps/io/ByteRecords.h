#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteBuffer.h"

namespace TavexGps {

// A count in a record, seven bits a byte, the lowest first, the last byte's high bit clear:
// lines and the lengths of short texts take a byte or three.
inline void AppendPackedCount(std::string& oPacked, std::size_t iCount) {
  while (iCount >= 0x80) {
    oPacked.push_back(static_cast<char>((iCount & 0x7F) | 0x80));
    iCount >>= 7;
  }
  oPacked.push_back(static_cast<char>(iCount));
}

inline std::size_t ReadPackedCount(std::string_view iPacked, std::size_t& ioAt) {
  std::size_t count = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(iPacked[ioAt++]);
    count |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return count;
  }
}

// Byte strings numbered from 0, one after another in one string, each where it was last
// written: a record that grows while others lie after it moves to the end first, and once the
// bytes its moves left behind pass a third of what the records hold, the string is compacted in
// place. Many small records so take their bytes and twelve more each, the bytes at most a third
// over, whatever order they grow in (a table sorted by its group column grows each object's
// record after all the others).
class ByteRecords {
 public:
  // Where a record lies; its address stays while no record is added (Extend).
  class Place {
    friend class ByteRecords;
    // Twelve bytes, not sixteen: a record's start as two halves.
    std::uint32_t BeginLow = 0;
    std::uint32_t BeginHigh = 0;
    std::uint32_t Size = 0;
  };

  std::size_t Count() const { return Places.size(); }
  // Records numbered below iCount exist from now on, those added empty.
  void Extend(std::size_t iCount);

  std::string_view Record(std::size_t iNumber) const { return Record(Places[iNumber]); }
  std::string_view Record(const Place& iPlace) const {
    // An empty record's start may lie past bytes that a shorter last record gave back.
    return iPlace.Size == 0 ? std::string_view() : Bytes.View().substr(BeginOf(iPlace), iPlace.Size);
  }
  const Place& PlaceOf(std::size_t iNumber) const { return Places[iNumber]; }
  std::size_t NumberOf(const Place& iPlace) const { return static_cast<std::size_t>(&iPlace - Places.data()); }

  // Appends iBytes, which must not lie in the records, to record iNumber.
  void Append(std::size_t iNumber, std::string_view iBytes);
  // Keeps the first iSize bytes of record iNumber.
  void Truncate(std::size_t iNumber, std::size_t iSize);

 private:
  static std::uint64_t BeginOf(const Place& iPlace) { return std::uint64_t{iPlace.BeginHigh} << 32 | iPlace.BeginLow; }
  static void SetBegin(Place& ioPlace, std::uint64_t iBegin) {
    ioPlace.BeginLow = static_cast<std::uint32_t>(iBegin);
    ioPlace.BeginHigh = static_cast<std::uint32_t>(iBegin >> 32);
  }
  bool IsLast(const Place& iPlace) const { return BeginOf(iPlace) + iPlace.Size == Bytes.size(); }
  void Compact();

  ByteBuffer Bytes;
  std::vector<Place> Places;
  std::uint64_t LeftBehind = 0;  // bytes of Bytes that no record holds
};

}  // namespace TavexGps
