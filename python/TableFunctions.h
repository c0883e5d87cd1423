#pragma once

#include <pybind11/pybind11.h>

namespace TavexGpsPython {

// tavex_gps.read_table: the rows of load --format csv's table, each a dict of its eight cells, or
// with iAsFrame a pandas DataFrame of them.
pybind11::object ReadTable(pybind11::handle iSource, unsigned iJobs, bool iAsFrame);

// tavex_gps.apply_table: the document with the rows of a table in words applied, as tavex-gps
// apply applies a table; iRows an iterable of dicts or a DataFrame.
pybind11::object ApplyTable(pybind11::handle iDocument, pybind11::handle iRows, pybind11::handle iOutput, bool iInPlace,
                            unsigned iJobs);

}  // namespace TavexGpsPython
