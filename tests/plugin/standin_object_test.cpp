// The stand-in host's modelled object as the plug-in asks it for groups: by exact name, whatever
// the name's length and wherever a near name differs from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StandInObject.h"

namespace {

std::vector<std::uint8_t> OctetsFound(StandIn::Object& iObject, const std::string& iName) {
  CORBAAny value;
  if (!KELSucceeded(iObject.GetPropertyValue(KELUnicodeString(iName.c_str()), value))) return {};
  _SEQUENCE_octet octets;
  value >> octets;
  std::vector<std::uint8_t> found;
  for (int n = 0; n < octets.length(); ++n) found.push_back(octets[n]);
  return found;
}

TEST(StandInObject, FindsAGroupOnlyByItsWholeName) {
  for (std::size_t length = 1; length <= 20; ++length) {
    std::string name;
    for (std::size_t n = 0; n < length; ++n) name.push_back(static_cast<char>('a' + n));
    StandIn::Object object;
    // Names one octet off, at the first, a middle and the last place, and one octet short and long.
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string near = name;
      near[at] = 'Z';
      object.SetProperty(near, {1});
    }
    object.SetProperty(name.substr(0, length - 1), {2});
    object.SetProperty(name + "z", {3});
    EXPECT_EQ(OctetsFound(object, name), std::vector<std::uint8_t>{}) << name;
    object.SetProperty(name, {4, 5});
    EXPECT_EQ(OctetsFound(object, name), (std::vector<std::uint8_t>{4, 5})) << name;
  }
}

}  // namespace
