#pragma once

#include <csignal>

namespace TavexGps {

// The signals that end the process by default (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM,
// SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF), as the POSIX files of this folder handle them:
// the process still ends by the signal, as it would have, but first removes the temporary file of
// a replacement in progress and says on standard error that the run was interrupted (not for
// SIGPIPE, whose reader has gone). A signal that the caller set to be ignored (nohup, a shell's
// background job) stays ignored. SIGXFSZ is ignored, so that a write past the file size limit
// fails and is reported as a failed write.

// Called once, before any other thread starts.
void HandleEndingSignals();

// The file that an ending signal removes from now on: iName (of up to NAME_MAX bytes) in the
// directory open at iDirectory, or none for null. Call with the ending signals held.
void RemoveOnEndingSignal(int iDirectory, const char* iName);

// The ending signals held back on this thread for its lifetime, while a temporary file changes
// hands.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;
  ~EndingSignalsBlocked();

 private:
  sigset_t Before{};
};

}  // namespace TavexGps
