/*
 * Records what a job's loader finds in one piece of a document and later replays it as if a single
 * job had read the whole. PieceLoader::Work passes one PieceRecorder to LoadPiece as both receiver
 * and deferrals, so printed text and events fall into one sequence. Blocks with ids are printed
 * into the result's text, and the rest becomes events. PieceReplayer::Replay needs the pieces in
 * document order, since its block and line-end counts carry over from each to the next.
 */
#include "commands/PieceLoad.h"

#include "commands/PieceJobs.h"
#include "io/LineEnds.h"

namespace TavexGps {

// The event keeps an offset into EventText, not a pointer, since later appends may move the
// string. The returned reference holds only until the next event is added.
LoadEvent& PieceLoad::AddEvent(LoadEvent::Kind iKind, std::string_view iText) {
  LoadEvent& event = Events.emplace_back();
  event.Type = iKind;
  event.At = EventText.size();
  event.Length = iText.size();
  EventText.append(iText);
  return event;
}

PieceRecorder::PieceRecorder(PieceResult& ioResult, PieceLoad& oFound, std::unique_ptr<BlockReceiver> iPrinter)
    : Result(ioResult), Found(oFound), Printer(std::move(iPrinter)) {
  Found.EventText.clear();
  Found.Events.clear();
}

void PieceRecorder::DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  if (Printing) {
    Printer->DefineProperty(iName, iOctets);
    return;
  }
  LoadEvent& event = Add(LoadEvent::Kind::Property, iName);
  // The octets must directly follow the name just added, as both form one range: the name Mask
  // with 6 octets gives NameLength 4 and Length 10.
  Found.EventText.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
  event.NameLength = iName.size();
  event.Length += iOctets.size();
}

void PieceRecorder::SkipUnknownElement() {
  if (Printing) {
    Printer->SkipUnknownElement();
  } else {
    Add(LoadEvent::Kind::SkipUnknownElement, {});
  }
}

void PieceRecorder::EndBlock() {
  if (Printing) {
    Printer->EndBlock();
  } else {
    Add(LoadEvent::Kind::EndBlock, {});
  }
  Printing = false;
}

void PieceRecorder::StartNumberedBlock(std::uint64_t iNumber, bool iNewObject) {
  LoadEvent& event = Add(LoadEvent::Kind::NumberedBlock, {});
  event.Number = iNumber;
  event.NewObject = iNewObject;
}

void PieceRecorder::StartIdBlock(std::string_view iId, bool iNewObject, XmlPosition iPosition) {
  Printing = true;
  if (Printer->StartBlock(iId, iNewObject)) return;
  // Add first has the printer write out its batch, so what it printed up to here is replayed
  // before the warning.
  LoadEvent& event = Add(LoadEvent::Kind::IdWarning, iId);
  event.Line = iPosition.Line;
  event.Column = iPosition.Column;
}

LoadEvent& PieceRecorder::Add(LoadEvent::Kind iKind, std::string_view iText) {
  AddOutput();
  return Found.AddEvent(iKind, iText);
}

void PieceRecorder::AddOutput() {
  // The printer's text must be whole before an event follows it.
  Printer->WriteBatch();
  if (Result.Text.size() == OutputEventsEnd) return;
  // With 100 characters covered and 340 printed, the event gets At 100 and Length 240.
  LoadEvent& event = Found.Events.emplace_back();
  event.At = OutputEventsEnd;
  event.Length = Result.Text.size() - OutputEventsEnd;
  OutputEventsEnd = Result.Text.size();
}

void PieceReplayer::Replay(const PieceResult& iResult) {
  const auto& found = static_cast<const PieceLoad&>(*iResult.Findings);
  // The piece's first line is the parse's second when a prefix line stood before it.
  const std::uint64_t lineOffset = LineEnds - (found.AfterPrefix ? 1 : 0);
  for (const LoadEvent& event : found.Events) {
    const std::string_view text(found.EventText.data() + event.At, event.Length);
    switch (event.Type) {
      case LoadEvent::Kind::Output:
        Receiver.WriteBatch();
        Output.Append(std::string_view(iResult.Text).substr(event.At, event.Length));
        break;
      case LoadEvent::Kind::NumberedBlock: Loader.StartNumberedBlock(Blocks + event.Number, event.NewObject); break;
      case LoadEvent::Kind::IdWarning:
        Loader.WarnOfChangedId(text, {static_cast<std::size_t>(event.Line + lineOffset), event.Column});
        break;
      case LoadEvent::Kind::Property: {
        const std::string_view octets = text.substr(event.NameLength);
        Receiver.DefineProperty(text.substr(0, event.NameLength),
                                std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
        break;
      }
      case LoadEvent::Kind::EndBlock: Receiver.EndBlock(); break;
      case LoadEvent::Kind::SkipUnknownElement: Receiver.SkipUnknownElement(); break;
      case LoadEvent::Kind::UnknownElement: Loader.UnknownElement(text, {}); break;
    }
  }
  Receiver.WriteBatch();
  Receiver.EndElement();
  // The counts move on only after the events, which are numbered from the piece's start.
  Blocks += iResult.Objects;
  LineEnds += found.LineEnds;
}

void PieceLoader::Work(const InputPiece& iPiece, PieceResult& oResult) {
  // Findings already in the result are reused, and the recorder's constructor empties their events
  // for the new piece.
  if (oResult.Findings == nullptr) oResult.Findings = std::make_unique<PieceLoad>();
  auto& found = static_cast<PieceLoad&>(*oResult.Findings);
  PieceRecorder recorder(oResult, found, MakePrinter(oResult.Text));
  LoadPiece(iPiece, *Plugin, recorder, recorder, oResult);
  found.LineEnds = CountLineEnds(iPiece.Bytes.View());
  found.AfterPrefix = !iPiece.Prefix.empty();
}

}  // namespace TavexGps
