#pragma once

#include <pybind11/pybind11.h>

namespace TavexGpsPython {

// tavex_gps.save: the document save writes for the objects, as bytes or into iFile.
pybind11::object Save(pybind11::handle iObjects, pybind11::handle iFile);
// tavex_gps.apply: the document with the blocks of the changed objects saved anew, as bytes, into
// iOutput, or over the document; a path is replaced as the tool replaces it.
pybind11::object Apply(pybind11::handle iDocument, pybind11::handle iChanges, pybind11::handle iOutput, bool iInPlace,
                       unsigned iJobs);

}  // namespace TavexGpsPython
