#include "LoadReports.h"

#include <charconv>

#include "ListingFormat.h"
#include "Messages.h"

namespace TavexGps {

DirectReport::DirectReport(KELOsmTavex::Plugin& iPlugin, OutputBuffer& ioOutput, std::string iInputName)
    : Plugin(iPlugin), Output(ioOutput), Loader(ioOutput.Pending()), InputName(std::move(iInputName)) {}

void DirectReport::NumberedObject(std::uint64_t iNumber) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, iNumber);
  AppendObjectLine(Output.Pending(), std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void DirectReport::Warning(std::uint64_t iLine, const std::string& iRest) {
  if (WarningsToSkip > 0) {
    --WarningsToSkip;
    return;
  }
  ++Warnings;
  ReportError(InputName + ":" + std::to_string(iLine) + iRest);
}

void DirectReport::UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) {
  // The plug-in defines nothing for such an element, so passing over one changes only standard
  // error, where its lines stand already.
  if (UnknownElementsToSkip > 0) {
    --UnknownElementsToSkip;
    return;
  }
  ++UnknownElements;
  LoadThroughPlugin(Plugin, iName, ioAttributes, Loader);
}

void DirectReport::Replay(const PieceResult& iResult, std::uint64_t iLinesBefore, std::uint64_t iBlocksBefore) {
  std::size_t written = 0;
  StandIn::Attributes noAttributes;
  for (const PieceEvent& event : iResult.Events) {
    Output.Pending().append(iResult.Text, written, event.At - written);
    written = event.At;
    switch (event.Type) {
      case PieceEvent::Kind::NumberedObject: NumberedObject(iBlocksBefore + event.Number); break;
      case PieceEvent::Kind::Warning: Warning(iLinesBefore + event.Number, event.Text); break;
      case PieceEvent::Kind::UnknownElement: {
        const KELUnicodeString name(event.Text.data(), event.Text.size());
        UnknownElement(name, noAttributes);
        break;
      }
    }
  }
  Output.Pending().append(iResult.Text, written);
  Output.FlushIfFull();
}

void DirectReport::Restart() {
  WarningsToSkip = Warnings;
  UnknownElementsToSkip = UnknownElements;
  Warnings = 0;
  UnknownElements = 0;
}

void PieceReport::NumberedObject(std::uint64_t iNumber) { AddEvent(PieceEvent::Kind::NumberedObject, iNumber, {}); }

void PieceReport::Warning(std::uint64_t iLine, const std::string& iRest) {
  AddEvent(PieceEvent::Kind::Warning, iLine, iRest);
}

void PieceReport::UnknownElement(const KELUnicodeString& iName, StandIn::Attributes&) {
  AddEvent(PieceEvent::Kind::UnknownElement, 0, iName.CastToCharPtr());
}

void PieceReport::AddEvent(PieceEvent::Kind iKind, std::uint64_t iNumber, std::string iText) {
  Result.Events.push_back({Result.Text.size(), iKind, iNumber, std::move(iText)});
}

}  // namespace TavexGps
