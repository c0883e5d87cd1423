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
  DirectReport(KELOsmTavex::Plugin& iPlugin, OutputBuffer& ioOutput, std::string iInputName);

  std::string& Lines() override { return Output.Pending(); }
  void NumberedObject(std::uint64_t iNumber) override;
  void Warning(std::uint64_t iLine, const std::string& iRest) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;
  void ElementEnded() override { Output.FlushIfFull(); }

  // Writes what one job found in a piece that starts after iLinesBefore line ends and
  // iBlocksBefore blocks of the document: its lines count on from there, and so do its blocks
  // without parent id.
  void Replay(const PieceResult& iResult, std::uint64_t iLinesBefore, std::uint64_t iBlocksBefore);

  // Starts the report again from the document's start: the messages and the plug-in's refusals
  // written so far are passed over as they come again (the lines, by CommandRun::Restart).
  void Restart();

private:
  KELOsmTavex::Plugin& Plugin;
  OutputBuffer& Output;
  PrintingLoader Loader;
  std::string InputName;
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
  void Warning(std::uint64_t iLine, const std::string& iRest) override;
  void UnknownElement(const KELUnicodeString& iName, StandIn::Attributes& ioAttributes) override;
  void ElementEnded() override {}

private:
  void AddEvent(PieceEvent::Kind iKind, std::uint64_t iNumber, std::string iText);

  PieceResult& Result;
};

}  // namespace TavexGps
