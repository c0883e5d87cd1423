/*
 * Carries a document to where the script wants it: kept in memory for Result to return as bytes,
 * or passed to the write method of a file. ScratchFile holds output in a temporary file, filled
 * through its descriptor and read back through the stream after a rewind.
 */
#include "DocumentOutput.h"

#include <array>

#include "ModuleErrors.h"

namespace py = pybind11;

namespace TavexGpsPython {

DocumentOutput::DocumentOutput(py::handle iTarget) {
  if (iTarget.is_none()) return;
  if (py::isinstance<py::str>(iTarget) || py::hasattr(iTarget, "__fspath__")) {
    Opened = py::module_::import("builtins").attr("open")(iTarget, "wb");
    Write = Opened.attr("write");
  } else {
    Write = iTarget.attr("write");
  }
}

DocumentOutput::~DocumentOutput() {
  // Opened is set only for a path; a file object the script passed in stays open.
  if (Opened) Opened.attr("close")();
}

void DocumentOutput::Put(std::string& ioBytes) {
  if (!Write) {
    Kept.append(ioBytes);
  } else if (!ioBytes.empty()) {
    Write(py::bytes(ioBytes));
  }
  ioBytes.clear();
}

py::object DocumentOutput::Result() const { return Write ? py::object(py::none()) : py::object(py::bytes(Kept)); }

ScratchFile::ScratchFile() : File(std::tmpfile()) {
  if (File == nullptr) throw ModuleError("cannot make a temporary file for the document");
}

int ScratchFile::Descriptor() const { return ::fileno(File); }

void ScratchFile::Rewind() {
  std::fflush(File);
  std::rewind(File);
}

bool ScratchFile::ReadMore(std::string& ioBytes) {
  std::array<char, kOutputBlockSize> block;
  // Reads on from the current position, so the caller rewinds once before the first block.
  const std::size_t count = std::fread(block.data(), 1, block.size(), File);
  ioBytes.append(block.data(), count);
  return count != 0;
}

void ScratchFile::PassTo(DocumentOutput& ioOutput) {
  Rewind();
  std::string block(kOutputBlockSize, '\0');
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), File);
    if (count == 0) return;
    // Put clears the string it is given. Passing block itself would leave it empty, and the next
    // fread would ask for 0 bytes and end the loop early.
    std::string bytes = block.substr(0, count);
    ioOutput.Put(bytes);
  }
}

std::string ScratchFile::ReadAll() {
  Rewind();
  std::string text;
  std::array<char, kOutputBlockSize> block;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), File)) != 0;)
    text.append(block.data(), count);
  return text;
}

}  // namespace TavexGpsPython
