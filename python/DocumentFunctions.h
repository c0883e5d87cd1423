#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ModuleErrors.h"
#include "ModuleSource.h"
#include "commands/ApplyEdits.h"
#include "listing/ListedObjects.h"

namespace TavexGpsPython {

// tavex_gps.save: the document save writes for the objects, as bytes or into iFile.
pybind11::object Save(pybind11::handle iObjects, pybind11::handle iFile);
// tavex_gps.apply: the document with the blocks of the changed objects saved anew, as bytes, into
// iOutput, or over the document; a path is replaced as the tool replaces it.
pybind11::object Apply(pybind11::handle iDocument, pybind11::handle iChanges, pybind11::handle iOutput, bool iInPlace,
                       unsigned iJobs);
// tavex_gps.set: the attributes iChanges names set anew in every object whose id matches one of
// iIds, written to iOutput or over the document; returns how many objects changed.
std::uint64_t Set(pybind11::handle iDocument, pybind11::handle iIds, const pybind11::dict& iChanges,
                  pybind11::handle iOutput, bool iInPlace, unsigned iJobs);

// A document that a script edits (apply, apply_table, set), and where the edited document goes:
// returned as bytes (iOutput None), into iOutput (a path or a binary file object), or over the
// document (iInPlace, a path). Used with the GIL held.
class EditedDocument {
 public:
  EditedDocument(pybind11::handle iDocument, pybind11::handle iOutput, bool iInPlace, unsigned iJobs);

  const ModuleSource& Source() const { return Document; }

  // Writes the document with iEdits, read whole before, as the tool's apply and set write it, a
  // path replaced only once the whole document is written and every listed object found. Raises
  // the run's error, the first row refused once the document's texts were known, or iNotFound's
  // of the first object the document lacks. Returns the document
  // as bytes, or None.
  pybind11::object Write(const TavexGps::ApplyEdits& iEdits,
                         const std::function<ModuleError(const TavexGps::ListedObjects::ObjectLine&)>& iNotFound,
                         std::uint64_t& oBlocksChanged);

 private:
  pybind11::object Output;
  ModuleSource Document;
  std::string OutputPath;  // empty: bytes or a file object
  unsigned Jobs;
};

}  // namespace TavexGpsPython
