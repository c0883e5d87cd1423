/*
 * Reads one document on its own thread and gives its objects to the comparing thread. The parser
 * drives the loader, the loader calls the Collector, and the Collector packs finished objects into
 * byte batches. Hand queues a batch, waiting while the queue is full, and Next unpacks them item
 * by item on the other side. Lock guards the queue, the spare buffers and the end state, and
 * Changed signals every change to them. Where a turn mutex is given, a reader parses only while it
 * holds it.
 */
#include "diff/DocumentReader.h"

#include "diff/BlockGroups.h"
#include "io/BlockedSource.h"
#include "io/WrittenNumber.h"
#include "plugin/BlockLoader.h"
#include "xml/XmlDocumentParser.h"

namespace TavexGps {

namespace {

// The size is tested after an object is complete, so a batch may grow beyond 65536 bytes, but no
// item is ever split between two batches.
constexpr std::size_t kBatchSize = std::size_t{64} << 10;

enum ItemTag : char { kObjectTag = 'O', kNumberedObjectTag = 'N', kUnknownElementTag = 'U' };

}  // namespace

// What the loader finds, gathered into objects and written into batches: the loader defers to
// it whatever the reading thread must put on standard error, so nothing is said from this thread.
class DocumentReader::Collector final : public BlockReceiver, public BlockDeferrals {
 public:
  explicit Collector(DocumentReader& ioReader) : Reader(ioReader) {}

  void Watch(XmlDocumentParser& ioParser) { Parser = &ioParser; }

  void StartNumberedBlock(std::uint64_t iNumber, bool) override { Start(WrittenNumber(iNumber).View(), true); }
  void StartIdBlock(std::string_view iId, bool, XmlPosition) override { Start(iId, false); }
  void DefineProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) override {
    Groups.Define(iName, iOctets);
  }
  void EndBlock() override {
    Form.clear();
    Groups.AppendForm(Form);
    AppendBlock(ObjectBlocks, Form);
    ++ObjectBlockCount;
  }
  void UnknownElement(std::string_view iLocalName, const std::vector<XmlAttribute>&) override {
    // Written at once, while the object being gathered is written only when it ends, so the
    // element comes before that object in the batch.
    Batch.push_back(kUnknownElementTag);
    AppendLength(Batch, iLocalName.size());
    Batch.append(iLocalName);
  }

  // The document is read: the last object and batch go too.
  void Finish() {
    // Parsing is over, so there is nothing left to stop should the last batch be refused.
    Parser = nullptr;
    EndObject();
    if (!Batch.empty()) Reader.Hand(Batch);
  }

 private:
  void Start(std::string_view iId, bool iNumbered) {
    Groups.Clear();
    // Only neighbouring blocks with the same id are joined. Ids A, A, B, A make three objects, and
    // the comparer has to deal with the second A.
    if (HasObject && iId == Id && iNumbered == Numbered) return;
    EndObject();
    Id.assign(iId);
    Numbered = iNumbered;
    HasObject = true;
  }
  void EndObject() {
    if (!HasObject) return;
    // An object is its tag, id length, id, block count, length of the blocks, and blocks. With the
    // id ab and one block of a 3-byte form, that is 1 + 4 + 2 + 4 + 4 + 7 = 22 bytes. Next must
    // read exactly this layout.
    Batch.push_back(Numbered ? kNumberedObjectTag : kObjectTag);
    AppendLength(Batch, Id.size());
    Batch.append(Id);
    AppendLength(Batch, ObjectBlockCount);
    AppendLength(Batch, ObjectBlocks.size());
    Batch.append(ObjectBlocks);
    ObjectBlocks.clear();
    ObjectBlockCount = 0;
    HasObject = false;
    if (Batch.size() >= kBatchSize && !Reader.Hand(Batch) && Parser != nullptr) Parser->Stop("diff stopped reading");
  }

  DocumentReader& Reader;
  XmlDocumentParser* Parser = nullptr;
  BlockGroups Groups;
  std::string Form;
  std::string Id;
  bool Numbered = false;
  bool HasObject = false;
  std::string ObjectBlocks;
  std::uint32_t ObjectBlockCount = 0;
  std::string Batch;
};

