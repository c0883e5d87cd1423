#include "io/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/EndingSignals.h"
#include "io/Messages.h"
#include "io/TemporaryNames.h"
#include "io/WrittenNumber.h"

namespace TavexGps {

namespace {

// The longest of the system's words for an error that a message made ahead holds room for.
constexpr std::size_t kMostReasonBytes = 128;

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
// Else false with the reason (iWhat and why).
bool MayUse(const struct stat& iDirectory, uid_t iOwner, const std::string& iWhat, std::string& oError) {
  if (!SharedDirectory(iDirectory) || iOwner == ::geteuid() || iOwner == iDirectory.st_uid) return true;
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
    const std::string notFollowed = "cannot write " + iPath + ": " + link + " is not followed";
    struct stat directoryStatus {};
    if (::stat(directory.c_str(), &directoryStatus) != 0) {
      oError = Reason(notFollowed + ": cannot read the directory " + directory, errno);
      return false;
    }
    if (!MayUse(directoryStatus, oStatus.st_uid, notFollowed, oError)) return false;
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

// The directory iPath lies in, open for what Begin does there: for reading where the caller may
// read it (to flush the rename to disk, and to find what killed runs left), else only as a place
// (oReadable false). -1, errno set, when it cannot be opened.
int OpenDirectory(const std::string& iPath, bool& oReadable) {
  oReadable = true;
  const int readable = ::open(iPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable >= 0 || errno != EACCES) return readable;
  oReadable = false;
  return ::open(iPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string DescriptorPath(int iDescriptor) { return "/proc/self/fd/" + NumberString(iDescriptor); }

// Whether the caller may write the file open at iFile, as the kernel decides for the process's
// effective ids; false, errno set, when not.
bool MayWrite(int iFile) {
  if (::faccessat(iFile, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) return true;
  // Kernels before 5.8 take no AT_EMPTY_PATH here; /proc names the same file.
  if (errno != EINVAL) return false;
  return ::faccessat(AT_FDCWD, DescriptorPath(iFile).c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether the caller may replace the file iFile, open at iDescriptor, in the directory iDirectory:
// write it, and use it there (MayUse); false with the reason, worded for iPath, otherwise.
bool MayReplace(const struct stat& iDirectory, const struct stat& iFile, int iDescriptor, const std::string& iPath,
                std::string& oError) {
  if (!MayUse(iDirectory, iFile.st_uid, "cannot write " + iPath, oError)) return false;
  if (MayWrite(iDescriptor)) return true;
  oError = Reason("cannot write " + iPath, errno);
  return false;
}

// A name for this process's temporary file beside iName that no other file is likely to have.
std::string TemporaryName(const std::string& iName, unsigned iAttempt) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto process = static_cast<std::uint64_t>(::getpid());
  return TavexGps::TemporaryName(
      iName, process,
      (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ process ^ (0x9E3779B97F4A7C15ULL * (iAttempt + 1)));
}

// Removes what runs killed between naming their temporary file and the rename (SIGKILL, a power
// cut) left beside the file iName in iDirectory: the temporary files of processes that are gone,
// which are the caller's own. What cannot be listed or removed stays, unsaid.
void RemoveLeftovers(int iDirectory, const std::string& iName) {
  const int listed = ::openat(iDirectory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  const std::string stem = TemporaryStem(iName);
  while (const dirent* entry = ::readdir(entries)) {
    const std::uint64_t maker = TemporaryMaker(entry->d_name, stem);
    if (maker == 0 || maker > static_cast<std::uint64_t>(INT_MAX) || ::kill(static_cast<pid_t>(maker), 0) == 0 ||
        errno != ESRCH) {
      continue;
    }
    struct stat status {};
    if (::fstatat(iDirectory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid()) {
      ::unlinkat(iDirectory, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// A file for the new content in iDirectory, oName empty when it has no name: where the file system
// makes one and /proc can name it later, an unnamed file, which nothing can leave behind, named
// only once it is whole. Elsewhere a name made from iName, removed on an ending signal. -1, errno
// set, when neither can be made.
int MakeTemporary(int iDirectory, const std::string& iName, std::string& oName) {
  const int unnamed = ::openat(iDirectory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (unnamed >= 0) {
    if (::access(DescriptorPath(unnamed).c_str(), F_OK) == 0) return unnamed;
    ::close(unnamed);
  }
  const EndingSignalsBlocked blocked;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // The name is kept before the file exists, so that nothing can leave it behind unknown.
    oName = TemporaryName(iName, attempt);
    RemoveOnEndingSignal(iDirectory, oName.c_str());
    const int named =
        ::openat(iDirectory, oName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (named >= 0) return named;
    RemoveOnEndingSignal(iDirectory, nullptr);
    if (errno != EEXIST) break;
  }
  oName.clear();
  return -1;
}

// Gives the unnamed file iTemporary a name made from iName in iDirectory, in oName, removed on
// an ending signal from then on; false, errno set and oName empty, when it cannot be named. The
// name is in oName before it exists, so that nothing can leave it behind unknown. Call with the
// ending signals blocked.
bool NameTemporary(int iTemporary, int iDirectory, const std::string& iName, std::string& oName) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    oName = TemporaryName(iName, attempt);
    RemoveOnEndingSignal(iDirectory, oName.c_str());
    if (::linkat(AT_FDCWD, DescriptorPath(iTemporary).c_str(), iDirectory, oName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    RemoveOnEndingSignal(iDirectory, nullptr);
    if (errno != EEXIST) break;
  }
  oName.clear();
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

// Whether iPath's last step is iName in the directory iDirectory, before a link there is followed.
bool NamesEntry(const std::string& iPath, const struct stat& iDirectory, const std::string& iName) {
  struct stat directory {};
  return NameOf(iPath) == iName && ::stat(DirectoryOf(iPath).c_str(), &directory) == 0 &&
         SameFile(directory, iDirectory);
}

std::string ReplacedWhileEdited(const std::string& iPath) {
  return iPath + " was replaced while being edited; nothing was written";
}

// Whether iName in iDirectory is still what Begin found there: the file iOriginal was opened on,
// or no file when iOriginal is -1.
bool StillThere(int iDirectory, const std::string& iName, int iOriginal) {
  struct stat now {};
  const bool named = ::fstatat(iDirectory, iName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (iOriginal < 0) return !named && errno == ENOENT;
  struct stat original {};
  return named && ::fstat(iOriginal, &original) == 0 && SameFile(now, original);
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& iPath, std::string& oError) {
  Given = iPath;
  struct stat existing {};
  bool exists = false;
  // A run that waited for another one's lock finds the path replaced, and starts again from it.
  for (;;) {
    Abandon();
    if (!ResolveTarget(iPath, Target, existing, exists, oError)) return false;
    if (exists && !S_ISREG(existing.st_mode)) {
      oError = "cannot replace " + iPath + ": it is not a regular file";
      return false;
    }
    const std::string directory = DirectoryOf(Target);
    Name = NameOf(Target);
    Directory = OpenDirectory(directory, DirectoryFlushed);
    struct stat directoryStatus {};
    if (Directory < 0 || ::fstat(Directory, &directoryStatus) != 0) {
      oError = Reason("cannot write " + iPath + ": cannot read the directory " + directory, errno);
      return false;
    }
    // Opened once, where the name leads now; a link put there since it was looked at is not
    // followed. A file the caller may write but not read is only marked, and replaced unlocked.
    Original = ::openat(Directory, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    OriginalRead = Original >= 0;
    OriginalError = OriginalRead ? 0 : errno;
    if (Original < 0 && errno == EACCES) Original = ::openat(Directory, Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (Original < 0) {
      if (errno == ELOOP) {
        oError = ReplacedWhileEdited(Given);
        return false;
      }
      if (errno != ENOENT) {
        oError = Reason("cannot write " + iPath, errno);
        return false;
      }
      exists = false;
      break;
    }
    exists = true;
    if (::fstat(Original, &existing) != 0) {
      oError = Reason("cannot write " + iPath, errno);
      return false;
    }
    if (!S_ISREG(existing.st_mode)) {
      oError = S_ISLNK(existing.st_mode) ? ReplacedWhileEdited(Given)
                                         : "cannot replace " + iPath + ": it is not a regular file";
      return false;
    }
    if (!MayReplace(directoryStatus, existing, Original, iPath, oError)) return false;
    if (!OriginalRead) break;
    // Locked from before the document is read until its new content is in place, so that runs on
    // one file take turns.
    int locked = ::flock(Original, LOCK_EX | LOCK_NB);
    const bool waited = locked != 0 && (errno == EWOULDBLOCK || errno == EINTR);
    if (waited) {
      do {
        locked = ::flock(Original, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
    }
    // Where the file system has no such locks (an NFS client takes an exclusive one only on a file
    // open for writing), the file is replaced unlocked, as before there were locks.
    if (locked != 0 && errno != EBADF && errno != ENOLCK && errno != EOPNOTSUPP) {
      oError = Reason("cannot lock " + iPath, errno);
      return false;
    }
    // What the lock's holder did meanwhile: the owner and permissions it gave the file, or another
    // file in its place, which a run that waited starts again from and any other refuses.
    if (::fstat(Original, &existing) != 0) {
      oError = Reason("cannot write " + iPath, errno);
      return false;
    }
    if (!StillThere(Directory, Name, Original)) {
      if (waited) continue;
      oError = ReplacedWhileEdited(Given);
      return false;
    }
    if (!waited || MayReplace(directoryStatus, existing, Original, iPath, oError)) break;
    return false;
  }
  if (exists && existing.st_nlink > 1) {
    ReportError(iPath + " has " + NumberString(existing.st_nlink) +
                " hard links: only this name gets the new content, the others keep the old");
  }
  RemoveLeftovers(Directory, Name);
  Temporary = MakeTemporary(Directory, Name, TemporaryName);
  if (Temporary < 0) {
    oError = Reason("cannot make a temporary file in " + DirectoryOf(Target) + " to write " + iPath, errno);
    Abandon();
    return false;
  }
  if (!SetPermissions(Temporary, iPath, exists ? &existing : nullptr)) {
    oError = Reason("cannot set the permissions of a temporary file beside " + iPath, errno);
    Abandon();
    return false;
  }
  return true;
}

bool FileReplacement::Replaces(const std::string& iPath) const {
  if (Original < 0) return false;
  if (iPath == Given) return true;
  struct stat directory {};
  if (::fstat(Directory, &directory) != 0) return false;
  // The name given, or the one it leads to, in the same directory: whatever that name holds now,
  // someone who may write the directory cannot make it another file by putting a link there.
  struct stat givenDirectory {};
  if (NamesEntry(iPath, directory, Name) ||
      (::stat(DirectoryOf(Given).c_str(), &givenDirectory) == 0 && NamesEntry(iPath, givenDirectory, NameOf(Given)))) {
    return true;
  }
  // Else a link that leads there.
  std::string target;
  struct stat status {};
  bool exists = false;
  std::string error;
  return ResolveTarget(iPath, target, status, exists, error) && NamesEntry(target, directory, Name);
}

std::unique_ptr<InputFile> FileReplacement::OpenOriginal(const std::string& iName, std::string& oError) const {
  const int descriptor = OriginalRead ? ::fcntl(Original, F_DUPFD_CLOEXEC, 0) : -1;
  if (descriptor < 0) {
    oError = Reason("cannot read " + iName, OriginalRead ? errno : OriginalError);
    return nullptr;
  }
  // The descriptor shares its offset with Original, which is not read.
  ::lseek(descriptor, 0, SEEK_SET);
  return InputFile::Adopt(descriptor, iName, oError);
}

bool FileReplacement::Commit(std::string& oError) {
  std::string unflushed;
  if (::fsync(Temporary) != 0) {
    oError = Reason("cannot write " + Target, errno);
    Abandon();
    return false;
  }
  {
    const EndingSignalsBlocked blocked;
    if (TemporaryName.empty() && !NameTemporary(Temporary, Directory, Name, TemporaryName)) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    const int closed = ::close(Temporary);
    Temporary = -1;
    if (closed != 0) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    if (!StillThere(Directory, Name, Original)) {
      oError = ReplacedWhileEdited(Given);
      Abandon();
      return false;
    }
    // What is said of a failed flush is made before the rename: after it, nothing may fail for
    // want of memory.
    unflushed = Target + " is replaced, but the change may not be on disk yet: cannot flush its directory: ";
    unflushed.reserve(unflushed.size() + kMostReasonBytes);
    if (::renameat(Directory, TemporaryName.c_str(), Directory, Name.c_str()) != 0) {
      oError = Reason("cannot write " + Target, errno);
      Abandon();
      return false;
    }
    RemoveOnEndingSignal(Directory, nullptr);
    TemporaryName.clear();
  }
  // The rename itself reaches the disk with the directory. The file is replaced already, but a
  // caller that goes on as if it were safe on disk (and removes the old copy, say) must know.
  const bool flushed = !DirectoryFlushed || ::fsync(Directory) == 0;
  if (!flushed) {
    const std::string_view reason = std::strerror(errno);
    unflushed.append(reason.substr(0, kMostReasonBytes));
    oError.swap(unflushed);
  }
  Abandon();
  return flushed;
}

void FileReplacement::Abandon() {
  const EndingSignalsBlocked blocked;
  if (Temporary >= 0) ::close(Temporary);
  Temporary = -1;
  if (!TemporaryName.empty()) ::unlinkat(Directory, TemporaryName.c_str(), 0);
  TemporaryName.clear();
  RemoveOnEndingSignal(Directory, nullptr);
  for (int* descriptor : {&Directory, &Original}) {
    if (*descriptor >= 0) ::close(*descriptor);
    *descriptor = -1;
  }
  OriginalRead = false;
}

}  // namespace TavexGps
