#include "PluginLines.h"

#include <pybind11/pybind11.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "commands/OrderedLoader.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

struct CaughtLines {
  std::mutex Lock;
  std::deque<std::string> Lines;
};

CaughtLines& Caught() {
  static auto* caught = new CaughtLines;
  return *caught;
}

// The plug-in writes with the C library's stderr, so its line is caught where that writes: file
// descriptor 2 is a file in memory while it speaks. One speaker at a time, since the descriptor is
// the process's; what another thread writes to descriptor 2 in that moment is caught with it.
void CatchWhileSpeaking(const std::function<void()>& iSpeak) {
  static std::mutex turn;
  const std::lock_guard lock(turn);
  static const int capture = ::memfd_create("tavex_gps plug-in lines", MFD_CLOEXEC);
  std::fflush(stderr);
  const int saved = capture < 0 ? -1 : ::dup(2);
  if (saved < 0 || ::ftruncate(capture, 0) != 0 || ::lseek(capture, 0, SEEK_SET) != 0 || ::dup2(capture, 2) < 0) {
    if (saved >= 0) ::close(saved);
    iSpeak();
    return;
  }
  struct Restore {
    int Saved;
    ~Restore() {
      std::fflush(stderr);
      ::dup2(Saved, 2);
      ::close(Saved);
    }
  };
  {
    const Restore restore{saved};
    iSpeak();
  }
  std::string text;
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t count = ::pread(capture, block, sizeof block, at);
    if (count <= 0) break;
    text.append(block, static_cast<std::size_t>(count));
    at += count;
  }
  CaughtLines& caught = Caught();
  const std::lock_guard linesLock(caught.Lock);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    caught.Lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

void CatchPluginLines() { TavexGps::SetPluginSpeech(&CatchWhileSpeaking); }

void WarnPluginLines() {
  CaughtLines& caught = Caught();
  for (;;) {
    std::string line;
    {
      const std::lock_guard lock(caught.Lock);
      if (caught.Lines.empty()) return;
      line = std::move(caught.Lines.front());
      caught.Lines.pop_front();
    }
    py::module_::import("warnings")
        .attr("warn")(line, py::module_::import("tavex_gps").attr("PluginWarning"), py::arg("stacklevel") = 2);
  }
}

}  // namespace TavexGpsPython
