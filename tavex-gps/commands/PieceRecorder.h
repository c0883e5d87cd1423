#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commands/Commands.h"
#include "io/ByteSource.h"
#include "io/OutputBuffer.h"
#include "jobs/PieceRunner.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// What a job's BlockLoader finds in a piece of a document. The blocks of objects with ids are
// printed here, as the writer's printer would print them, so that the writer only copies their
// text; what needs the writer's counts or plug-in object is kept as events for it.
class PieceRecorder final : public BlockReceiver, public BlockDeferrals {
 public:
  // iPrinter prints the blocks of objects with ids into ioResult.Text.
  PieceRecorder(PieceResult& ioResult, std::unique_ptr<BlockReceiver> iPrinter);

  bool StartBlock(std::string_view iId, bool iNewObject) override;
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override;
  void SkipUnknownElement() override;
  void EndBlock() override;

  void StartNumberedBlock(bool iNewObject) override;
  void StartBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) override;
  void UnknownElement(std::string_view iLocalName) override { Add(PieceEvent::Kind::UnknownElement, iLocalName); }

  // The piece is read: what was printed since the last event becomes one.
  void Finish() { AddOutput(); }

 private:
  PieceEvent& Add(PieceEvent::Kind iKind, std::string_view iText);
  void AddOutput();

  PieceResult& Result;
  std::unique_ptr<BlockReceiver> Printer;
  // Whether the open block is printed here, not by the writer.
  bool Printing = false;
  std::uint64_t Blocks = 0;
  std::size_t OutputEventsEnd = 0;  // how much of the printed text the events cover
};

// Hands the text and events of each piece, in document order, to the output, loader and receiver
// that one job would have used, numbering blocks and lines on from the pieces before.
class PieceReplayer {
 public:
  PieceReplayer(BlockLoader& ioLoader, BlockReceiver& ioReceiver, OutputBuffer& ioOutput)
      : Loader(ioLoader), Receiver(ioReceiver), Output(ioOutput) {}

  void Replay(const PieceResult& iResult);
  std::uint64_t BlocksDone() const { return Blocks; }

 private:
  BlockLoader& Loader;
  BlockReceiver& Receiver;
  OutputBuffer& Output;
  std::uint64_t Blocks = 0;
  std::uint64_t LineEnds = 0;
};

// Loads the blocks of a piece as a job does, into ioReceiver, with what only the writer may do
// left to ioDeferrals; oResult says whether the piece parsed and how many blocks it held.
void LoadPiece(const InputPiece& iPiece, KELOsmTavex::Plugin& ioPlugin, BlockReceiver& ioReceiver,
               BlockDeferrals& ioDeferrals, PieceResult& oResult);

// Makes the printer of a job's blocks, which prints into oText.
using PiecePrinterMaker = std::function<std::unique_ptr<BlockReceiver>(std::string& oText)>;

// One job of a load in pieces: its own plug-in object reads the blocks of each piece, printed by
// the printers iMakePrinter makes, and what only the writer may do is left to it.
class PieceLoader final : public PieceWorker {
 public:
  PieceLoader(std::unique_ptr<KELOsmTavex::Plugin> iPlugin, PiecePrinterMaker iMakePrinter)
      : Plugin(std::move(iPlugin)), MakePrinter(std::move(iMakePrinter)) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override;

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  PiecePrinterMaker MakePrinter;
};

// A piece as its parser reads it: the prefix, the piece's bytes, the suffix.
class PieceBytes final : public ByteSource {
 public:
  explicit PieceBytes(const InputPiece& iPiece) : Parts{iPiece.Prefix, iPiece.Bytes.View(), iPiece.Suffix} {}
  std::size_t Read(std::span<char> oBuffer) override;

 private:
  std::string_view Parts[3];
  std::size_t Part = 0;
};

}  // namespace TavexGps
