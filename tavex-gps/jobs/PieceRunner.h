#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteBuffer.h"

namespace TavexGps {

// One piece of an input that a job works on alone. A piece of an XML document is read as a
// document of its own: Prefix, the piece's bytes, Suffix.
struct InputPiece {
  std::string Prefix;
  ByteBuffer Bytes;
  std::string Suffix;
};

// What a job found in a piece of a document that only the writer may hand on, in document order:
// the text printed in the job, and what needs the writer's counts or its plug-in object. An
// event's text is PieceResult::EventText[At, At + Length), or for Output PieceResult::Text's.
struct PieceEvent {
  enum class Kind {
    Output,              // what the job printed since the event before
    NumberedBlock,       // a block whose parent has no id, the Number-th block of the piece
    IdWarning,           // the text is the id of a block found at Line and Column, printed changed
    Property,            // of a numbered block: the text is the property's name (NameLength bytes), then its octets
    EndBlock,            // of a numbered block
    SkipUnknownElement,  // of a numbered block: an element of which the plug-in defined nothing
    UnknownElement,      // the text is the name of an element the plug-in does not know
  };
  Kind Type = Kind::Output;
  std::size_t At = 0;
  std::size_t Length = 0;
  std::size_t NameLength = 0;
  std::uint64_t Number = 0;
  bool NewObject = false;
  std::size_t Line = 0;  // in the piece's parse, its prefix included
  std::size_t Column = 0;
};

// What a command's jobs find in a piece beyond text and events, of the command's own kind: made
// by its worker, kept with the piece's slot for the pieces after it, and read by its writer.
class PieceFindings {
 public:
  virtual ~PieceFindings() = default;
};

// What one job made of one piece: the text to write (a listing's, or what a document's blocks
// print) and, for a document, the events.
struct PieceResult {
  std::string Text;
  std::string EventText;
  std::vector<PieceEvent> Events;
  std::uint64_t Objects = 0;
  std::uint64_t LineEnds = 0;  // in the piece's bytes
  bool AfterPrefix = false;    // the piece was parsed after a prefix line
  // The piece did not go through: the command runs again as one job.
  bool Failed = false;
  std::unique_ptr<PieceFindings> Findings;

  // Adds an event of iKind whose text is iText.
  PieceEvent& AddEvent(PieceEvent::Kind iKind, std::string_view iText);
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

// Receives each piece, with its result, in input order, on the calling thread.
class PieceWriter {
 public:
  virtual ~PieceWriter() = default;
  virtual void Write(const InputPiece& iPiece, const PieceResult& iResult) = 0;
};

// Works the pieces of iSource on one thread per worker and writes their results in order, with
// a few pieces at most between cutting and writing, so that memory does not grow with the input.
// Where fewer threads can be started, fewer jobs work. True when every piece went through; false
// when one failed, the source gave up or no thread could be started: the pieces before it are
// written, none after. What a job throws is thrown again here, in the piece's turn.
bool RunPieces(PieceSource& ioSource, std::vector<std::unique_ptr<PieceWorker>>& ioWorkers, PieceWriter& ioWriter);

}  // namespace TavexGps
