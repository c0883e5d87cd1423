#include "io/PipeFeeder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "io/WrittenNumber.h"

namespace TavexGps {

bool WriteWhole(int iDescriptor, std::string_view iBytes) {
  while (!iBytes.empty()) {
    const ssize_t written = ::write(iDescriptor, iBytes.data(), iBytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    iBytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DescriptorPath(int iDescriptor) { return "/proc/self/fd/" + NumberString(iDescriptor); }

PipeFeeder::PipeFeeder(Filler iFill) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
  ReadingEnd = ends[0];
  WritingEnd = ends[1];
  Path = DescriptorPath(ReadingEnd);
  try {
    Thread = std::thread([this, fill = std::move(iFill)] { Feed(fill); });
  } catch (...) {
    ::close(ReadingEnd);
    ::close(WritingEnd);
    throw;
  }
}

bool PipeFeeder::Write(std::string_view iBytes) { return !Ending() && WriteWhole(WritingEnd, iBytes); }

void PipeFeeder::End() {
  if (Done) return;
  Done = true;
  EndAsked = true;
  ::close(ReadingEnd);
  if (Thread.joinable()) Thread.join();
}

void PipeFeeder::Feed(const Filler& iFill) {
  // Whatever handles SIGPIPE meanwhile (an apply's file replacement does).
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  iFill(*this);
  ::close(WritingEnd);
}

}  // namespace TavexGps
