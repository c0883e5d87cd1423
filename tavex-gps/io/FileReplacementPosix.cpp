#include "io/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/EndingSignals.h"
#include "io/Messages.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

// The links followed from one path at most, as the kernel follows them.
constexpr int kMostLinks = 40;

std::string Reason(const std::string& iWhat, int iError) { return iWhat + ": " + std::strerror(iError); }

// The directory part of a path, "." when it has none.
std::string DirectoryOf(const std::string& iPath) {
  const std::size_t slash = iPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : iPath.substr(0, slash);
}

std::string NameOf(const std::string& iPath) {
  const std::size_t slash = iPath.rfind('/');
  return slash == std::string::npos ? iPath : iPath.substr(slash + 1);
}

// A sticky directory that every user may write, such as /tmp: there the kernel's protected
// symlinks and protected regular files rules keep one user from planting a file for another.
bool SharedDirectory(const struct stat& iDirectory) {
  return (iDirectory.st_mode & S_ISVTX) != 0 && (iDirectory.st_mode & S_IWOTH) != 0;
}

// Whether the caller may follow, or write into, a file of iOwner in iDirectory: anywhere but in
// a shared directory, and there only when the file is the caller's or the directory owner's.
// Else, or when the directory cannot be looked at, false with the reason (iWhat and why).
bool MayUse(const std::string& iDirectory, uid_t iOwner, const std::string& iWhat, std::string& oError) {
  struct stat directory {};
  if (::stat(iDirectory.c_str(), &directory) != 0) {
    oError = Reason(iWhat + ": cannot read the directory " + iDirectory, errno);
    return false;
  }
  if (!SharedDirectory(directory) || iOwner == ::geteuid() || iOwner == directory.st_uid) return true;
  oError = iWhat + ": " + "it belongs to another user, in a directory that others may write";
  return false;
}

// Where a replacement of iPath writes: the path itself or, for a symbolic link, the file the link
// leads to, as the shell's > follows it. A link in a shared directory is followed only when it is
// the caller's or the directory owner's. oStatus: the file there, if any (oExists).
bool ResolveTarget(const std::string& iPath, std::string& oTarget, struct stat& oStatus, bool& oExists,
                   std::string& oError) {
  std::string path = iPath;
  for (int links = 0;; ++links) {
    if (::lstat(path.c_str(), &oStatus) != 0) {
      if (errno != ENOENT) {
        oError = Reason("cannot write " + iPath, errno);
        return false;
      }
      oTarget = path;
      oExists = false;
      return true;
    }
    if (!S_ISLNK(oStatus.st_mode)) {
      oTarget = path;
      oExists = true;
      return true;
    }
    if (links == kMostLinks) {
      oError = Reason("cannot write " + iPath, ELOOP);
      return false;
    }
    const std::string directory = DirectoryOf(path);
    const std::string link = path == iPath ? "the symbolic link" : "the symbolic link " + path;
    if (!MayUse(directory, oStatus.st_uid, "cannot write " + iPath + ": " + link + " is not followed", oError)) {
      return false;
    }
    std::vector<char> leads(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), leads.data(), leads.size());
    if (length < 0 || static_cast<std::size_t>(length) >= leads.size()) {
      oError = Reason("cannot write " + iPath, length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    const std::string next(leads.data(), static_cast<std::size_t>(length));
    path = !next.empty() && next.front() == '/' ? next : directory + "/" + next;
  }
}

bool SameFile(const struct stat& iOne, const struct stat& iOther) {
  return iOne.st_dev == iOther.st_dev && iOne.st_ino == iOther.st_ino;
}

// A name for the temporary file that no other file is likely to have.
std::string TemporaryName(const std::string& iStem, unsigned iAttempt) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mixed = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^
                             static_cast<unsigned long long>(::getpid()) ^ (0x9E3779B97F4A7C15ULL * (iAttempt + 1));
  std::string name = iStem;
  for (int i = 0; i < 6; ++i) {
    name.push_back(kLetters[mixed % (sizeof kLetters - 1)]);
    mixed /= sizeof kLetters - 1;
  }
  return name;
}

std::string DescriptorPath(int iDescriptor) { return "/proc/self/fd/" + NumberString(iDescriptor); }

