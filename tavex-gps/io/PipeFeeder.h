#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace TavexGps {

// Writes all of iBytes to iDescriptor; false when the reading end went away or a write failed.
bool WriteWhole(int iDescriptor, std::string_view iBytes);
// The path by which the process opens its descriptor iDescriptor again, as a file of its own.
std::string DescriptorPath(int iDescriptor);

// A pipe that a thread of its own fills, for a reader that opens its reading end by path as it
// opens a file: input that only a callback gives (a script's file object) read as a file. POSIX
// only.
class PipeFeeder {
 public:
  // Runs on the feeder's thread, filling the pipe with Write until its input ends, Write fails
  // or Ending says so.
  using Filler = std::function<void(PipeFeeder& ioFeeder)>;

  // Throws std::system_error where no pipe or thread can be had.
  explicit PipeFeeder(Filler iFill);
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;
  ~PipeFeeder() { End(); }

  // The reading end's path (/proc/self/fd/N), which stays open until End.
  const std::string& ReadingPath() const { return Path; }

  // For the filler: writes iBytes whole; false once the reader closed the pipe or the feeding is
  // ending. SIGPIPE is blocked on the thread, so that a reader who stops early ends no process.
  bool Write(std::string_view iBytes);
  bool Ending() const { return EndAsked.load(std::memory_order_relaxed); }

  // Ends the feeding and waits for the thread, which may wait for room in the pipe: closing the
  // reading end ends that wait with an error. Again, does nothing.
  void End();
  bool Ended() const { return Done; }

 private:
  void Feed(const Filler& iFill);

  int ReadingEnd = -1;
  int WritingEnd = -1;
  std::string Path;
  std::atomic<bool> EndAsked{false};
  bool Done = false;
  std::thread Thread;
};

}  // namespace TavexGps
