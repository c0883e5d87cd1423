#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/InputFault.h"
#include "io/InputFile.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

// Loads a document as `tavex-gps load` does, on a thread of its own (and with jobs, on as many
// more), and hands its objects on in packed batches (listing/PackedObjects.h) through a queue of a few
// batches: memory does not grow with the document, however far the reader runs ahead of the one
// who takes them. The rows of the objects' properties are put into words on those threads.
class ObjectStream {
 public:
  // iChunkSize 0: the tool's default. The input and the host must outlive the stream.
  ObjectStream(InputFile& ioInput, const PluginHost& iHost, unsigned iJobs, std::size_t iChunkSize);
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;
  ~ObjectStream() { Stop(); }

  // Stops the reading where it stands and waits for its threads; again, does nothing. Next then
  // gives what was handed on before, and Ended.
  void Stop();

  enum class Step { Batch, TimedOut, Ended };
  // Waits at most iTimeout for the next batch, which then replaces oBatch.
  Step Next(std::string& oBatch, std::chrono::milliseconds iTimeout);
  // Once Next has said Ended: why the document could not be read to its end, in the tool's words
  // ("FILE:LINE:COLUMN: ..."), empty when it was.
  const InputFault& Error() const { return EndError; }

  // For the reading threads.
  void Hand(std::string& ioBatch);
  bool Stopping() const { return StopAsked.load(std::memory_order_relaxed); }

 private:
  void Read(unsigned iJobs, std::size_t iChunkSize);
  void End(InputFault iError);

  InputFile& Input;
  const PluginHost& Host;
  std::atomic<bool> StopAsked{false};
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<std::string> Batches;
  std::vector<std::string> Spare;
  bool Ended = false;
  InputFault EndError;
  std::thread Thread;
};

}  // namespace TavexGps
