#include "LoadCase.h"

#include <gtest/gtest.h>

void PrintTo(const LoadCase& iCase, std::ostream* oStream) {
  *oStream << iCase.Name;
  for (const auto& [name, value] : iCase.Attributes) *oStream << " " << name << "=\"" << value << "\"";
}

StandIn::Attributes AttributesOf(const LoadCase& iCase) {
  StandIn::Attributes attributes;
  for (const auto& [name, value] : iCase.Attributes) attributes.Add(name, value);
  return attributes;
}

void ExpectDefines(PluginUnderTest& iPlugin, const LoadCase& iCase) {
  const auto defined = iPlugin.Load(iCase.Name, AttributesOf(iCase));
  ASSERT_EQ(defined.size(), 1u);
  EXPECT_EQ(defined[0].Name, iCase.Name);
  EXPECT_EQ(Hex(defined[0].Octets), iCase.Octets);
}
