#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PluginUnderTest.h"

// Groups of an object as (name, octets in hexadecimal).
using GroupList = std::vector<std::pair<std::string, std::string>>;

// Saves an object holding iGroups, reads what was written with libxml2 and loads every element of
// the block as a host does (ResetValues, ReadElement, DefineElement, by its local name): the groups
// defined, in order, each as "name: octets", joined by "; ", or "nothing".
std::string SaveAndLoad(PluginUnderTest& iPlugin, const GroupList& iGroups);
// The same, and what the save wrote in oSaved.
std::string SaveAndLoad(PluginUnderTest& iPlugin, const GroupList& iGroups, std::string& oSaved);

// The form SaveAndLoad gives for these groups.
std::string Listed(const GroupList& iGroups);
