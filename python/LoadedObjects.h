#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "listing/PackedObjects.h"

namespace TavexGpsPython {

// An object's values as a script or diff gives them: its id, a str, and its groups, a list of
// (name, octets) tuples of str and bytes.
struct LoadedObject {
  pybind11::object Id;
  pybind11::object Groups;
};

// Starts an object of id iId (UTF-8), to which AddGroup adds groups.
LoadedObject StartObject(std::string_view iId);
// Adds the group of index iGroup in KELGroupNames.
void AddGroup(LoadedObject& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets);

// A tavex_gps.Object of those values; its rows are made when they are asked for.
pybind11::object ObjectValue(LoadedObject iObject);
// A tavex_gps.Object of a packed object, which it copies: its id, groups and rows become Python
// values only when the script first asks for them, since the script's one thread would
// otherwise make every value of every object, asked for or not.
pybind11::object ObjectValue(const TavexGps::PackedObject& iObject);

// The values of what a script gives as an object: an Object, or (id, groups) with groups an
// iterable of (name, octets). Throws pybind11::type_error for anything else.
LoadedObject ObjectOf(pybind11::handle iItem);

// Defines tavex_gps.Object in iModule.
void BindObject(pybind11::module_& iModule);

}  // namespace TavexGpsPython
