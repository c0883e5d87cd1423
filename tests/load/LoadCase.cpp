/*
 * Turns a load case into the plug-in's input and checks the result. ExpectDefines passes the
 * attributes built by AttributesOf to Load and compares the single definition, as hexadecimal
 * text, with the case; PrintTo writes the case for GoogleTest's messages, with long attribute
 * texts shortened.
 */
#include "LoadCase.h"

#include <gtest/gtest.h>

namespace {

// Texts of a megabyte stay out of test listings and failure messages: their start and length say enough.
constexpr std::size_t kLongestPrinted = 40;

void PrintText(std::string_view iText, std::ostream* oStream) {
  if (iText.size() <= kLongestPrinted) {
    *oStream << iText;
  } else {
    *oStream << iText.substr(0, kLongestPrinted) << "... (" << iText.size() << " characters)";
  }
}

}  // namespace

void PrintTo(const LoadCase& iCase, std::ostream* oStream) {
  *oStream << iCase.Name;
  for (const auto& [name, value] : iCase.Attributes) {
    *oStream << " " << name << "=\"";
    PrintText(value, oStream);
    *oStream << "\"";
  }
}

StandIn::Attributes AttributesOf(const LoadCase& iCase) {
  StandIn::Attributes attributes;
  for (const auto& [name, value] : iCase.Attributes) attributes.Add(name, value);
  return attributes;
}

void ExpectDefines(PluginUnderTest& iPlugin, const LoadCase& iCase) {
  const auto defined = iPlugin.Load(iCase.Name, AttributesOf(iCase));
  // ASSERT_EQ returns on a mismatch, so defined[0] is not read from an empty list.
  ASSERT_EQ(defined.size(), 1u);
  EXPECT_EQ(defined[0].Name, iCase.Name);
  EXPECT_EQ(Hex(defined[0].Octets), iCase.Octets);
}
