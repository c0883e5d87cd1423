#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TavexGps {

// Groups of properties as bytes, the one form that the listing's objects and diff's blocks keep
// them in: for each group, its index in KELGroupNames as one byte, the count of its octets as
// four bytes, then its octets.
void AppendFormGroup(std::string& oForm, std::size_t iGroup, std::span<const std::uint8_t> iOctets);

// Calls iVisit(group, octets) for each group of iForm in order; the octets are borrowed from it.
template <typename Visit>
void ForEachFormGroup(std::string_view iForm, const Visit& iVisit);

// Four bytes of a length, in the machine's own order: the forms never leave the process.
void AppendLength(std::string& oText, std::size_t iLength);
std::uint32_t ReadLength(std::string_view iText, std::size_t iAt);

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
