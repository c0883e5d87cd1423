#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TavexGps {

// One piece of an input that a job works on alone. A piece of an XML document is read as a
// document of its own: Prefix, the piece's bytes, Suffix.
struct InputPiece {
  std::string Prefix;
  std::string Bytes;
  std::string Suffix;
  // Of an XML document: the GraphicPropertySet blocks before the piece, which the numbers of
  // blocks without a parent id count on from.
  std::uint64_t BlocksBefore = 0;
};

// What one job made of one piece, for the writer to emit in document order. Events are what must
// keep their place in the text but that only the writer may do or knows.
struct PieceEvent {
  enum class Kind {
    Warning,         // a message for standard error about the piece's line Number: Text follows "FILE:LINE"
    UnknownElement,  // Text, a block's child element name for the plug-in to refuse
  };
  std::size_t At = 0;  // where in the text the event stands
  Kind Type = Kind::Warning;
  std::uint64_t Number = 0;
  std::string Text;
};

struct PieceResult {
  std::string Text;
  std::vector<PieceEvent> Events;
  std::uint64_t Objects = 0;
  std::uint64_t LineEnds = 0;  // in the piece's bytes
  // The piece did not go through: the command runs again as one job.
  bool Failed = false;
};

// One job: what it keeps between pieces (its own plug-in object, say) and how it works a piece.
class PieceWorker {
 public:
  virtual ~PieceWorker() = default;
  virtual void Work(const InputPiece& iPiece, PieceResult& oResult) = 0;
};

// Cuts an input into pieces, in order.
class PieceSource {
 public:
  virtual ~PieceSource() = default;
  // The next piece; false at the end of the input or when the input cannot be cut (GaveUp()).
  virtual bool Next(InputPiece& oPiece) = 0;
  virtual bool GaveUp() const = 0;
};

// Receives each piece's result in input order, on the calling thread.
class PieceWriter {
 public:
  virtual ~PieceWriter() = default;
  virtual void Write(const PieceResult& iResult) = 0;
};

// Works the pieces of iSource on one thread per worker and writes their results in order, with
// a few pieces at most between cutting and writing, so that memory does not grow with the input.
// True when every piece went through; false when one failed or the source gave up: the pieces
// before it are written, none after.
bool RunPieces(PieceSource& ioSource, std::vector<std::unique_ptr<PieceWorker>>& ioWorkers, PieceWriter& ioWriter);

// The number of processors this process may run on.
unsigned AvailableProcessors();

}  // namespace TavexGps
