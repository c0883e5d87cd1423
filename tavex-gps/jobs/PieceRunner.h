#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/ByteBuffer.h"

namespace TavexGps {

// One piece of an input that a job works on alone. A piece of an XML document is read as a
// document of its own: Prefix, the piece's bytes, Suffix.
struct InputPiece {
  std::string Prefix;
  ByteBuffer Bytes;
  std::string Suffix;
  // For a piece whose end the splitter guessed rather than found, what its job must confirm
  // before its result counts (for a document, how many elements its prefix opens); 0 when the
  // end was found.
  std::size_t GuessedEndDepth = 0;
};

// What a command's jobs find in a piece beyond its text, of the command's own kind: made by its
// worker, kept with the piece's slot for the pieces after it, and read by its writer. A worker
// that finds the slot's findings there from an earlier piece clears them, so that their storage
// serves again.
class PieceFindings {
 public:
  virtual ~PieceFindings() = default;
};

// What one job made of one piece: the text to write, in order, after the pieces before it; how
// many objects the piece held, which numbers those after it on; whether the piece went through;
// and what the command's jobs find beyond that, which the runner only keeps.
struct PieceResult {
  std::string Text;
  std::uint64_t Objects = 0;
  // The piece did not go through: the command runs again as one job.
  bool Failed = false;
  std::unique_ptr<PieceFindings> Findings;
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
  // iPieces, the pieces given and not yet written, in order, their jobs done with them: the first,
  // whose end was guessed, failed, which may be the guess's fault. The source takes their bytes
  // back, to give them again from the first's start cut where it scans. False when it cannot, as
  // a source that never guesses.
  virtual bool CutAgain(std::span<const InputPiece* const> iPieces) {
    static_cast<void>(iPieces);
    return false;
  }
};

// Receives each piece, with its result, in input order, on the calling thread.
class PieceWriter {
 public:
  virtual ~PieceWriter() = default;
  virtual void Write(const InputPiece& iPiece, const PieceResult& iResult) = 0;
};

// Works the pieces of iSource on one thread per worker and writes their results in order, with
// a few pieces at most between cutting and writing, so that memory does not grow with the input.
// Where fewer threads can be started, fewer jobs work. A piece whose end was guessed and that
// failed is cut again, with those after it (PieceSource::CutAgain), since a guess that does
// not hold fails its piece. True when every piece went through; false when one failed otherwise,
// the source gave up or no thread could be started: the pieces before it are written, none after.
// What a job throws is thrown again here, in the piece's turn.
bool RunPieces(PieceSource& ioSource, std::vector<std::unique_ptr<PieceWorker>>& ioWorkers, PieceWriter& ioWriter);

}  // namespace TavexGps
