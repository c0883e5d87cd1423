#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace TavexGpsPython {

// What the module says of one group's octets, as the tool says it.

// The index in KELGroupNames of the group named iName; throws ModuleError for another name.
std::size_t GroupOf(std::string_view iName);

// tavex_gps.decode: "status" and the record's twelve fields, as decode --format json names them.
pybind11::dict Decode(const std::string& iGroup, const pybind11::bytes& iOctets);
// tavex_gps.words: {attribute: text}, the texts the save path writes.
pybind11::dict Words(const std::string& iGroup, const pybind11::bytes& iOctets);
// tavex_gps.octets: the octets the load path makes of the texts.
pybind11::bytes Octets(const std::string& iGroup, const pybind11::dict& iWords);
// tavex_gps.widths: the 64 line widths in millimetres, as widths prints them.
pybind11::list Widths();

}  // namespace TavexGpsPython