DocumentReader::DocumentReader(InputFile& ioInput, std::unique_ptr<KELOsmTavex::Plugin> iPlugin, std::size_t iChunkSize,
                               std::mutex* ioTurn)
    : Plugin(std::move(iPlugin)) {
  // Deferred, because a mutex belongs to the thread that locks it, and that has to be the reading
  // thread.
  if (ioTurn != nullptr) Turn = std::unique_lock<std::mutex>(*ioTurn, std::defer_lock);
  Thread = std::thread([this, &ioInput, iChunkSize] {
    if (Turn.mutex() != nullptr) Turn.lock();
    // An exception that left the thread's function would terminate the program.
    try {
      ReadDocument(ioInput, *Plugin, iChunkSize);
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
    // A reader waiting in Hand wakes, gets false and stops its parser, so the join below need not
    // wait for the rest of the document to be queued.
    Stopping = true;
  }
  Changed.notify_all();
  Thread.join();
}

void DocumentReader::ReadDocument(InputFile& ioInput, KELOsmTavex::Plugin& ioPlugin, std::size_t iChunkSize) {
  SilenceParserMessagesOnThisThread();
  Collector collector(*this);
  BlockLoader loader(ioPlugin, collector, collector);
  BlockedSource input(ioInput, {}, iChunkSize);
  XmlDocumentParser parser(input, loader);
  collector.Watch(parser);
  const std::string error = parser.Parse();
  loader.Finish();
  collector.Finish();
  // A failed read goes first, since the parser's own message may only be a consequence of input
  // that broke off.
  if (!ioInput.ReadError().empty()) {
    EndDocument(ioInput.ReadError());
  } else {
    EndDocument(error.empty() ? std::string() : ioInput.Name() + ":" + error);
  }
}

bool DocumentReader::Hand(std::string& ioBatch) {
  std::unique_lock<std::mutex> guard(Lock);
  if (Turn.owns_lock() && !Stopping && Batches.size() == kBatchesQueued) {
    // The other reader takes its turn while this one waits for room.
    Turn.unlock();
    Changed.wait(guard, [this] { return Stopping || Batches.size() < kBatchesQueued; });
    // Lock is released before waiting for the turn. The comparing thread needs Lock to take
    // batches from this reader; if it were blocked, it could not make room for the other reader,
    // which may hold the turn while it waits for that room.
    guard.unlock();
    Turn.lock();
    guard.lock();
  }
  // Looked at again because Stopping may have been set while Lock was released. Without a turn to
  // give up, this is the only wait.
  Changed.wait(guard, [this] { return Stopping || Batches.size() < kBatchesQueued; });
  if (Stopping) return false;
  Batches.push_back(std::move(ioBatch));
  ioBatch.clear();
  // An emptied buffer from Next comes back here, so its memory is used again for the next batch.
  if (!Spare.empty()) {
    ioBatch.swap(Spare.back());
    Spare.pop_back();
  }
  Changed.notify_all();
  return true;
}

void DocumentReader::EndDocument(std::string iError, std::exception_ptr iThrown) {
  const std::lock_guard<std::mutex> guard(Lock);
  Ended = true;
  EndError = std::move(iError);
  EndThrown = std::move(iThrown);
  Changed.notify_all();
}

bool DocumentReader::Next(DocumentItem& oItem) {
  if (At == Current.size()) {
    std::unique_lock<std::mutex> guard(Lock);
    // Queued batches are delivered before the end is looked at, so an error or exception surfaces
    // only after all objects handed over before it.
    Changed.wait(guard, [this] { return Ended || !Batches.empty(); });
    Current.clear();
    if (Spare.size() < kBatchesQueued) Spare.push_back(std::move(Current));
    Current.clear();
    At = 0;
    if (Batches.empty()) {
      if (EndThrown != nullptr) std::rethrow_exception(EndThrown);
      Failure = EndError;
      return false;
    }
    Current.swap(Batches.front());
    Batches.pop_front();
    Changed.notify_all();
  }
  const std::string_view batch(Current);
  const char tag = batch[At];
  const std::uint32_t textLength = ReadLength(batch, At + 1);
  // The item borrows from Current, so its views last only until a call of Next moves on to another
  // batch.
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
  // For the 22-byte object above, starting at 0, the id is at 5, the block count at 7, the length
  // at 11 and the blocks at 15, which leaves At at 22.
  oItem.Blocks = batch.substr(At + 8, blocksLength);
  At += 8 + blocksLength;
  return true;
}

}  // namespace TavexGps
