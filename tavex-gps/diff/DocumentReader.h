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

// Reads one document on a thread of its own, as load reads it, each block through the thread's
// own plug-in object, and hands on its objects: an object is a run of blocks of one id that
// follow one another. They travel in batches through a queue of a few batches, so memory does not
// grow with the document however far the reader runs ahead; what the plug-in would say of an
// element it does not know is handed on too, for the reading thread to have it said in order.
class DocumentReader {
 public:
  // The document is read iChunkSize bytes at a time. With ioTurn, the reader works only while it
  // holds it, and lets it go whenever it waits: readers that share one take turns, as one job.
  DocumentReader(InputFile& ioInput, std::unique_ptr<KELOsmTavex::Plugin> iPlugin, std::size_t iChunkSize,
                 std::mutex* ioTurn);
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;
  // Stops the reading thread if it is still at work, and waits for it.
  ~DocumentReader();

  // The next item, valid until the next call; false at the end of the document or where it broke
  // off, with Error() then saying why. Throws there what the reading thread threw (std::bad_alloc).
  bool Next(DocumentItem& oItem);
  // Why the document could not be read to its end ("FILE:LINE:COLUMN: ..." or a read error),
  // empty when it was; known once Next has returned false.
  const std::string& Error() const { return Failure; }

 private:
  class Collector;

  void ReadDocument(InputFile& ioInput, KELOsmTavex::Plugin& ioPlugin, std::size_t iChunkSize);
  // For the reading thread: hands a filled batch on, waiting for room; false once the reader is
  // being stopped. The batch comes back empty, in storage that was handed on before.
  bool Hand(std::string& ioBatch);
  void EndDocument(std::string iError, std::exception_ptr iThrown = nullptr);

  static constexpr std::size_t kBatchesQueued = 4;

  std::unique_lock<std::mutex> Turn;  // of the reading thread
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::string> Batches;
  std::vector<std::string> Spare;
  bool Ended = false;
  bool Stopping = false;
  std::string EndError;
  std::exception_ptr EndThrown;  // what the reading thread threw

  std::string Current;  // the batch being read, from At on
  std::size_t At = 0;
  std::string Failure;
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  std::thread Thread;
};

}  // namespace TavexGps
