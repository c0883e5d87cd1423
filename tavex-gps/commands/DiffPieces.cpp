#include "commands/DiffPieces.h"

#include <cstdint>
#include <memory>

#include "commands/PieceJobs.h"
#include "diff/DocumentBlocks.h"
#include "jobs/PieceRunner.h"
#include "xml/DocumentSplitter.h"

namespace TavexGps {

namespace {

// A piece's blocks, kept by its job for the writer.
struct PieceBlocks final : public PieceFindings {
  RecordedBlocks Blocks;
};

class PieceBlockReader final : public PieceWorker {
 public:
  explicit PieceBlockReader(std::unique_ptr<KELOsmTavex::Plugin> iPlugin) : Plugin(std::move(iPlugin)) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceBlocks>();
    RecordedBlocks& blocks = static_cast<PieceBlocks&>(*oResult.Findings).Blocks;
    blocks.Clear();
    BlockFormer former(blocks);
    LoadPiece(iPiece, *Plugin, former, former, oResult);
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
};

// Hands each piece's blocks on in document order, numbered on from the pieces before.
class PieceBlockWriter final : public PieceWriter {
 public:
  explicit PieceBlockWriter(DocumentBlocks& oBlocks) : Blocks(oBlocks) {}

  void Write(const InputPiece&, const PieceResult& iResult) override {
    if (Blocks.Stopped()) return;
    static_cast<const PieceBlocks&>(*iResult.Findings).Blocks.HandOn(Blocks, BlocksBefore);
    BlocksBefore += iResult.Objects;
  }

 private:
  DocumentBlocks& Blocks;
  std::uint64_t BlocksBefore = 0;
};

// The splitter's pieces until the blocks are wanted no more.
class PiecesWhileWanted final : public PieceSource {
 public:
  PiecesWhileWanted(PieceSource& ioPieces, const DocumentBlocks& iBlocks) : Pieces(ioPieces), Blocks(iBlocks) {}
  bool Next(InputPiece& oPiece) override { return !Blocks.Stopped() && Pieces.Next(oPiece); }
  bool GaveUp() const override { return Pieces.GaveUp(); }

 private:
  PieceSource& Pieces;
  const DocumentBlocks& Blocks;
};

}  // namespace

DocumentEnd DocumentInPieces::Read(DocumentBlocks& oBlocks) {
  DocumentSplitter splitter(Input, ChunkSize);
  PiecesWhileWanted pieces(splitter, oBlocks);
  PieceBlockWriter writer(oBlocks);
  const bool allWent = WorkInPieces(
      Jobs, pieces, [this] { return std::make_unique<PieceBlockReader>(Host.NewPlugin()); }, writer);
  if (oBlocks.Stopped()) return {};
  // As load does, the pieces stand before a read error.
  if (!Input.ReadError().empty()) return {.Error = TextFault(Input.ReadError())};
  return {.Error = {}, .MustReadWhole = !allWent};
}

}  // namespace TavexGps
