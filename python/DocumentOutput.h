#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace TavexGpsPython {

// save and apply: the document goes to the script in blocks of about this much.
inline constexpr std::size_t kOutputBlockSize = std::size_t{64} << 10;

// Where save and apply put a document: returned as bytes, or written to a path or a binary file
// object as it comes. Used with the GIL held.
class DocumentOutput {
 public:
  // iTarget: None, a path (str or os.PathLike), or an object with write().
  explicit DocumentOutput(pybind11::handle iTarget);
  DocumentOutput(const DocumentOutput&) = delete;
  DocumentOutput& operator=(const DocumentOutput&) = delete;
  ~DocumentOutput();

  // Writes ioBytes out, or keeps them for the result, and empties them.
  void Put(std::string& ioBytes);
  // The document as bytes, or None when it was written out.
  pybind11::object Result() const;

 private:
  pybind11::object Opened;
  pybind11::object Write;
  std::string Kept;
};

// A file that the system deletes when it is closed: what the commands write to a descriptor
// (apply's document, diff's lines), read back for the script.
class ScratchFile {
 public:
  ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { std::fclose(File); }

  int Descriptor() const;
  // Reads from the start from now on.
  void Rewind();
  // Appends the next block of what was written to ioBytes; false at the end.
  bool ReadMore(std::string& ioBytes);
  // Hands all that was written to ioOutput, a block at a time.
  void PassTo(DocumentOutput& ioOutput);
  // All that was written.
  std::string ReadAll();

 private:
  std::FILE* File;
};

}  // namespace TavexGpsPython
