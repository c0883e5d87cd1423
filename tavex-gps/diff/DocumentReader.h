#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "diff/DocumentBlocks.h"
#include "io/InputFault.h"
#include "io/InputFile.h"

namespace TavexGps {

// One item of a document as diff compares it, in document order.
struct DocumentItem {
  enum class Kind {
    Object,          // Text is the object's id, Blocks its blocks (see BlockGroups.h)
    UnknownElement,  // Text is the local name of a block's element that the plug-in does not know
  };
  Kind Type = Kind::Object;
  std::string_view Text;
  bool Numbered = false;  // an object of one block without a parent id: Text is the block's number
  std::string_view Blocks;
  std::uint32_t BlockCount = 0;
};

// How a document ended as a source of blocks.
struct DocumentEnd {
  // Why the document could not be read to its end (the parser's fault, named as the input, or a
  // read error), without text when it was.
  InputFault Error;
  // The pieces the document was cut into could not carry it (a piece did not parse, say, which may
  // be the document's fault, whose message and position only one job gives): it must be read
  // again whole. What was handed on so far is the start of what that read hands on.
  bool MustReadWhole = false;
};

// How a reading thread reads its document.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Reads the document into oBlocks, in document order, and soon stops once oBlocks.Stopped().
  virtual DocumentEnd Read(DocumentBlocks& oBlocks) = 0;
};

// A document read whole as load reads it, iChunkSize bytes at a time, each block through a
// plug-in object of its own.
class WholeDocument final : public BlockSource {
 public:
  WholeDocument(InputFile& ioInput, std::unique_ptr<KELOsmTavex::Plugin> iPlugin, std::size_t iChunkSize)
      : Input(ioInput), Plugin(std::move(iPlugin)), ChunkSize(iChunkSize) {}
  DocumentEnd Read(DocumentBlocks& oBlocks) override;

 private:
  InputFile& Input;
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  std::size_t ChunkSize;
};

// Reads one document on a thread of its own, from its BlockSource, and hands on its objects: an
// object is a run of blocks of one id that follow one another. They travel in batches through a
// queue of a few batches, so memory does not grow with the document however far the reader runs
// ahead; what the plug-in would say of an element it does not know is handed on too, for the
// reading thread to have it said in order.
class DocumentReader {
 public:
  // With ioTurn, the reader works only while it holds it, and lets it go whenever it waits: readers
  // that share one take turns, as one job.
  DocumentReader(std::unique_ptr<BlockSource> iSource, std::mutex* ioTurn);
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;
  // Stops the reading thread if it is still at work, and waits for it.
  ~DocumentReader();

  // The next item, valid until the next call; false at the end of the document or where it broke
  // off, with End() then saying how. Throws there what the reading thread threw (std::bad_alloc).
  bool Next(DocumentItem& oItem);
  // How the document ended; known once Next has returned false.
  const DocumentEnd& End() const { return Ending; }

 private:
  class Batcher;

  // For the reading thread: hands a filled batch on, waiting for room; false once the reader is
  // being stopped. The batch comes back empty, in storage that was handed on before.
  bool Hand(std::string& ioBatch);
  void EndDocument(DocumentEnd iEnd, std::exception_ptr iThrown = nullptr);

  static constexpr std::size_t kBatchesQueued = 4;

  std::unique_lock<std::mutex> Turn;  // of the reading thread
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::string> Batches;
  std::vector<std::string> Spare;
  bool Ended = false;
  bool Stopping = false;
  DocumentEnd EndState;
  std::exception_ptr EndThrown;  // what the reading thread threw

  std::string Current;  // the batch being read, from At on
  std::size_t At = 0;
  DocumentEnd Ending;
  std::unique_ptr<BlockSource> Source;
  std::thread Thread;
};

}  // namespace TavexGps
