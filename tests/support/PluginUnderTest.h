#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "PluginLibrary.h"
#include "RecordingLoader.h"
#include "StandInAttributes.h"
#include "StandInObject.h"

// The built plug-in as a host sees it: opened by path, created through its factory and driven only
// through its virtual operations.
class PluginUnderTest {
 public:
  PluginUnderTest();
  ~PluginUnderTest();

  KELOsmTavex::Plugin& Plugin() { return *Instance; }
  const StandIn::PluginLibrary& Library() const { return LibraryHandle; }

  // What SaveProperties writes for the object.
  std::string Save(StandIn::Object& iObject);
  // ResetValues, ReadElement and DefineElement for one element; the octets it defines.
  std::vector<StandIn::RecordingLoader::Definition> Load(const char* iName, StandIn::Attributes iAttributes);

  static std::string LibraryPath();

 private:
  StandIn::PluginLibrary LibraryHandle;
  std::unique_ptr<KELOsmTavex::Plugin> Instance;
};

std::vector<std::uint8_t> Octets(std::string_view iHex);
std::string Hex(const std::vector<std::uint8_t>& iOctets);
