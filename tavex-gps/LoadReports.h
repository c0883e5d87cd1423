#pragma once

#include <cstdint>
#include <string>

#include "BlockLoader.h"
#include "OutputBuffer.h"
#include "PieceRunner.h"

namespace TavexGps {

// A load's findings written as they come: lines to standard output, messages to standard error,
// unknown elements to the plug-in, which says so itself.
class DirectReport final : public BlockReport {
public:
  DirectReport(KELOsmTavex::Plugin& iPlugin, OutputBuffer& ioOutput);

  std::string& Lines() override { return Output.Pending(); }
  void NumberedObject(std::uint64_t iNumber) override;
  void Warning(const std::string& iMessage) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;
  void ElementEnded() override { Output.FlushIfFull(); }

  // Writes what one job found in a piece; the piece's blocks without parent id are numbered on
  // from iBlocksBefore.
  void Replay(const PieceResult& iResult, std::uint64_t iBlocksBefore);

  // Starts the report again from the document's start: what has been written so far, lines,
  // messages and the plug-in's refusals alike, is passed over as it comes again.
  void Restart();

private:
  KELOsmTavex::Plugin& Plugin;
  OutputBuffer& Output;
  PrintingLoader Loader;
  std::uint64_t Warnings = 0;
  std::uint64_t UnknownElements = 0;
  std::uint64_t WarningsToSkip = 0;
  std::uint64_t UnknownElementsToSkip = 0;
};

// A load's findings in one piece, kept for the writer.
class PieceReport final : public BlockReport {
public:
  explicit PieceReport(PieceResult& ioResult) : Result(ioResult) {}

  std::string& Lines() override { return Result.Text; }
  void NumberedObject(std::uint64_t iNumber) override;
  void Warning(const std::string& iMessage) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;
  void ElementEnded() override {}

private:
  void AddEvent(PieceEvent::Kind iKind, std::uint64_t iNumber, std::string iText);

  PieceResult& Result;
};

}  // namespace TavexGps
