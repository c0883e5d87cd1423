#include "diff/BlockGroups.h"

#include <cstring>

#include "KELTavexNames.h"

namespace TavexGps {

void BlockGroups::Define(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  const std::optional<KELGroup> found = KELFindGroup(iName);
  if (!found) return;
  const auto group = static_cast<std::size_t>(*found);
  Octets[group].assign(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
  Defined[group] = true;
}

void BlockGroups::AppendForm(std::string& oForm) const {
  for (std::size_t group = 0; group < Octets.size(); ++group) {
    if (!Defined[group]) continue;
    oForm.push_back(static_cast<char>(group));
    AppendLength(oForm, Octets[group].size());
    oForm.append(Octets[group]);
  }
}

FormGroups::FormGroups(std::string_view iForm) {
  for (std::size_t at = 0; at < iForm.size() && Count < Groups.size();) {
    const auto group = static_cast<std::size_t>(iForm[at]);
    const std::uint32_t length = ReadLength(iForm, at + 1);
    const std::string_view octets = iForm.substr(at + 5, length);
    Groups[Count++] = {KELGroupNames[group],
                       std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size())};
    at += 5 + length;
  }
}

void AppendBlock(std::string& oBlocks, std::string_view iForm) {
  AppendLength(oBlocks, iForm.size());
  oBlocks.append(iForm);
}

std::string_view LastBlockForm(std::string_view iBlocks) {
  std::string_view last;
  for (std::size_t at = 0; at + 4 <= iBlocks.size();) {
    const std::uint32_t length = ReadLength(iBlocks, at);
    last = iBlocks.substr(at + 4, length);
    at += 4 + length;
  }
  return last;
}

void AppendLength(std::string& oText, std::size_t iLength) {
  const auto length = static_cast<std::uint32_t>(iLength);
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);
  oText.append(bytes, sizeof bytes);
}

std::uint32_t ReadLength(std::string_view iText, std::size_t iAt) {
  std::uint32_t length = 0;
  std::memcpy(&length, iText.data() + iAt, sizeof length);
  return length;
}

}  // namespace TavexGps
