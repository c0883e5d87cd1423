#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "KELOsmTavexPlugin.h"
#include "commands/CommandSetup.h"
#include "io/ByteSource.h"
#include "jobs/PieceRunner.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// Makes one job, with what it keeps between pieces (its own plug-in object, say).
using PieceWorkerMaker = std::function<std::unique_ptr<PieceWorker>()>;

// Works the pieces of ioSource on iJobs jobs, each made by iMakeWorker, and hands their results to
// ioWriter in order (see RunPieces).
bool WorkInPieces(unsigned iJobs, PieceSource& ioSource, const PieceWorkerMaker& iMakeWorker, PieceWriter& ioWriter);

// Works the run's listing in pieces on iOptions.Jobs jobs, each made by iMakeWorker, and appends
// the pieces' texts to the output in order. False when the command must run as one job after
// all (a piece failed, which may be the listing's error, or the listing could not be cut).
bool WorkListingInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                         const PieceWorkerMaker& iMakeWorker);

// Works the run's document in pieces on iOptions.Jobs jobs, each made by iMakeWorker, and hands
// their results to ioWriter in document order. False when the command must run as one job after
// all, the output so far standing: a piece did not parse, which may be the document's fault,
// whose message and position only one job gives, or the document could not be cut.
bool WorkDocumentInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                          const PieceWorkerMaker& iMakeWorker, PieceWriter& ioWriter);

// A piece of a document as its parser reads it: the prefix, the piece's bytes, the suffix.
class PieceBytes final : public ByteSource {
 public:
  explicit PieceBytes(const InputPiece& iPiece) : Parts{iPiece.Prefix, iPiece.Bytes.View(), iPiece.Suffix} {}
  std::size_t Read(std::span<char> oBuffer) override;

 private:
  std::string_view Parts[3];
  std::size_t Part = 0;
};

// Loads the blocks of a piece as a job does, into ioReceiver, with what only the writer may do
// left to ioDeferrals; oResult says whether the piece parsed and how many blocks it held.
void LoadPiece(const InputPiece& iPiece, KELOsmTavex::Plugin& ioPlugin, BlockReceiver& ioReceiver,
               BlockDeferrals& ioDeferrals, PieceResult& oResult);

}  // namespace TavexGps
