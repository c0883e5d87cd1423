/*
 * Spreads a command's input over one worker per job and has a writer take the results. Listings
 * and documents differ in the splitter that cuts them and then share WorkInPieces; for a job,
 * LoadPiece parses a single piece, whose bytes PieceBytes feeds to the parser.
 */
#include "commands/PieceJobs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "listing/ListingSplitter.h"
#include "xml/DocumentSplitter.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// Puts each piece's text out as it comes, in order.
class TextWriter final : public PieceWriter {
 public:
  explicit TextWriter(CommandRun& ioRun) : Run(ioRun) {}
  void Write(const InputPiece&, const PieceResult& iResult) override {
    Run.Output().Pending().append(iResult.Text);
    Run.Output().FlushIfFull();
    // A running total over the pieces, as progress is shown for the whole run.
    Objects += iResult.Objects;
    Run.ShowProgress(Objects);
  }

 private:
  CommandRun& Run;
  std::uint64_t Objects = 0;
};

}  // namespace

bool WorkInPieces(unsigned iJobs, PieceSource& ioSource, const PieceWorkerMaker& iMakeWorker, PieceWriter& ioWriter) {
  std::vector<std::unique_ptr<PieceWorker>> workers;
  // All workers are made here, one after another on the calling thread, before RunPieces starts.
  for (unsigned job = 0; job < iJobs; ++job) workers.push_back(iMakeWorker());
  return RunPieces(ioSource, workers, ioWriter);
}

bool WorkListingInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                         const PieceWorkerMaker& iMakeWorker) {
  ListingSplitter splitter(ioRun.Input(), iOptions.ChunkSizeOr(iDefaultChunkSize));
  TextWriter writer(ioRun);
  return WorkInPieces(iOptions.Jobs, splitter, iMakeWorker, writer);
}

bool WorkDocumentInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                          const PieceWorkerMaker& iMakeWorker, PieceWriter& ioWriter) {
  // Has to come before the workers, which may parse on other threads.
  PrepareParsing();
  DocumentSplitter splitter(ioRun.Input(), iOptions.ChunkSizeOr(iDefaultChunkSize));
  return WorkInPieces(iOptions.Jobs, splitter, iMakeWorker, ioWriter);
}

// Gives bytes of one part at a time, so a short read is not the end. Parts of 3 and 5 bytes with
// an empty one between, read into 4 bytes, give 3, 4, 1 and then 0.
std::size_t PieceBytes::Read(std::span<char> oBuffer) {
  while (Part < std::size(Parts) && Parts[Part].empty()) ++Part;
  if (Part == std::size(Parts)) return 0;
  std::string_view& part = Parts[Part];
  const std::size_t count = std::min(oBuffer.size(), part.size());
  std::memcpy(oBuffer.data(), part.data(), count);
  part.remove_prefix(count);
  return count;
}

void LoadPiece(const InputPiece& iPiece, KELOsmTavex::Plugin& ioPlugin, BlockReceiver& ioReceiver,
               BlockDeferrals& ioDeferrals, PieceResult& oResult) {
  SilenceParserMessagesOnThisThread();
  BlockLoader loader(ioPlugin, ioReceiver, ioDeferrals);
  PieceBytes input(iPiece);
  XmlDocumentParser parser(input, loader);
  parser.ConfirmGuessedEnd(iPiece.GuessedEndDepth);
  // Only the fact of an error is kept; its text and position are dropped.
  oResult.Failed = !parser.Parse().Text.empty();
  loader.Finish();
  oResult.Objects = loader.BlocksLoaded();
}

}  // namespace TavexGps
