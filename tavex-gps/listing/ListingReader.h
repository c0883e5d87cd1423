#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "io/InputFault.h"
#include "io/LineReader.h"

namespace TavexGps {

// One line of a property listing that carries something: an object, or a group of the current one.
struct ListingItem {
  enum class Kind { Object, Group };
  Kind Type = Kind::Object;
  std::string_view Id;                   // of an object
  std::size_t Group = 0;                 // of a group: its index in KELGroupNames
  std::span<const std::uint8_t> Octets;  // of a group
};

// Reads a property listing ("object <id>" lines, each followed by its group lines) and checks it
// as it goes. Items borrow from the reader and stay valid until the next call.
class ListingReader {
 public:
  explicit ListingReader(ByteSource& iSource, std::size_t iChunkSize = LineReader::kDefaultChunkSize);

  // The next item; false at the end of the listing, or at the first error (then Failed()).
  bool Next(ListingItem& oItem);

  // The line of the item last returned.
  std::size_t LineNumber() const { return Lines.LineNumber(); }

  // Refuses the item last returned, which the caller found wrong: the reader fails with
  // iText at that item's line. Returns false.
  bool Refuse(std::string iText) { return Fail(std::move(iText)); }

  bool Failed() const { return !Failure.Text.empty(); }
  // Where the error is (its line, and for a group given twice the line that gave it first) and
  // what is wrong with it; the fault names no file, which its caller knows.
  const InputFault& Error() const { return Failure; }

 private:
  // Each returns false after setting Failure.
  bool ReadObject(std::span<const std::string_view> iTokens, ListingItem& oItem);
  bool ReadGroup(std::span<const std::string_view> iTokens, ListingItem& oItem);
  bool Fail(std::string iText, std::size_t iEarlier = 0);

  LineReader Lines;
  std::vector<std::string_view> Tokens;
  std::vector<std::uint8_t> Octets;
  bool InObject = false;
  // The line on which the current object gave each group, 0 for a group it has not given.
  std::array<std::size_t, 6> GroupLines{};
  InputFault Failure;
};

}  // namespace TavexGps
