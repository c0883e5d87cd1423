/*
 * Builds the inputs and the expected text that the save tests compare. Groups given as raw or
 * hexadecimal octets become host objects through ObjectWith, and Block spells out the document
 * expected for a list of elements. SampleObjects lines up systematic cases first and random ones
 * after them. SaveEach runs such a list through one plug-in, so a result's index leads back to its
 * object.
 */
#include "SaveSamples.h"

#include <array>
#include <random>

namespace {

// VPGlobal is left out because its second octet holds flags instead of a field mask; SampleObjects
// covers those in a loop of their own.
constexpr std::array<const char*, 5> kElementGroups = {"VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};
constexpr std::array<const char*, 6> kAllGroups = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};

// A version-4 record for iMask whose fields vary with the mask, so that line types and symbols
// with and without names, thickness numbers above 63 and colours below 16 all occur.
std::vector<std::uint8_t> RecordForMask(std::uint8_t iMask) {
  // Fields follow in the order of their mask bits, so mask 0x19 gives 84 19 43 0b ff 05 08: colour
  // 43 0b ff, line type 25 % 10 = 5, thickness number 0x19 ^ 0x11 = 8. Bits 0x40 and 0x80 add no
  // octets.
  std::vector<std::uint8_t> octets{0x84, iMask};
  if (iMask & 0x01) {
    octets.push_back(static_cast<std::uint8_t>(iMask ^ 0x5a));
    octets.push_back(0x0b);
    octets.push_back(0xff);
  }
  if (iMask & 0x02) octets.push_back(static_cast<std::uint8_t>(255 - iMask));
  if (iMask & 0x04) octets.push_back(static_cast<std::uint8_t>(iMask % 12));
  if (iMask & 0x08) octets.push_back(static_cast<std::uint8_t>(iMask % 10));
  if (iMask & 0x10) octets.push_back(static_cast<std::uint8_t>(iMask ^ 0x11));
  if (iMask & 0x20) octets.push_back(static_cast<std::uint8_t>(iMask ^ 0x1b));
  return octets;
}

std::vector<std::uint8_t> RandomSequence(std::mt19937& ioRandom) {
  static constexpr std::array<std::uint8_t, 9> kHeaders = {0x84, 0x84, 0x84, 0x04, 0x80, 0x81, 0x82, 0x83, 0x85};
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> octet(0, 255);
  // The upper bound is inclusive: of the ten values, 0 to 8 pick a header and 9 keeps the random
  // first octet.
  std::uniform_int_distribution<std::size_t> header(0, kHeaders.size());
  std::vector<std::uint8_t> octets(static_cast<std::size_t>(length(ioRandom)));
  for (auto& value : octets) value = static_cast<std::uint8_t>(octet(ioRandom));
  // Mostly known headers, so that the octets after them are read; sometimes any octet at all.
  const std::size_t choice = header(ioRandom);
  if (!octets.empty() && choice < kHeaders.size()) octets[0] = kHeaders[choice];
  return octets;
}

}  // namespace

StandIn::Object ObjectWith(const StoredGroups& iGroups) {
  StandIn::Object object;
  for (const auto& group : iGroups) object.SetProperty(group.Name, group.Octets);
  return object;
}

StandIn::Object ObjectWith(const std::vector<HexGroup>& iGroups) {
  StandIn::Object object;
  for (const auto& group : iGroups) object.SetProperty(group.Name, Octets(group.Octets));
  return object;
}

std::string Block(const std::vector<std::string>& iElements) {
  if (iElements.empty()) return {};
  std::string block(kWrapperStart);
  for (const auto& element : iElements) block += "  " + element + "\n";
  return block + "</Plugin>\n";
}

std::vector<StoredGroups> SampleObjects() {
  // Indices are fixed: 0 to 255 are the flags, 256 to 261 the older records, 262 to 1541 the masks
  // group by group, 1542 to 2141 the random objects. VPMesh with mask 3 is object 265.
  std::vector<StoredGroups> objects;
  for (int flags = 0; flags < 256; ++flags) {
    const auto value = static_cast<std::uint8_t>(flags);
    objects.push_back({{"VPGlobal", (value & 0x04) ? std::vector<std::uint8_t>{0x84, value, 0x5a, 0x01}
                                                   : std::vector<std::uint8_t>{0x84, value, 0x00}}});
  }
  for (const char* legacy : {"80 00 91", "80 c0 91", "81 c0 91", "81 00 91", "82 29", "83 ff 00 77"}) {
    objects.push_back({{"VPGlobal", Octets(legacy)}});
  }
  for (const char* group : kElementGroups) {
    for (int mask = 0; mask < 256; ++mask) objects.push_back({{group, RecordForMask(static_cast<std::uint8_t>(mask))}});
  }
  // The fixed seed repeats the same objects on every run; a draw added or removed below changes
  // the random objects after it.
  std::mt19937 random(20240611);
  std::bernoulli_distribution has(0.5);
  for (int i = 0; i < 600; ++i) {
    StoredGroups object;
    for (const char* group : kAllGroups) {
      if (has(random)) object.push_back({group, RandomSequence(random)});
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

std::vector<std::string> SaveEach(PluginUnderTest& iPlugin, const std::vector<StoredGroups>& iObjects) {
  std::vector<std::string> documents;
  documents.reserve(iObjects.size());
  for (const auto& groups : iObjects) {
    StandIn::Object object = ObjectWith(groups);
    documents.push_back(iPlugin.Save(object));
  }
  return documents;
}
