#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BlockParser.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "DocumentSplitter.h"
#include "ExitStatus.h"
#include "LoadReports.h"
#include "PieceRunner.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

// The input as the parser reads it: taken from the file in large blocks, handed out in the
// smaller pieces the parser asks for, with the progress line brought up to date at each block.
struct ParserInput {
  CommandRun& Run;
  const BlockLoader& Loader;
  std::vector<char> Block = std::vector<char>(kChunkSize);
  std::size_t Next = 0;
  std::size_t End = 0;
};

// A failed read ends the input here; the command reports the read error rather than the early
// end the parser then finds.
int ReadForParser(void* iInput, char* oBuffer, int iLength) {
  ParserInput& input = *static_cast<ParserInput*>(iInput);
  if (input.Next == input.End) {
    input.Next = 0;
    input.End = input.Run.Input().Read(input.Block);
    input.Run.ShowProgress(input.Loader.BlocksLoaded());
  }
  const std::size_t count = std::min(static_cast<std::size_t>(iLength), input.End - input.Next);
  std::memcpy(oBuffer, input.Block.data() + input.Next, count);
  input.Next += count;
  return static_cast<int>(count);
}

// A piece as its parser reads it: the prefix, the piece's bytes, the suffix.
struct PieceInput {
  std::array<std::string_view, 3> Parts;
  std::size_t Part = 0;
};

int ReadPiece(void* iInput, char* oBuffer, int iLength) {
  PieceInput& input = *static_cast<PieceInput*>(iInput);
  while (input.Part < input.Parts.size() && input.Parts[input.Part].empty()) ++input.Part;
  if (input.Part == input.Parts.size()) return 0;
  std::string_view& part = input.Parts[input.Part];
  const std::size_t count = std::min(static_cast<std::size_t>(iLength), part.size());
  std::memcpy(oBuffer, part.data(), count);
  part.remove_prefix(count);
  return static_cast<int>(count);
}

// One job of a load in pieces: its own plug-in object reads the blocks of each piece.
class PieceLoader final : public PieceWorker {
 public:
  explicit PieceLoader(std::unique_ptr<KELOsmTavex::Plugin> iPlugin) : Plugin(std::move(iPlugin)) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    PieceReport report(oResult);
    BlockLoader loader(*Plugin, report);
    PieceInput input{{iPiece.Prefix, iPiece.Bytes, iPiece.Suffix}};
    // Lines count in the piece: its prefix is one line of the parser's.
    const std::int64_t lineOffset = iPiece.Prefix.empty() ? 0 : -1;
    std::string error;
    oResult.Failed = !ParseBlocks(loader, ReadPiece, &input, lineOffset, error) || !error.empty();
    oResult.Objects = loader.BlocksLoaded();
    oResult.LineEnds = static_cast<std::uint64_t>(std::count(iPiece.Bytes.begin(), iPiece.Bytes.end(), '\n'));
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
};

class LoadWriter final : public PieceWriter {
 public:
  LoadWriter(DirectReport& ioReport, CommandRun& ioRun) : Report(ioReport), Run(ioRun) {}

  void Write(const PieceResult& iResult) override {
    Report.Replay(iResult, LineEnds, Blocks);
    LineEnds += iResult.LineEnds;
    Blocks += iResult.Objects;
    Run.ShowProgress(Blocks);
  }

 private:
  DirectReport& Report;
  CommandRun& Run;
  std::uint64_t LineEnds = 0;
  std::uint64_t Blocks = 0;
};

// Loads the document in pieces on iOptions.Jobs jobs. False when it must be loaded as one job
// after all, the output so far standing: a piece did not parse, which may be the document's
// fault, whose message and position only one job gives, or the document could not be cut.
bool LoadInPieces(const CommandOptions& iOptions, CommandRun& ioRun, DirectReport& ioReport) {
  DocumentSplitter splitter(ioRun.Input(), iOptions.ChunkSizeOr(kLoadChunkSize));
  std::vector<std::unique_ptr<PieceWorker>> workers;
  for (unsigned job = 0; job < iOptions.Jobs; ++job) {
    workers.push_back(std::make_unique<PieceLoader>(ioRun.Host().NewPlugin()));
  }
  LoadWriter writer(ioReport, ioRun);
  return RunPieces(splitter, workers, writer);
}

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  PrepareXmlParser();
  DirectReport report(run.Host().Plugin(), run.Output(), run.Input().Name());
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    if (LoadInPieces(iOptions, run, report)) return run.Finish(run.InputError({}));
    report.Restart();
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  BlockLoader loader(run.Host().Plugin(), report);
  ParserInput parserInput{run, loader};
  std::string error;
  if (!ParseBlocks(loader, ReadForParser, &parserInput, 0, error)) return run.Finish("cannot start the XML parser");
  return run.Finish(run.InputError(error.empty() ? std::string() : run.Input().Name() + ":" + error));
}

}  // namespace TavexGps
