#pragma once

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "PluginUnderTest.h"

// One element handed to the plug-in and the octets (hexadecimal) it must define under its name.
struct LoadCase {
  const char* Name;
  std::vector<std::pair<std::string_view, std::string_view>> Attributes;
  const char* Octets;
};

void PrintTo(const LoadCase& iCase, std::ostream* oStream);

// The attribute source of the case; it views the case's texts.
StandIn::Attributes AttributesOf(const LoadCase& iCase);

// ResetValues, ReadElement and DefineElement for the case: exactly one definition, under the
// element's name, with the case's octets.
void ExpectDefines(PluginUnderTest& iPlugin, const LoadCase& iCase);
