/*
 * Reads a document on a thread of its own and passes its objects to the comparing thread as packed
 * batches of bytes. The source calls the batcher for each block; the batcher joins neighbouring
 * blocks of one id, writes each finished object into a batch and gives full batches to Hand, and
 * Next unpacks them on the other side. The queue, the spare strings and the flags for ending and
 * stopping are shared under Lock, and Changed signals both ways.
 */
#include "diff/DocumentReader.h"

#include "diff/BlockGroups.h"
#include "io/BlockedSource.h"
#include "io/WrittenNumber.h"
#include "plugin/BlockLoader.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

constexpr std::size_t kBatchSize = std::size_t{64} << 10;

// An item is its tag, a four-byte length and the text; an object goes on with a four-byte block
// count, a four-byte length and its blocks. Id "w12" with 20 bytes of blocks takes 1 + 4 + 3 + 4 +
// 4 + 20 = 36 bytes, and Next must step over just as many.
enum ItemTag : char { kObjectTag = 'O', kNumberedObjectTag = 'N', kUnknownElementTag = 'U' };

}  // namespace

// The blocks gathered into objects and written into batches, on the reading thread.
class DocumentReader::Batcher final : public DocumentBlocks {
 public:
  explicit Batcher(DocumentReader& ioReader) : Reader(ioReader) {}

  void StartNumberedBlock(std::uint64_t iNumber) override { Start(WrittenNumber(iNumber).View(), true); }
  void StartIdBlock(std::string_view iId) override { Start(iId, false); }
  void EndBlock(std::string_view iForm) override {
    AppendBlock(ObjectBlocks, iForm);
    ++ObjectBlockCount;
  }
  void UnknownElement(std::string_view iLocalName) override {
    // Written at once, while the object being gathered is written only at its end, so the element
    // comes out before that object.
    Batch.push_back(kUnknownElementTag);
    AppendLength(Batch, iLocalName.size());
    Batch.append(iLocalName);
  }
  bool Stopped() const override { return HandingStopped; }

  // The document is read: the last object and batch go too.
  void Finish() {
    EndObject();
    if (!Batch.empty() && !HandingStopped) Reader.Hand(Batch);
  }

 private:
  void Start(std::string_view iId, bool iNumbered) {
    if (HasObject && iId == Id && iNumbered == Numbered) return;
    EndObject();
    Id.assign(iId);
    Numbered = iNumbered;
    HasObject = true;
  }
  void EndObject() {
    if (!HasObject) return;
    Batch.push_back(Numbered ? kNumberedObjectTag : kObjectTag);
    AppendLength(Batch, Id.size());
    Batch.append(Id);
    AppendLength(Batch, ObjectBlockCount);
    AppendLength(Batch, ObjectBlocks.size());
    Batch.append(ObjectBlocks);
    ObjectBlocks.clear();
    ObjectBlockCount = 0;
    HasObject = false;
    // Checked only between objects, so that none is split over two batches; a batch may outgrow
    // kBatchSize by its last object.
    if (Batch.size() >= kBatchSize && !HandingStopped) HandingStopped = !Reader.Hand(Batch);
    // What comes after a stop is not wanted.
    if (HandingStopped) Batch.clear();
  }

  DocumentReader& Reader;
  std::string Id;
  bool Numbered = false;
  bool HasObject = false;
  bool HandingStopped = false;
  std::string ObjectBlocks;
  std::uint32_t ObjectBlockCount = 0;
  std::string Batch;
};

DocumentEnd WholeDocument::Read(DocumentBlocks& oBlocks) {
  SilenceParserMessagesOnThisThread();
  BlockFormer former(oBlocks);
  BlockLoader loader(*Plugin, former, former);
  BlockedSource input(Input, {}, ChunkSize);
  XmlDocumentParser parser(input, loader);
  former.Watch(&parser);
  InputFault error = parser.Parse();
  former.Watch(nullptr);
  loader.Finish();
  // A failed read looks to the parser like an early end of the document, so the read error goes
  // before any parse fault that follows from it.
  if (!Input.ReadError().empty()) return {.Error = TextFault(Input.ReadError())};
  if (error.Text.empty()) return {};
  error.File = Input.Name();
  return {.Error = std::move(error)};
}

