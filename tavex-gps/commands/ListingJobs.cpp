/*
 * Cuts the run's listing into pieces, has one worker for each job, and appends the pieces' texts
 * to the output while progress counts their objects. When RunPieces returns false, what was
 * already written is not taken back here; that is left to the caller.
 */
#include "commands/ListingJobs.h"

#include <cstdint>
#include <vector>

#include "listing/ListingSplitter.h"

namespace TavexGps {

namespace {

// Puts each piece's text out as it comes, in order.
class TextWriter final : public PieceWriter {
 public:
  explicit TextWriter(CommandRun& ioRun) : Run(ioRun) {}
  void Write(const InputPiece&, const PieceResult& iResult) override {
    Run.Output().Pending().append(iResult.Text);
    Run.Output().FlushIfFull();
    // Each result counts only its own piece's objects, so progress needs the running sum.
    Objects += iResult.Objects;
    Run.ShowProgress(Objects);
  }

 private:
  CommandRun& Run;
  std::uint64_t Objects = 0;
};

}  // namespace

bool WorkListingInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                         const std::function<std::unique_ptr<PieceWorker>()>& iMakeWorker) {
  ListingSplitter splitter(ioRun.Input(), iOptions.ChunkSizeOr(iDefaultChunkSize));
  std::vector<std::unique_ptr<PieceWorker>> workers;
  for (unsigned job = 0; job < iOptions.Jobs; ++job) workers.push_back(iMakeWorker());
  TextWriter writer(ioRun);
  return RunPieces(splitter, workers, writer);
}

}  // namespace TavexGps
