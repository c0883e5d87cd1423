#include "io/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace TavexGps {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary file that a signal handler removes: a path in storage of its own, since a handler
// may call nothing that allocates.
char PathToRemove[PATH_MAX + 16];
std::atomic<bool> RemoveOnSignal{false};

extern "C" void RemoveAndEnd(int iSignal) {
  if (RemoveOnSignal.load()) ::unlink(PathToRemove);
  std::signal(iSignal, SIG_DFL);
  ::raise(iSignal);
}

// The signals that end the process, held back while the temporary file changes hands.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &Before);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &Before, nullptr); }

 private:
  sigset_t Before{};
};

std::string Reason(const std::string& iWhat, int iError) { return iWhat + ": " + std::strerror(iError); }

// The directory part of a path, "." when it has none.
std::string DirectoryOf(const std::string& iPath) {
  const std::size_t slash = iPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : iPath.substr(0, slash);
}

// What a file at iPath ends up as: the file a symbolic link leads to, else the path itself.
std::string ResolvedTarget(const std::string& iPath) {
  char resolved[PATH_MAX];
  struct stat status {};
  if (::lstat(iPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
      ::realpath(iPath.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return iPath;
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& iPath, std::string& oError) {
  Target = ResolvedTarget(iPath);
  const std::string directory = DirectoryOf(Target);
  const std::size_t slash = Target.rfind('/');
  const std::string name = slash == std::string::npos ? Target : Target.substr(slash + 1);
  std::string pattern = (directory == "/" ? "" : directory) + "/." + name + ".tavex-gps-XXXXXX";
  if (pattern.size() >= PATH_MAX) {
    oError = Reason("cannot write " + iPath, ENAMETOOLONG);
    return false;
  }
  struct stat existing {};
  const bool exists = ::stat(Target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    oError = "cannot replace " + iPath + ": it is not a regular file";
    return false;
  }
  {
    const EndingSignalsHeld held;
    for (const int signal : kEndingSignals) std::signal(signal, RemoveAndEnd);
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    Temporary = ::mkostemp(path.data(), O_CLOEXEC);
    if (Temporary < 0) {
      oError = Reason("cannot make a temporary file in " + directory + " to write " + iPath, errno);
      return false;
    }
    TemporaryPath.assign(path.data());
    std::memcpy(PathToRemove, path.data(), path.size());
    RemoveOnSignal.store(true);
  }
  // The new file keeps the permissions of the old, or gets those a new file would.
  mode_t mode = 0;
  if (exists) {
    mode = existing.st_mode & 07777;
    // The owner and group stay when the user may keep them; else the file is the user's.
    if (::fchown(Temporary, existing.st_uid, existing.st_gid) != 0) mode &= 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(Temporary, mode) != 0) {
    oError = Reason("cannot set the permissions of a temporary file beside " + iPath, errno);
    Abandon();
    return false;
  }
  return true;
}

bool FileReplacement::Commit(std::string& oError) {
  if (::fsync(Temporary) != 0) {
    oError = Reason("cannot write " + Target, errno);
    Abandon();
    return false;
  }
  {
    const EndingSignalsHeld held;
    const int closed = ::close(Temporary);
    Temporary = -1;
    if (closed != 0 || ::rename(TemporaryPath.c_str(), Target.c_str()) != 0) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    RemoveOnSignal.store(false);
    TemporaryPath.clear();
  }
  // The rename itself reaches the disk with the directory.
  const int directory = ::open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

void FileReplacement::Abandon() {
  const EndingSignalsHeld held;
  if (Temporary >= 0) ::close(Temporary);
  Temporary = -1;
  if (!TemporaryPath.empty()) ::unlink(TemporaryPath.c_str());
  TemporaryPath.clear();
  RemoveOnSignal.store(false);
}

}  // namespace TavexGps
