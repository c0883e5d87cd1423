#pragma once

#include <cstddef>

#include "io/ByteSource.h"
#include "io/PendingInput.h"
#include "jobs/PieceRunner.h"

namespace TavexGps {

// Cuts a property listing into pieces at the start of "object" lines, each piece at least its
// chunk size but for the last: every piece after the first starts an object, and no check of
// the listing reaches from one object to the next, so each piece reads as a listing alone.
// Gives up when no object line comes within a bounded length.
class ListingSplitter final : public PieceSource {
 public:
  ListingSplitter(ByteSource& ioInput, std::size_t iChunkSize);

  bool Next(InputPiece& oPiece) override;
  bool GaveUp() const override { return Refused; }

 private:
  // Where the next piece ends in Unsent, or 0 while the bytes read do not tell.
  std::size_t FindCut();

  ByteSource& Input;
  std::size_t ChunkSize;
  std::size_t MaxPieceSize;
  PendingInput Unsent;
  std::size_t Searched = 0;  // Unsent holds no cut before this
  bool AtEnd = false;
  bool Finished = false;
  bool Refused = false;
};

}  // namespace TavexGps
