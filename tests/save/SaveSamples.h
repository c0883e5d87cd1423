#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PluginUnderTest.h"

// What the save tests share: objects made from their groups, the exact block a save writes around
// its elements, and a broad set of sample objects for the checks that look at many saves at once.

// One property group as the host stores it: its name and its octet sequence.
struct StoredGroup {
  std::string Name;
  std::vector<std::uint8_t> Octets;
};
using StoredGroups = std::vector<StoredGroup>;

// A group given as hexadecimal octets ("84 01 ff 00 00"), as the tables of cases give them.
struct HexGroup {
  const char* Name;
  const char* Octets;
};

StandIn::Object ObjectWith(const StoredGroups& iGroups);
StandIn::Object ObjectWith(const std::vector<HexGroup>& iGroups);

// The start tag of the wrapper, as every block opens.
inline constexpr std::string_view kWrapperStart =
    "<Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"http://tavex.example.org/xsd/Tavex.xsd\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// The block holding iElements, one a line, or nothing when there are none.
std::string Block(const std::vector<std::string>& iElements);

// Objects covering every GlobalFlags value, every Mask of every element group with varied field
// values, older versions, and seeded random octet sequences of every kind the host may store
// (empty, truncated, multi-record, unknown versions).
std::vector<StoredGroups> SampleObjects();

// Each sample object saved by one plug-in object, in order.
std::vector<std::string> SaveEach(PluginUnderTest& iPlugin, const std::vector<StoredGroups>& iObjects);