// A file for the new content in iDirectory, oPath empty when it has no name: where the file system
// makes one and /proc can name it later, an unnamed file, which nothing can leave behind, named
// only once it is whole. Elsewhere iStem with six letters, removed on an ending signal. -1, errno
// set, when neither can be made.
int MakeTemporary(const std::string& iDirectory, const std::string& iStem, std::string& oPath) {
  if (iStem.size() + 6 >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int unnamed = ::open(iDirectory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (unnamed >= 0) {
    if (::access(DescriptorPath(unnamed).c_str(), F_OK) == 0) return unnamed;
    ::close(unnamed);
  }
  const EndingSignalsHeld held;
  std::vector<char> path(iStem.begin(), iStem.end());
  path.insert(path.end(), {'X', 'X', 'X', 'X', 'X', 'X', '\0'});
  // Room for the name before the file exists, so that keeping the name cannot fail.
  oPath.reserve(path.size());
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named < 0) return -1;
  oPath.assign(path.data());
  RemoveOnEndingSignal(oPath.c_str());
  return named;
}

// Gives the unnamed file iTemporary a name from iStem, in oPath, removed on an ending signal from
// then on; false, errno set and oPath empty, when it cannot be named. The name is in oPath before
// it exists, so that nothing can leave it behind unknown. Call with the ending signals held.
bool NameTemporary(int iTemporary, const std::string& iStem, std::string& oPath) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    oPath = TemporaryName(iStem, attempt);
    RemoveOnEndingSignal(oPath.c_str());
    if (::linkat(AT_FDCWD, DescriptorPath(iTemporary).c_str(), AT_FDCWD, oPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    RemoveOnEndingSignal(nullptr);
    if (errno != EEXIST) break;
  }
  oPath.clear();
  return false;
}

// The process's umask, read without changing it where /proc tells it: setting it to read it would
// let a file that another thread of the process makes meanwhile (in a script's process, say) be
// made with no mask at all.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned int mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The new file keeps the permissions of the old one (iExisting), or gets those a new file would.
// False, errno set, when they cannot be set.
bool SetPermissions(int iTemporary, const std::string& iPath, const struct stat* iExisting) {
  mode_t mode = 0;
  if (iExisting != nullptr) {
    mode = iExisting->st_mode & 07777;
    // The owner and group stay when the user may keep them. Where only the group can stay, the
    // file is the user's; where neither can, the group's and others' permissions go too, since
    // they would be those of a group that the old file did not have.
    if (::fchown(iTemporary, iExisting->st_uid, iExisting->st_gid) != 0) {
      mode &= 0777;
      if (::fchown(iTemporary, static_cast<uid_t>(-1), iExisting->st_gid) != 0) {
        mode &= 0700;
        ReportError("cannot keep the owner and group of " + iPath +
                    ": the new file is yours, and its group and others lose their permissions");
      }
    }
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  return ::fchmod(iTemporary, mode) == 0;
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& iPath, std::string& oError) {
  struct stat existing {};
  bool exists = false;
  // A run that waited for another one's lock finds the path replaced, and starts again from it.
  for (;;) {
    if (!ResolveTarget(iPath, Target, existing, exists, oError)) return false;
    if (!exists) break;
    if (!S_ISREG(existing.st_mode)) {
      oError = "cannot replace " + iPath + ": it is not a regular file";
      return false;
    }
    if (!MayUse(DirectoryOf(Target), existing.st_uid, "cannot write " + iPath, oError)) return false;
    if (::faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) {
      oError = Reason("cannot write " + iPath, errno);
      return false;
    }
    // Locked from before the document is read until its new content is in place, so that runs on
    // one file take turns. A file the caller may write but not read is replaced unlocked.
    Locked = ::open(Target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Locked < 0) {
      if (errno == EACCES) break;
      oError = Reason("cannot write " + iPath, errno);
      return false;
    }
    int locked = 0;
    do {
      locked = ::flock(Locked, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // Where the file system has no such locks (an NFS client takes an exclusive one only on a file
    // open for writing), the file is replaced unlocked, as before there were locks.
    if (locked != 0 && (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP)) {
      ::close(Locked);
      Locked = -1;
      break;
    }
    struct stat now {};
    if (locked != 0 || ::fstat(Locked, &existing) != 0) {
      oError = Reason("cannot lock " + iPath, errno);
      return false;
    }
    if (::lstat(Target.c_str(), &now) == 0 && SameFile(now, existing)) break;
    ::close(Locked);
    Locked = -1;
  }
  if (exists && existing.st_nlink > 1) {
    ReportError(iPath + " has " + NumberString(existing.st_nlink) +
                " hard links: only this name gets the new content, the others keep the old");
  }
  const std::string directory = DirectoryOf(Target);
  TemporaryStem = (directory == "/" ? "" : directory) + "/." + NameOf(Target) + ".tavex-gps-";
  Temporary = MakeTemporary(directory, TemporaryStem, TemporaryPath);
  if (Temporary < 0) {
    oError = Reason("cannot make a temporary file in " + directory + " to write " + iPath, errno);
    Abandon();
    return false;
  }
  // For the rename's flush; a directory that the caller may not read is not flushed.
  Directory = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!SetPermissions(Temporary, iPath, exists ? &existing : nullptr)) {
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
    if (TemporaryPath.empty() && !NameTemporary(Temporary, TemporaryStem, TemporaryPath)) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    const int closed = ::close(Temporary);
    Temporary = -1;
    if (closed != 0 || ::rename(TemporaryPath.c_str(), Target.c_str()) != 0) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    RemoveOnEndingSignal(nullptr);
    TemporaryPath.clear();
  }
  // The rename itself reaches the disk with the directory. The file is replaced already, but a
  // caller that goes on as if it were safe on disk (and removes the old copy, say) must know.
  const bool flushed = Directory < 0 || ::fsync(Directory) == 0;
  if (!flushed) {
    oError = Reason(Target + " is replaced, but the change may not be on disk yet: cannot flush its directory", errno);
  }
  Abandon();
  return flushed;
}

void FileReplacement::Abandon() {
  const EndingSignalsHeld held;
  if (Temporary >= 0) ::close(Temporary);
  Temporary = -1;
  if (!TemporaryPath.empty()) ::unlink(TemporaryPath.c_str());
  TemporaryPath.clear();
  RemoveOnEndingSignal(nullptr);
  for (int* descriptor : {&Directory, &Locked}) {
    if (*descriptor >= 0) ::close(*descriptor);
    *descriptor = -1;
  }
}

}  // namespace TavexGps