DocumentReader::DocumentReader(std::unique_ptr<BlockSource> iSource, std::mutex* ioTurn) : Source(std::move(iSource)) {
  // Only tied to the mutex here, not locked: the thread that locks a mutex must also unlock it,
  // and that is the reading thread.
  if (ioTurn != nullptr) Turn = std::unique_lock<std::mutex>(*ioTurn, std::defer_lock);
  Thread = std::thread([this] {
    if (Turn.mutex() != nullptr) Turn.lock();
    try {
      Batcher batcher(*this);
      DocumentEnd end = Source->Read(batcher);
      batcher.Finish();
      EndDocument(std::move(end));
    } catch (...) {
      // Out of memory, say: the comparing thread throws it again once it reaches this point.
      EndDocument({}, std::current_exception());
    }
    if (Turn.owns_lock()) Turn.unlock();
  });
}

DocumentReader::~DocumentReader() {
  {
    const std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
  }
  Changed.notify_all();
  Thread.join();
}

bool DocumentReader::Hand(std::string& ioBatch) {
  std::unique_lock<std::mutex> guard(Lock);
  if (Turn.owns_lock() && !Stopping && Batches.size() == kBatchesQueued) {
    // The other reader takes its turn while this one waits for room.
    Turn.unlock();
    Changed.wait(guard, [this] { return Stopping || Batches.size() < kBatchesQueued; });
    // Lock is let go before waiting for the turn, so that Next can take batches meanwhile.
    // Stopping may be set in that gap, so the wait below looks again.
    guard.unlock();
    Turn.lock();
    guard.lock();
  }
  Changed.wait(guard, [this] { return Stopping || Batches.size() < kBatchesQueued; });
  if (Stopping) return false;
  Batches.push_back(std::move(ioBatch));
  ioBatch.clear();
  if (!Spare.empty()) {
    ioBatch.swap(Spare.back());
    Spare.pop_back();
  }
  Changed.notify_all();
  return true;
}

void DocumentReader::EndDocument(DocumentEnd iEnd, std::exception_ptr iThrown) {
  const std::lock_guard<std::mutex> guard(Lock);
  Ended = true;
  EndState = std::move(iEnd);
  EndThrown = std::move(iThrown);
  Changed.notify_all();
}

bool DocumentReader::Next(DocumentItem& oItem) {
  if (At == Current.size()) {
    std::unique_lock<std::mutex> guard(Lock);
    Changed.wait(guard, [this] { return Ended || !Batches.empty(); });
    Current.clear();
    if (Spare.size() < kBatchesQueued) Spare.push_back(std::move(Current));
    Current.clear();
    At = 0;
    // After the wait an empty queue can only mean the end, so batches queued before a fault or an
    // exception are still read first. At stays 0 with Current empty, so another call ends here
    // again.
    if (Batches.empty()) {
      if (EndThrown != nullptr) std::rethrow_exception(EndThrown);
      Ending = EndState;
      return false;
    }
    Current.swap(Batches.front());
    Batches.pop_front();
    Changed.notify_all();
  }
  const std::string_view batch(Current);
  const char tag = batch[At];
  const std::uint32_t textLength = ReadLength(batch, At + 1);
  oItem.Text = batch.substr(At + 5, textLength);
  At += 5 + textLength;
  if (tag == kUnknownElementTag) {
    oItem.Type = DocumentItem::Kind::UnknownElement;
    return true;
  }
  oItem.Type = DocumentItem::Kind::Object;
  oItem.Numbered = tag == kNumberedObjectTag;
  oItem.BlockCount = ReadLength(batch, At);
  const std::uint32_t blocksLength = ReadLength(batch, At + 4);
  oItem.Blocks = batch.substr(At + 8, blocksLength);
  At += 8 + blocksLength;
  return true;
}

}  // namespace TavexGps
