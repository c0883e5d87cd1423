#include "commands/ObjectStream.h"

#include <functional>
#include <memory>

#include "commands/Commands.h"
#include "commands/JobWords.h"
#include "commands/OrderedLoader.h"
#include "commands/PieceLoad.h"
#include "io/BlockedSource.h"
#include "io/OutputBuffer.h"
#include "jobs/PieceRunner.h"
#include "listing/PackedObjects.h"
#include "plugin/BlockLoader.h"
#include "xml/DocumentSplitter.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// A batch goes on once it holds this much, at the end of an element.
constexpr std::size_t kBatchSize = std::size_t{64} << 10;
constexpr std::size_t kBatchesQueued = 4;
// As the tool parses one job: small enough to stay in the processor's cache.
constexpr std::size_t kParseBlockSize = std::size_t{64} << 10;

// The receiver of a load as one job: passes the blocks on to the packer but for the first iSkip
// (after jobs that broke off, a load as one job from the start passes over what was handed on),
// and calls iAfterElement at each element's end, where the packer's text holds whole objects.
class StreamReceiver final : public BlockReceiver {
 public:
  StreamReceiver(BlockReceiver& ioPacker, std::function<void()> iAfterElement, std::uint64_t iSkip)
      : Packer(ioPacker), AfterElement(std::move(iAfterElement)), Skip(iSkip) {}

  bool StartBlock(std::string_view iId, bool iNewObject) override {
    Skipping = Skip > 0;
    if (!Skipping) return Packer.StartBlock(iId, iNewObject);
    --Skip;
    return true;
  }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    if (!Skipping) Packer.DefineProperty(iName, iOctets);
  }
  void SkipUnknownElement() override {
    if (!Skipping) Packer.SkipUnknownElement();
  }
  void EndBlock() override {
    if (!Skipping) Packer.EndBlock();
    Skipping = false;
  }
  // A block the input broke off in is not handed on, as the tool does not print it.
  void BreakOffBlock() override {}
  void EndElement() override {
    Packer.EndElement();
    AfterElement();
  }
  void WriteBatch() override { Packer.WriteBatch(); }

 private:
  BlockReceiver& Packer;
  std::function<void()> AfterElement;
  std::uint64_t Skip;
  bool Skipping = false;
};

// The stream's input, which ends where the stream is stopped.
class StoppableSource final : public ByteSource {
 public:
  StoppableSource(ByteSource& ioSource, const ObjectStream& iStream) : Source(ioSource), Stream(iStream) {}
  std::size_t Read(std::span<char> oBuffer) override { return Stream.Stopping() ? 0 : Source.Read(oBuffer); }

 private:
  ByteSource& Source;
  const ObjectStream& Stream;
};

// Takes the jobs' pieces in order and hands on each piece's objects as one batch.
class BatchWriter final : public PieceWriter {
 public:
  BatchWriter(OrderedLoader& ioLoader, BlockReceiver& ioReceiver, OutputBuffer& ioCollected, ObjectStream& ioStream)
      : Replayer(ioLoader, ioReceiver, ioCollected), Collected(ioCollected), Stream(ioStream) {}

  void Write(const InputPiece&, const PieceResult& iResult) override {
    // A stopped stream's last pieces may end where its input was cut off: what their jobs found,
    // the plug-in's messages too, is for no one.
    if (Stream.Stopping()) return;
    Replayer.Replay(iResult);
    Stream.Hand(Collected.Pending());
  }
  std::uint64_t BlocksDone() const { return Replayer.BlocksDone(); }

 private:
  PieceReplayer Replayer;
  OutputBuffer& Collected;
  ObjectStream& Stream;
};

// What a load in pieces leaves to the load as one job that may follow it.
struct PiecesDone {
  bool Whole = false;
  std::uint64_t Blocks = 0;
  std::uint64_t Warnings = 0;
  std::uint64_t UnknownElements = 0;
};

