/*
 * Packs a group as index, length and octets: three octets take 1 + 4 + 3 = 8 bytes.
 */
#include "listing/GroupForm.h"

#include <cstring>

namespace TavexGps {

void AppendFormGroup(std::string& oForm, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  oForm.push_back(static_cast<char>(iGroup));
  AppendLength(oForm, iOctets.size());
  oForm.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
}

void AppendLength(std::string& oText, std::size_t iLength) {
  const auto length = static_cast<std::uint32_t>(iLength);
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);
  oText.append(bytes, sizeof bytes);
}

// Copied bytewise because iAt need not be aligned; the caller makes sure that four bytes follow
// it.
std::uint32_t ReadLength(std::string_view iText, std::size_t iAt) {
  std::uint32_t length = 0;
  std::memcpy(&length, iText.data() + iAt, sizeof length);
  return length;
}

}  // namespace TavexGps
