#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace TavexGps {

// Groups of properties as bytes, the one form that the listing's objects and diff's blocks keep
// them in: for each group, its index in KELGroupNames as one byte, the count of its octets as
// four bytes, then its octets. Inline, as diff writes the form of every block it reads.

// Four bytes of a length, in the machine's own order: the forms never leave the process.
inline void AppendLength(std::string& oText, std::size_t iLength) {
  const auto length = static_cast<std::uint32_t>(iLength);
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);
  oText.append(bytes, sizeof bytes);
}

inline std::uint32_t ReadLength(std::string_view iText, std::size_t iAt) {
  std::uint32_t length = 0;
  std::memcpy(&length, iText.data() + iAt, sizeof length);
  return length;
}

inline void AppendFormGroup(std::string& oForm, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  oForm.push_back(static_cast<char>(iGroup));
  AppendLength(oForm, iOctets.size());
  oForm.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
}

// Calls iVisit(group, octets) for each group of iForm in order; the octets are borrowed from it.
template <typename Visit>
void ForEachFormGroup(std::string_view iForm, const Visit& iVisit) {
  for (std::size_t at = 0; at < iForm.size();) {
    const auto group = static_cast<std::size_t>(static_cast<unsigned char>(iForm[at]));
    const std::uint32_t length = ReadLength(iForm, at + 1);
    iVisit(group, std::span(reinterpret_cast<const std::uint8_t*>(iForm.data() + at + 5), length));
    at += 5 + length;
  }
}

}  // namespace TavexGps
