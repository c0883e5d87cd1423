#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/Commands.h"
#include "commands/OrderedLoader.h"
#include "io/OutputBuffer.h"
#include "jobs/PieceRunner.h"
#include "plugin/BlockLoader.h"

namespace TavexGps {

// What a load job found in a piece of a document that only the writer may hand on, in document
// order: the text printed in the job, and what needs the writer's counts or its plug-in object.
// An event's text is PieceLoad::EventText[At, At + Length), or for Output PieceResult::Text's.
struct LoadEvent {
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

// What a load job finds in a piece beyond the text it printed: the events, and the piece's line
// ends, by which the writer places the positions of the pieces after it.
struct PieceLoad final : public PieceFindings {
  std::string EventText;
  std::vector<LoadEvent> Events;
  std::uint64_t LineEnds = 0;  // in the piece's bytes
  bool AfterPrefix = false;    // the piece was parsed after a prefix line

  // Adds an event of iKind whose text is iText.
  LoadEvent& AddEvent(LoadEvent::Kind iKind, std::string_view iText);
};

// What a job's BlockLoader finds in a piece of a document. The blocks of objects with ids are
// printed here, as the writer's printer would print them, so that the writer only copies their
// text; what needs the writer's counts or plug-in object is kept as events for it.
class PieceRecorder final : public BlockReceiver, public BlockDeferrals {
 public:
  // iPrinter prints the blocks of objects with ids into ioResult.Text.
  PieceRecorder(PieceResult& ioResult, PieceLoad& oFound, std::unique_ptr<BlockReceiver> iPrinter);

  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override;
  void SkipUnknownElement() override;
  void EndBlock() override;
  // What was printed since the last event becomes one; BlockLoader::Finish calls it at the
  // piece's end.
  void WriteBatch() override { AddOutput(); }

  void StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) override;
  void StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) override;
  void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>&) override {
    Add(LoadEvent::Kind::UnknownElement, iLocalName);
  }

 private:
  LoadEvent& Add(LoadEvent::Kind iKind, std::string_view iText);
  void AddOutput();

  PieceResult& Result;
  PieceLoad& Found;
  std::unique_ptr<BlockReceiver> Printer;
  // Whether the open block is printed here, not by the writer.
  bool Printing = false;
  std::size_t OutputEventsEnd = 0;  // how much of the printed text the events cover
};

// Hands the text and events of each piece, in document order, to the output, loader and receiver
// that one job would have used, numbering blocks and lines on from the pieces before.
class PieceReplayer {
 public:
  PieceReplayer(OrderedLoader& ioLoader, BlockReceiver& ioReceiver, OutputBuffer& ioOutput)
      : Loader(ioLoader), Receiver(ioReceiver), Output(ioOutput) {}

  void Replay(const PieceResult& iResult);
  std::uint64_t BlocksDone() const { return Blocks; }

 private:
  OrderedLoader& Loader;
  BlockReceiver& Receiver;
  OutputBuffer& Output;
  std::uint64_t Blocks = 0;
  std::uint64_t LineEnds = 0;
};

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

}  // namespace TavexGps
