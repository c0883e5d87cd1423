#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TavexGpsPython {

// tavex_gps.Object: an object as load gives it, its id and its groups.
struct LoadedObject {
  pybind11::object Id;      // str
  pybind11::object Groups;  // list of (name, octets) tuples, str and bytes
  // Its rows of the properties table, packed (PackedObjects.h) as load's threads put them into
  // words; empty for an object a script made, whose rows are made when they are asked for.
  std::string Rows;
};

// Starts an object of id iId (UTF-8) and packed rows iRows (none: made when asked for), to which
// AddGroup adds groups.
LoadedObject StartObject(std::string_view iId, std::string_view iRows = {});
// Adds the group of index iGroup in KELGroupNames.
void AddGroup(LoadedObject& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets);

// An object made from what a script gives: an Object, or (id, groups) with groups an iterable
// of (name, octets). Throws pybind11::type_error for anything else.
LoadedObject ObjectOf(pybind11::handle iItem);

// Defines tavex_gps.Object in iModule.
void BindObject(pybind11::module_& iModule);

}  // namespace TavexGpsPython
