/*
 * Delivers a load's messages in one of two ways. Direct messages go out at once and are counted,
 * so that a restarted load can pass over those already given. Piece messages become events marked
 * with their offset in the piece's text, and ReplayPiece later merges text and events into a
 * LoadMessages in that order.
 */
#include "LoadReports.h"

#include "Messages.h"

namespace TavexGps {

namespace {

// The plug-in defines nothing for an element it refuses.
class NoDefinitions final : public KELOsmTavexLoader {
public:
  void DefineProperty(const char*, const _SEQUENCE_octet&) override {}
};

}  // namespace

DirectMessages::DirectMessages(KELOsmTavex::Plugin& iPlugin, std::string iInputName)
    : Plugin(iPlugin), InputName(std::move(iInputName)) {}

void DirectMessages::Warning(std::uint64_t iLine, const std::string& iRest) {
  if (WarningsToSkip > 0) {
    --WarningsToSkip;
    return;
  }
  ++Warnings;
  ReportError(InputName + ":" + std::to_string(iLine) + iRest);
}

void DirectMessages::UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) {
  // Passing over one changes only standard error, where its line stands already.
  if (UnknownElementsToSkip > 0) {
    --UnknownElementsToSkip;
    return;
  }
  ++UnknownElements;
  NoDefinitions loader;
  LoadThroughPlugin(Plugin, iName, ioAttributes, loader);
}

void DirectMessages::Restart() {
  // The counts given become the counts to skip: after 3 warnings, the next 3 calls return early
  // and the fourth is reported. This relies on the second run repeating the messages in the same
  // order.
  WarningsToSkip = Warnings;
  UnknownElementsToSkip = UnknownElements;
  Warnings = 0;
  UnknownElements = 0;
}

void PieceMessages::Warning(std::uint64_t iLine, const std::string& iRest) {
  // The text's present size is the event's place, so offsets never decrease while the text only
  // grows.
  Result.Events.push_back({Result.Text.size(), PieceEvent::Kind::Warning, iLine, iRest});
}

void PieceMessages::UnknownElement(const KELUnicodeString& iName, StandIn::Attributes&) {
  Result.Events.push_back({Result.Text.size(), PieceEvent::Kind::UnknownElement, 0, iName.CastToCharPtr()});
}

void ReplayPiece(const PieceResult& iResult, std::uint64_t iLinesBefore, std::string& ioText, LoadMessages& ioMessages) {
  std::size_t written = 0;
  StandIn::Attributes noAttributes;
  for (const PieceEvent& event : iResult.Events) {
    // The unsigned subtraction needs offsets in rising or equal order. With events at 10 and 25,
    // bytes 0 to 9 go out before the first message and 10 to 24 before the second.
    ioText.append(iResult.Text, written, event.At - written);
    written = event.At;
    if (event.Type == PieceEvent::Kind::Warning) {
      ioMessages.Warning(iLinesBefore + event.Number, event.Text);
    } else {
      const KELUnicodeString name(event.Text.data(), event.Text.size());
      ioMessages.UnknownElement(name, noAttributes);
    }
  }
  ioText.append(iResult.Text, written);
}

}  // namespace TavexGps
