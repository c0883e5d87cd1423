#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace TavexGps {

// A progress line on standard error for long runs: bytes and objects done, rate and a bar. It
// shows only when standard error is a terminal and standard output is none, the input's size is
// known and the run has lasted a moment, and it is redrawn a few times a second.
class Progress {
 public:
  Progress(bool iQuiet, std::optional<std::uint64_t> iTotalBytes);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // Cheap enough to call for every object: it looks at the clock only when another chunk of the
  // input has been read.
  void Update(std::uint64_t iBytesDone, std::uint64_t iObjectsDone) {
    if (Enabled && iBytesDone != BytesAtLastLook) Draw(iBytesDone, iObjectsDone);
  }
  // Removes the line, before a message and at the end of the run.
  void Clear();

 private:
  void Draw(std::uint64_t iBytesDone, std::uint64_t iObjectsDone);

  bool Enabled;
  std::uint64_t TotalBytes;
  std::uint64_t BytesAtLastLook = 0;
  std::chrono::steady_clock::time_point Started;
  std::chrono::steady_clock::time_point LastDrawn;
  std::size_t DrawnLength = 0;
  std::string Line;
};

}  // namespace TavexGps
