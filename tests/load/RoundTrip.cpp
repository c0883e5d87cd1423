/*
 * Sends groups through a save and a load and lists what comes back. The saved text goes through
 * ReadPluginBlocks, so libxml2 parses it independently, and each element found is then loaded by
 * its local name; Listed turns the outcome into one comparable text.
 */
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include "KELTavexNamespace.h"
#include "PluginBlockReader.h"

std::string Listed(const GroupList& iGroups) {
  std::string text;
  // The separator depends on text being still empty, so it stands only between groups: two give
  // "a: 84 00; b: 84 00".
  for (const auto& [name, octets] : iGroups) text += (text.empty() ? "" : "; ") + name + ": " + octets;
  return text.empty() ? "nothing" : text;
}

std::string SaveAndLoad(PluginUnderTest& iPlugin, const GroupList& iGroups) {
  std::string saved;
  return SaveAndLoad(iPlugin, iGroups, saved);
}

std::string SaveAndLoad(PluginUnderTest& iPlugin, const GroupList& iGroups, std::string& oSaved) {
  StandIn::Object object;
  for (const auto& [name, octets] : iGroups) object.SetProperty(name, Octets(octets));
  oSaved = iPlugin.Save(object);

  GroupList defined;
  for (const BlockElement& element : ReadPluginBlocks(oSaved)) {
    EXPECT_EQ(element.Prefix, "plugin") << element.LocalName;
    EXPECT_EQ(element.NamespaceUri, KELTavexSchemaNamespace) << element.LocalName;
    StandIn::Attributes attributes;
    for (const auto& [name, value] : element.Attributes) attributes.Add(name, value);
    for (const auto& definition : iPlugin.Load(element.LocalName.c_str(), attributes)) {
      defined.emplace_back(definition.Name, Hex(definition.Octets));
    }
  }
  return Listed(defined);
}
