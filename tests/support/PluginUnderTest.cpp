/*
 * Creates one plug-in instance through the library's exported factory; every Save and Load then
 * works on that same instance. Octets and Hex convert between bytes and their hex text.
 */
#include "PluginUnderTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "KELTavexGraphicPropertyExports.h"

PluginUnderTest::PluginUnderTest() {
  std::string error;
  if (!LibraryHandle.Open(LibraryPath(), error)) throw std::runtime_error("cannot open the plug-in: " + error);
  const auto create = LibraryHandle.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
  if (create == nullptr) throw std::runtime_error("the plug-in has no KELTavexGraphicPropertyNew");
  Instance.reset(create());
}

// Members are destroyed in reverse order of declaration, so Instance goes before the LibraryHandle
// its code came from.
PluginUnderTest::~PluginUnderTest() = default;

std::string PluginUnderTest::LibraryPath() { return TAVEX_PLUGIN_PATH; }

std::string PluginUnderTest::Save(StandIn::Object& iObject) {
  std::string xml;
  {
    // The inner scope ends the stream before xml is returned, so anything it writes on destruction
    // is included.
    KELOmxTextStream stream(xml);
    Instance->SaveProperties(stream, &iObject);
  }
  return xml;
}

std::vector<StandIn::RecordingLoader::Definition> PluginUnderTest::Load(const char* iName,
                                                                        StandIn::Attributes iAttributes) {
  StandIn::RecordingLoader loader;
  const KELUnicodeString name(iName);
  // Clears what an earlier Load left in the shared instance; a failed step is recorded and the
  // later ones still run.
  EXPECT_EQ(Instance->ResetValues(), S_OK);
  EXPECT_EQ(Instance->ReadElement(nullptr, name, nullptr, iAttributes), S_OK);
  EXPECT_EQ(Instance->DefineElement(nullptr, name, nullptr, loader), S_OK);
  return loader.Definitions();
}

std::vector<std::uint8_t> Octets(std::string_view iHex) {
  std::vector<std::uint8_t> octets;
  // Spaces are optional between pairs: "84 0100" gives 0x84, 0x01, 0x00. Text that is not hex
  // makes std::stoi throw.
  for (std::size_t i = 0; i < iHex.size();) {
    if (iHex[i] == ' ') {
      ++i;
      continue;
    }
    octets.push_back(static_cast<std::uint8_t>(std::stoi(std::string(iHex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return octets;
}

std::string Hex(const std::vector<std::uint8_t>& iOctets) {
  std::string text;
  for (std::uint8_t octet : iOctets) {
    char pair[4];
    std::snprintf(pair, sizeof pair, text.empty() ? "%02x" : " %02x", octet);
    text += pair;
  }
  return text;
}
