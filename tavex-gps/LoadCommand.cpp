#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BlockLoader.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "DocumentParser.h"
#include "DocumentSplitter.h"
#include "ExitStatus.h"
#include "LoadReports.h"
#include "ObjectPrinter.h"
#include "PieceRunner.h"
#include "XmlDocumentParser.h"

namespace TavexGps {

namespace {

// A piece as its parser reads it: the prefix, the piece's bytes, the suffix.
class PieceInput final : public ByteSource {
 public:
  explicit PieceInput(const InputPiece& iPiece) : Parts{iPiece.Prefix, iPiece.Bytes, iPiece.Suffix} {}

  std::size_t Read(std::span<char> oBuffer) override {
    while (Part < Parts.size() && Parts[Part].empty()) ++Part;
    if (Part == Parts.size()) return 0;
    std::string_view& part = Parts[Part];
    const std::size_t count = std::min(oBuffer.size(), part.size());
    std::memcpy(oBuffer.data(), part.data(), count);
    part.remove_prefix(count);
    return count;
  }

 private:
  std::array<std::string_view, 3> Parts;
  std::size_t Part = 0;
};

// One job of a load in pieces: its own plug-in object reads the blocks of each piece, and its own
// printer writes them, as one job would, into the piece's text.
class PieceLoader final : public PieceWorker {
 public:
  PieceLoader(std::unique_ptr<KELOsmTavex::Plugin> iPlugin, OutputFormat iFormat)
      : Plugin(std::move(iPlugin)), Format(iFormat) {}

  void Work(const InputPiece& iPiece, PieceResult& oResult) override {
    const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(Format, oResult.Text);
    PieceMessages messages(oResult);
    BlockLoader loader(*Plugin, *printer, messages, iPiece.BlocksBefore);
    PieceInput input(iPiece);
    // Lines count in the piece: its prefix is one line of the parser's.
    XmlDocumentParser parser(input, loader, iPiece.Prefix.empty() ? 0 : -1);
    oResult.Failed = !parser.Parse().empty();
    loader.Finish();
    oResult.Objects = loader.BlocksLoaded();
    oResult.LineEnds = static_cast<std::uint64_t>(std::count(iPiece.Bytes.begin(), iPiece.Bytes.end(), '\n'));
  }

 private:
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  OutputFormat Format;
};

// Writes the pieces' results in document order, each piece's lines counting on from those before.
class LoadWriter final : public PieceWriter {
 public:
  LoadWriter(CommandRun& ioRun, LoadMessages& ioMessages) : Run(ioRun), Messages(ioMessages) {}

  void Write(const PieceResult& iResult) override {
    ReplayPiece(iResult, LineEnds, Run.Output().Pending(), Messages);
    Run.Output().FlushIfFull();
    LineEnds += iResult.LineEnds;
    Blocks += iResult.Objects;
    Run.ShowProgress(Blocks);
  }

 private:
  CommandRun& Run;
  LoadMessages& Messages;
  std::uint64_t LineEnds = 0;
  std::uint64_t Blocks = 0;
};

// Loads the document in pieces on iOptions.Jobs jobs. False when it must be loaded as one job
// after all, the output so far standing: a piece did not parse, which may be the document's
// fault, whose message and position only one job gives, or the document could not be cut.
bool LoadInPieces(const CommandOptions& iOptions, CommandRun& ioRun, LoadMessages& ioMessages) {
  DocumentSplitter splitter(ioRun.Input(), iOptions.ChunkSizeOr(kLoadChunkSize));
  std::vector<std::unique_ptr<PieceWorker>> workers;
  for (unsigned job = 0; job < iOptions.Jobs; ++job) {
    workers.push_back(std::make_unique<PieceLoader>(ioRun.Host().NewPlugin(), iOptions.Format));
  }
  LoadWriter writer(ioRun, ioMessages);
  return RunPieces(splitter, workers, writer);
}

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  CommandRun run(iOptions, {.Input = true, .Plugin = true});
  if (!run.Started()) return kExitUsage;
  DirectMessages messages(run.Host().Plugin(), run.Input().Name());
  if (iOptions.Jobs > 1 && run.Input().PrepareRestart()) {
    if (LoadInPieces(iOptions, run, messages)) return run.Finish(run.InputError({}));
    messages.Restart();
    if (const std::string error = run.Restart(); !error.empty()) return run.Finish(error);
  }
  const std::unique_ptr<BlockReceiver> printer = MakeObjectPrinter(iOptions.Format, run.Output());
  BlockLoader loader(run.Host().Plugin(), *printer, messages);
  return run.Finish(ParseDocument(run, loader));
}

}  // namespace TavexGps