PiecesDone LoadInPieces(InputFile& ioInput, const PluginHost& iHost, unsigned iJobs, std::size_t iChunkSize,
                        ObjectStream& ioStream) {
  StoppableSource input(ioInput, ioStream);
  DocumentSplitter splitter(input, iChunkSize != 0 ? iChunkSize : kLoadChunkSize);
  std::vector<std::unique_ptr<PieceWorker>> workers;
  for (unsigned job = 0; job < iJobs; ++job) {
    auto words = std::make_shared<JobWords>(iHost);
    workers.push_back(std::make_unique<PieceLoader>(
        iHost.NewPlugin(), [words](std::string& oText) { return MakeObjectPacker(oText, words->Words); }));
  }
  // Never written out: the pieces' objects gather in its pending text, a batch a piece.
  OutputBuffer collected;
  JobWords words(iHost);
  const std::unique_ptr<BlockReceiver> packer = MakeObjectPacker(collected.Pending(), words.Words);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = iHost.NewPlugin();
  OrderedLoader loader(*plugin, *packer, ioInput.Name());
  BatchWriter writer(loader, *packer, collected, ioStream);
  PiecesDone done;
  done.Whole = RunPieces(splitter, workers, writer);
  done.Blocks = writer.BlocksDone();
  done.Warnings = loader.WarningsGiven();
  done.UnknownElements = loader.UnknownElementsGiven();
  collected.Pending().clear();
  return done;
}

}  // namespace

ObjectStream::ObjectStream(InputFile& ioInput, const PluginHost& iHost, unsigned iJobs, std::size_t iChunkSize)
    : Input(ioInput), Host(iHost) {
  // Before parsers run on other threads: this one and those of other streams.
  PrepareParsing();
  Thread = std::thread([this, iJobs, iChunkSize] { Read(iJobs, iChunkSize); });
}

void ObjectStream::Stop() {
  {
    const std::lock_guard lock(Lock);
    StopAsked = true;
  }
  Changed.notify_all();
  if (Thread.joinable()) Thread.join();
}

ObjectStream::Step ObjectStream::Next(std::string& oBatch, std::chrono::milliseconds iTimeout) {
  std::unique_lock lock(Lock);
  Changed.wait_for(lock, iTimeout, [this] { return Ended || !Batches.empty(); });
  if (Batches.empty()) return Ended ? Step::Ended : Step::TimedOut;
  oBatch.clear();
  Spare.push_back(std::move(oBatch));
  oBatch = std::move(Batches.front());
  Batches.pop_front();
  lock.unlock();
  Changed.notify_all();
  return Step::Batch;
}

void ObjectStream::Hand(std::string& ioBatch) {
  if (ioBatch.empty()) return;
  std::unique_lock lock(Lock);
  Changed.wait(lock, [this] { return Stopping() || Batches.size() < kBatchesQueued; });
  if (Stopping()) {
    ioBatch.clear();
    return;
  }
  Batches.push_back(std::move(ioBatch));
  ioBatch.clear();
  if (!Spare.empty()) {
    ioBatch = std::move(Spare.back());
    Spare.pop_back();
  }
  lock.unlock();
  Changed.notify_all();
}

void ObjectStream::Read(unsigned iJobs, std::size_t iChunkSize) {
  PiecesDone pieces;
  if (iJobs > 1 && Input.PrepareRestart()) {
    pieces = LoadInPieces(Input, Host, iJobs, iChunkSize, *this);
    if (pieces.Whole || Stopping()) return End(TextFault(Input.ReadError()));
    // A piece did not parse, which may be the document's fault, whose message and position only
    // one job gives, or the document could not be cut: one job reads it again from the start.
    if (!Input.Restart()) return End(TextFault("cannot read " + Input.Name() + " again from its start"));
  }
  std::string batch;
  XmlDocumentParser* parsing = nullptr;
  // A stopped stream ends its parse at the next element's end, before its input is cut off where
  // it stands: a tag cut off would have the plug-in say what it makes of a name cut short.
  JobWords words(Host);
  const std::unique_ptr<BlockReceiver> packer = MakeObjectPacker(batch, words.Words);
  StreamReceiver receiver(
      *packer,
      [this, &batch, &parsing] {
        if (Stopping()) {
          parsing->Stop("stopped");
        } else if (batch.size() >= kBatchSize) {
          Hand(batch);
        }
      },
      pieces.Blocks);
  const std::unique_ptr<KELOsmTavex::Plugin> plugin = Host.NewPlugin();
  OrderedLoader loader(*plugin, receiver, Input.Name());
  loader.PassOver(pieces.Warnings, pieces.UnknownElements);
  StoppableSource stoppable(Input, *this);
  BlockedSource input(stoppable, {}, kParseBlockSize);
  XmlDocumentParser parser(input, loader.Loader());
  parsing = &parser;
  InputFault error = parser.Parse();
  loader.Loader().Finish();
  Hand(batch);
  if (!Input.ReadError().empty()) return End(TextFault(Input.ReadError()));
  if (!error.Text.empty()) error.File = Input.Name();
  End(std::move(error));
}

void ObjectStream::End(InputFault iError) {
  {
    const std::lock_guard lock(Lock);
    Ended = true;
    EndError = std::move(iError);
  }
  Changed.notify_all();
}

}  // namespace TavexGps
