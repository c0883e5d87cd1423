/*
 * Turns a job's reading of one piece into printed text and an ordered list of events, and turns
 * such results back into calls on the writer's side. LoadPiece parses PieceBytes into a
 * BlockLoader, which calls the recorder both as receiver and as deferrals. Work must call Finish
 * after that, or text printed since the last event would not be replayed. Replay has to get the
 * pieces in document order, because it adds the counts of those before.
 */
#include "commands/PieceRecorder.h"

#include <algorithm>
#include <cstring>

#include "io/LineEnds.h"
#include "listing/ObjectPrinter.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

PieceRecorder::PieceRecorder(PieceResult& ioResult, std::unique_ptr<BlockReceiver> iPrinter)
    : Result(ioResult), Printer(std::move(iPrinter)) {}

bool PieceRecorder::StartBlock(std::string_view, bool) {
  // A loader that defers to the recorder starts no block with its receiver.
  return true;
}

void PieceRecorder::DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  if (Printing) {
    Printer->DefineProperty(iName, iOctets);
    return;
  }
  PieceEvent& event = Add(PieceEvent::Kind::Property, iName);
  Result.EventText.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
  event.NameLength = iName.size();
  event.Length += iOctets.size();
}

void PieceRecorder::SkipUnknownElement() {
  if (Printing) {
    Printer->SkipUnknownElement();
  } else {
    Add(PieceEvent::Kind::SkipUnknownElement, {});
  }
}

void PieceRecorder::EndBlock() {
  if (Printing) {
    Printer->EndBlock();
  } else {
    Add(PieceEvent::Kind::EndBlock, {});
  }
  // Cleared for the next block, because StartNumberedBlock does not touch the flag and relies on
  // it being false.
  Printing = false;
}

void PieceRecorder::StartNumberedBlock(bool iNewObject) {
  PieceEvent& event = Add(PieceEvent::Kind::NumberedBlock, {});
  // Blocks with ids count too, so a numbered block that follows one block with an id gets Number
  // 2.
  event.Number = ++Blocks;
  event.NewObject = iNewObject;
}

void PieceRecorder::StartBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) {
  ++Blocks;
  Printing = true;
  if (Printer->StartBlock(iId, iNewObject)) return;
  PieceEvent& event = Add(PieceEvent::Kind::IdWarning, iId);
  event.Line = iPosition.Line;
  event.Column = iPosition.Column;
}

PieceEvent& PieceRecorder::Add(PieceEvent::Kind iKind, std::string_view iText) {
  AddOutput();
  return Result.AddEvent(iKind, iText);
}

void PieceRecorder::AddOutput() {
  // Two events with nothing printed between them get no empty Output event.
  if (Result.Text.size() == OutputEventsEnd) return;
  PieceEvent& event = Result.Events.emplace_back();
  event.At = OutputEventsEnd;
  event.Length = Result.Text.size() - OutputEventsEnd;
  OutputEventsEnd = Result.Text.size();
}

void PieceReplayer::Replay(const PieceResult& iResult) {
  // The piece's first line is the parse's second when a prefix line stood before it.
  const std::uint64_t lineOffset = LineEnds - (iResult.AfterPrefix ? 1 : 0);
  for (const PieceEvent& event : iResult.Events) {
    const std::string_view text(iResult.EventText.data() + event.At, event.Length);
    switch (event.Type) {
      case PieceEvent::Kind::Output: Output.Append(std::string_view(iResult.Text).substr(event.At, event.Length)); break;
      case PieceEvent::Kind::NumberedBlock: Loader.ReplayNumberedBlock(Blocks + event.Number, event.NewObject); break;
      case PieceEvent::Kind::IdWarning:
        Loader.ReplayIdWarning(text, {static_cast<std::size_t>(event.Line + lineOffset), event.Column});
        break;
      case PieceEvent::Kind::Property: {
        const std::string_view octets = text.substr(event.NameLength);
        Receiver.DefineProperty(text.substr(0, event.NameLength),
                                std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
        break;
      }
      case PieceEvent::Kind::EndBlock: Receiver.EndBlock(); break;
      case PieceEvent::Kind::SkipUnknownElement: Receiver.SkipUnknownElement(); break;
      case PieceEvent::Kind::UnknownElement: Loader.ReplayUnknownElement(text); break;
    }
  }
  Receiver.EndElement();
  Blocks += iResult.Objects;
  LineEnds += iResult.LineEnds;
}

void LoadPiece(const InputPiece& iPiece, KELOsmTavex::Plugin& ioPlugin, BlockReceiver& ioReceiver,
               BlockDeferrals& ioDeferrals, PieceResult& oResult) {
  SilenceParserMessagesOnThisThread();
  BlockLoader loader(ioPlugin, ioReceiver, {});
  // Must come before Parse, as the loader is called while the parser runs.
  loader.DeferTo(ioDeferrals);
  PieceBytes input(iPiece);
  XmlDocumentParser parser(input, loader);
  // Parse returns an error text, so an empty one means success. Finish and the block count follow
  // even after a failure.
  oResult.Failed = !parser.Parse().empty();
  loader.Finish();
  oResult.Objects = loader.BlocksLoaded();
}

void PieceLoader::Work(const InputPiece& iPiece, PieceResult& oResult) {
  PieceRecorder recorder(oResult, MakePrinter(oResult.Text));
  LoadPiece(iPiece, *Plugin, recorder, recorder, oResult);
  recorder.Finish();
  oResult.LineEnds = CountLineEnds(iPiece.Bytes.View());
  oResult.AfterPrefix = !iPiece.Prefix.empty();
}

// One call serves one part at most: a prefix of 40 bytes read into room for 64 gives 40, and the
// next call goes on with the piece's bytes. Empty parts are passed over first, since a count of
// zero is what the end of the input returns.
std::size_t PieceBytes::Read(std::span<char> oBuffer) {
  while (Part < std::size(Parts) && Parts[Part].empty()) ++Part;
  if (Part == std::size(Parts)) return 0;
  std::string_view& part = Parts[Part];
  const std::size_t count = std::min(oBuffer.size(), part.size());
  std::memcpy(oBuffer.data(), part.data(), count);
  part.remove_prefix(count);
  return count;
}

}  // namespace TavexGps
