#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "BlockLoader.h"
#include "ByteSource.h"
#include "PieceRunner.h"

namespace TavexGps {

// What a job's BlockLoader finds in a piece of a document, kept as events for the writer.
class PieceRecorder final : public BlockReceiver, public BlockDeferrals {
 public:
  explicit PieceRecorder(PieceResult& ioResult) : Result(ioResult) {}

  bool StartBlock(std::string_view iId, bool iNewObject) override;
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override;
  void SkipUnknownElement() override { Add(PieceEvent::Kind::SkipUnknownElement, {}); }
  void EndBlock() override { Add(PieceEvent::Kind::EndBlock, {}); }

  void StartNumberedBlock(bool iNewObject) override;
  void StartBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) override;
  void UnknownElement(std::string_view iLocalName) override { Add(PieceEvent::Kind::UnknownElement, iLocalName); }

 private:
  PieceEvent& Add(PieceEvent::Kind iKind, std::string_view iText);

  PieceResult& Result;
};

// Hands the events of each piece, in document order, to the loader and receiver that one job
// would have used, numbering blocks and lines on from the pieces before.
class PieceReplayer {
 public:
  PieceReplayer(BlockLoader& ioLoader, BlockReceiver& ioReceiver) : Loader(ioLoader), Receiver(ioReceiver) {}

  void Replay(const PieceResult& iResult);
  std::uint64_t BlocksDone() const { return Blocks; }

 private:
  BlockLoader& Loader;
  BlockReceiver& Receiver;
  std::uint64_t Blocks = 0;
  std::uint64_t LineEnds = 0;
};

// A piece as its parser reads it: the prefix, the piece's bytes, the suffix.
class PieceBytes final : public ByteSource {
 public:
  explicit PieceBytes(const InputPiece& iPiece) : Parts{iPiece.Prefix, iPiece.Bytes, iPiece.Suffix} {}
  std::size_t Read(std::span<char> oBuffer) override;

 private:
  std::string_view Parts[3];
  std::size_t Part = 0;
};

}  // namespace TavexGps
