#pragma once

#include <cstdint>
#include <string>

#include "BlockLoader.h"
#include "PieceRunner.h"

namespace TavexGps {

// A load's messages as they come: to standard error, and unknown elements to the plug-in, which
// says so itself.
class DirectMessages final : public LoadMessages {
public:
  DirectMessages(KELOsmTavex::Plugin& iPlugin, std::string iInputName);

  void Warning(std::uint64_t iLine, const std::string& iRest) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;

  // Starts again from the document's start: the messages and the plug-in's refusals given so far
  // are passed over as they come again.
  void Restart();

private:
  KELOsmTavex::Plugin& Plugin;
  std::string InputName;
  std::uint64_t Warnings = 0;
  std::uint64_t UnknownElements = 0;
  std::uint64_t WarningsToSkip = 0;
  std::uint64_t UnknownElementsToSkip = 0;
};

// A load's messages in one piece, kept among the piece's text for the writer.
class PieceMessages final : public LoadMessages {
public:
  explicit PieceMessages(PieceResult& ioResult) : Result(ioResult) {}

  void Warning(std::uint64_t iLine, const std::string& iRest) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;

private:
  PieceResult& Result;
};

// Gives the messages that one job kept in a piece which starts after iLinesBefore line ends of
// the document their place: each after the text before it, which goes to ioText.
void ReplayPiece(const PieceResult& iResult, std::uint64_t iLinesBefore, std::string& ioText, LoadMessages& ioMessages);

}  // namespace TavexGps
