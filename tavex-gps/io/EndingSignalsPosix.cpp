#include "io/EndingSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace TavexGps {

namespace {

struct EndingSignal {
  int Number;
  const char* Message;  // what the user is told, or null
};

constexpr EndingSignal kEndingSignals[] = {
    {SIGINT, "tavex-gps: interrupted by SIGINT\n"},   {SIGTERM, "tavex-gps: interrupted by SIGTERM\n"},
    {SIGHUP, "tavex-gps: interrupted by SIGHUP\n"},   {SIGPIPE, nullptr},
    {SIGQUIT, "tavex-gps: interrupted by SIGQUIT\n"}, {SIGALRM, "tavex-gps: interrupted by SIGALRM\n"},
    {SIGUSR1, "tavex-gps: interrupted by SIGUSR1\n"}, {SIGUSR2, "tavex-gps: interrupted by SIGUSR2\n"},
    {SIGXCPU, "tavex-gps: interrupted by SIGXCPU\n"}, {SIGVTALRM, "tavex-gps: interrupted by SIGVTALRM\n"},
    {SIGPROF, "tavex-gps: interrupted by SIGPROF\n"},
};

// The file that the handler removes: a name in storage of its own, since a handler may call
// nothing that allocates, in a directory held open.
int DirectoryOfRemoved = -1;
char NameToRemove[NAME_MAX + 1];
std::atomic<bool> RemoveOnSignal{false};

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const EndingSignal& signal : kEndingSignals) sigaddset(&set, signal.Number);
  return set;
}

extern "C" void EndRun(int iSignal) {
  if (RemoveOnSignal.load()) ::unlinkat(DirectoryOfRemoved, NameToRemove, 0);
  for (const EndingSignal& signal : kEndingSignals) {
    if (signal.Number == iSignal && signal.Message != nullptr) {
      const ssize_t written = ::write(STDERR_FILENO, signal.Message, std::strlen(signal.Message));
      static_cast<void>(written);
    }
  }
  // Blocked until the handler returns, then the default action ends the process.
  std::signal(iSignal, SIG_DFL);
  ::raise(iSignal);
}

}  // namespace

void HandleEndingSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction handler {};
  handler.sa_handler = EndRun;
  handler.sa_mask = EndingSet();
  for (const EndingSignal& signal : kEndingSignals) {
    struct sigaction before {};
    if (::sigaction(signal.Number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal.Number, &handler, nullptr);
  }
}

void RemoveOnEndingSignal(int iDirectory, const char* iName) {
  // Another thread's handler may run meanwhile: it never sees a name half written.
  RemoveOnSignal.store(false);
  if (iName == nullptr) return;
  DirectoryOfRemoved = iDirectory;
  std::strncpy(NameToRemove, iName, sizeof NameToRemove - 1);
  RemoveOnSignal.store(true);
}

EndingSignalsBlocked::EndingSignalsBlocked() {
  const sigset_t ending = EndingSet();
  ::pthread_sigmask(SIG_BLOCK, &ending, &Before);
}

EndingSignalsBlocked::~EndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &Before, nullptr); }

}  // namespace TavexGps
