/* A fault injector, loaded into tavex-gps with LD_PRELOAD (Linux, glibc): it makes the Nth call
 * of one function fail with a chosen errno, or wait there, or end the process there, and counts
 * the calls of a run.
 *
 *   TAVEX_FAULT_FUNCTION  read, write, open, close, fsync, fdatasync, rename, fchmod, fchown,
 *                         linkat, flock, stat, malloc or calloc (open stands for open, openat and their 64
 *                         forms, rename for rename and renameat, stat for stat, lstat, fstat and
 *                         fstatat)
 *   TAVEX_FAULT_CALL      the call that fails, counting from 1; 0 or none: none fails
 *   TAVEX_FAULT_ONWARD    when set, that call and every one after it fail
 *   TAVEX_FAULT_ERRNO     the errno it fails with (default EIO; malloc and calloc return null with
 *                         ENOMEM)
 *   TAVEX_FAULT_PAUSE     a directory: instead of failing, the call makes the file "reached" there
 *                         and waits until a file "go" is there too, then goes on as it would
 *   TAVEX_FAULT_SIGNAL    a signal number: instead of failing, the call sends it to the process
 *   TAVEX_FAULT_COUNT     a file that gets the number of calls made, at exit
 *   TAVEX_FAULT_NO_TMPFILE  when set, every open with O_TMPFILE fails with EOPNOTSUPP (uncounted),
 *                         as on a file system that has no unnamed files
 *
 * Writes to standard error are not counted: a message that cannot be written cannot be seen. Nor
 * are the calls before main, of the dynamic loader and of the static initialisers (CLI11's
 * validators, say), which no C++ program can answer but with std::terminate. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);

static atomic_int Ready;
static char Function[32];
static long FailingCall;
static int FailingErrno = EIO;
static char CountPath[4096];
static char PausePath[4096];
static int EndingSignal;
static int Onward;
static int NoTemporaryFiles;
static atomic_long Calls;

/* Read from the environment on the first call of any wrapper; getenv does not allocate. */
static void Prepare(void) {
  if (atomic_load(&Ready)) return;
  const char* function = getenv("TAVEX_FAULT_FUNCTION");
  const char* call = getenv("TAVEX_FAULT_CALL");
  const char* error = getenv("TAVEX_FAULT_ERRNO");
  const char* count = getenv("TAVEX_FAULT_COUNT");
  const char* pause = getenv("TAVEX_FAULT_PAUSE");
  const char* signal = getenv("TAVEX_FAULT_SIGNAL");
  if (function != NULL) strncpy(Function, function, sizeof Function - 1);
  if (call != NULL) FailingCall = strtol(call, NULL, 10);
  if (error != NULL) FailingErrno = (int)strtol(error, NULL, 10);
  if (count != NULL) strncpy(CountPath, count, sizeof CountPath - 1);
  if (pause != NULL) strncpy(PausePath, pause, sizeof PausePath - 100);
  if (signal != NULL) EndingSignal = (int)strtol(signal, NULL, 10);
  NoTemporaryFiles = getenv("TAVEX_FAULT_NO_TMPFILE") != NULL;
  Onward = getenv("TAVEX_FAULT_ONWARD") != NULL;
  atomic_store(&Ready, 1);
}

static atomic_int InMain;
static int (*ProgramMain)(int, char**, char**);

static int CountedMain(int iCount, char** iArguments, char** iEnvironment) {
  atomic_store(&InMain, 1);
  return ProgramMain(iCount, iArguments, iEnvironment);
}

/* The C library starts the program here, and runs the static initialisers before main. */
int __libc_start_main(int (*iMain)(int, char**, char**), int iCount, char** iArguments, void (*iInit)(void),
                      void (*iFini)(void), void (*iLoaderFini)(void), void* iStackEnd) {
  int (*next)(int (*)(int, char**, char**), int, char**, void (*)(void), void (*)(void), void (*)(void), void*) =
      dlsym(RTLD_NEXT, "__libc_start_main");
  ProgramMain = iMain;
  return next(CountedMain, iCount, iArguments, iInit, iFini, iLoaderFini, iStackEnd);
}

/* Says that the chosen call is reached, and waits for the word to go on: system calls, so that
 * the wait calls nothing that is counted. */
static void Pause(void) {
  char reached[sizeof PausePath + 16];
  char go[sizeof PausePath + 16];
  snprintf(reached, sizeof reached, "%s/reached", PausePath);
  snprintf(go, sizeof go, "%s/go", PausePath);
  const long file = syscall(SYS_openat, AT_FDCWD, reached, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file >= 0) syscall(SYS_close, file);
  const struct timespec step = {0, 1000000};
  while (syscall(SYS_faccessat, AT_FDCWD, go, F_OK, 0) != 0) syscall(SYS_nanosleep, &step, NULL);
}

/* Whether this call of iFunction is the one that fails; counts it. */
static int Fails(const char* iFunction) {
  if (!atomic_load(&InMain)) return 0;
  Prepare();
  if (strcmp(Function, iFunction) != 0) return 0;
  const long call = atomic_fetch_add(&Calls, 1) + 1;
  if (FailingCall <= 0 || call < FailingCall || (call > FailingCall && !Onward)) return 0;
  if (PausePath[0] != '\0') {
    Pause();
    return 0;
  }
  if (EndingSignal != 0) syscall(SYS_kill, syscall(SYS_getpid), EndingSignal);
  return 1;
}

__attribute__((destructor)) static void WriteCount(void) {
  if (CountPath[0] == '\0') return;
  char text[32];
  const int length = snprintf(text, sizeof text, "%ld\n", atomic_load(&Calls));
  /* System calls, so that the count counts nothing of its own. */
  const long file = syscall(SYS_openat, AT_FDCWD, CountPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  syscall(SYS_write, file, text, (size_t)length);
  syscall(SYS_close, file);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

#define FAIL_OR(name, failure) \
  if (Fails(#name)) {          \
    errno = FailingErrno;      \
    return failure;            \
  }

ssize_t read(int iFile, void* oBuffer, size_t iLength) {
  FAIL_OR(read, -1);
  return NEXT(read)(iFile, oBuffer, iLength);
}

ssize_t __read_chk(int iFile, void* oBuffer, size_t iLength, size_t iSize) {
  FAIL_OR(read, -1);
  ssize_t (*next)(int, void*, size_t, size_t) = dlsym(RTLD_NEXT, "__read_chk");
  return next(iFile, oBuffer, iLength, iSize);
}

ssize_t write(int iFile, const void* iBytes, size_t iLength) {
  if (iFile != STDERR_FILENO) FAIL_OR(write, -1);
  return NEXT(write)(iFile, iBytes, iLength);
}

/* Whether an open with iFlags is refused as a file system without unnamed files refuses it. */
static int RefusedUnnamed(int iFlags) {
  Prepare();
  if (!NoTemporaryFiles || (iFlags & O_TMPFILE) != O_TMPFILE) return 0;
  errno = EOPNOTSUPP;
  return 1;
}

/* The open family: the mode is passed on whatever the flags, as the system call takes it. */
#define OPEN_WRAPPER(name, ...)                                   \
  int name(const char* iPath, int iFlags, ...) {                  \
    va_list rest;                                                 \
    va_start(rest, iFlags);                                       \
    const mode_t mode = (mode_t)va_arg(rest, unsigned);           \
    va_end(rest);                                                 \
    if (RefusedUnnamed(iFlags)) return -1;                        \
    FAIL_OR(open, -1);                                            \
    int (*next)(const char*, int, ...) = dlsym(RTLD_NEXT, #name); \
    return next(iPath, iFlags, mode);                             \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                           \
  int name(int iDirectory, const char* iPath, int iFlags, ...) {       \
    va_list rest;                                                      \
    va_start(rest, iFlags);                                            \
    const mode_t mode = (mode_t)va_arg(rest, unsigned);                \
    va_end(rest);                                                      \
    if (RefusedUnnamed(iFlags)) return -1;                             \
    FAIL_OR(open, -1);                                                 \
    int (*next)(int, const char*, int, ...) = dlsym(RTLD_NEXT, #name); \
    return next(iDirectory, iPath, iFlags, mode);                      \
  }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

/* What _FORTIFY_SOURCE calls for an open whose flags the compiler cannot see. */
#define OPEN2_WRAPPER(name)                                  \
  int name(const char* iPath, int iFlags) {                  \
    FAIL_OR(open, -1);                                       \
    int (*next)(const char*, int) = dlsym(RTLD_NEXT, #name); \
    return next(iPath, iFlags);                              \
  }
OPEN2_WRAPPER(__open_2)
OPEN2_WRAPPER(__open64_2)

#define OPENAT2_WRAPPER(name)                                     \
  int name(int iDirectory, const char* iPath, int iFlags) {       \
    FAIL_OR(open, -1);                                            \
    int (*next)(int, const char*, int) = dlsym(RTLD_NEXT, #name); \
    return next(iDirectory, iPath, iFlags);                       \
  }
OPENAT2_WRAPPER(__openat_2)
OPENAT2_WRAPPER(__openat64_2)

int close(int iFile) {
  FAIL_OR(close, -1);
  return NEXT(close)(iFile);
}

int fsync(int iFile) {
  FAIL_OR(fsync, -1);
  return NEXT(fsync)(iFile);
}

int fdatasync(int iFile) {
  FAIL_OR(fdatasync, -1);
  return NEXT(fdatasync)(iFile);
}

int rename(const char* iFrom, const char* iTo) {
  FAIL_OR(rename, -1);
  return NEXT(rename)(iFrom, iTo);
}

int renameat(int iFromDirectory, const char* iFrom, int iToDirectory, const char* iTo) {
  FAIL_OR(rename, -1);
  return NEXT(renameat)(iFromDirectory, iFrom, iToDirectory, iTo);
}

int fchmod(int iFile, mode_t iMode) {
  FAIL_OR(fchmod, -1);
  return NEXT(fchmod)(iFile, iMode);
}

int fchown(int iFile, uid_t iOwner, gid_t iGroup) {
  FAIL_OR(fchown, -1);
  return NEXT(fchown)(iFile, iOwner, iGroup);
}

int linkat(int iFromDirectory, const char* iFrom, int iToDirectory, const char* iTo, int iFlags) {
  FAIL_OR(linkat, -1);
  return NEXT(linkat)(iFromDirectory, iFrom, iToDirectory, iTo, iFlags);
}

int flock(int iFile, int iOperation) {
  FAIL_OR(flock, -1);
  return NEXT(flock)(iFile, iOperation);
}

int stat(const char* iPath, struct stat* oStatus) {
  FAIL_OR(stat, -1);
  return NEXT(stat)(iPath, oStatus);
}

int lstat(const char* iPath, struct stat* oStatus) {
  FAIL_OR(stat, -1);
  return NEXT(lstat)(iPath, oStatus);
}

int fstat(int iFile, struct stat* oStatus) {
  FAIL_OR(stat, -1);
  return NEXT(fstat)(iFile, oStatus);
}

int fstatat(int iDirectory, const char* iPath, struct stat* oStatus, int iFlags) {
  FAIL_OR(stat, -1);
  return NEXT(fstatat)(iDirectory, iPath, oStatus, iFlags);
}

/* glibc's own allocator behind it, which dlsym cannot be asked for before it has allocated. */
void* malloc(size_t iSize) {
  if (Fails("malloc")) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(iSize);
}

void* calloc(size_t iCount, size_t iSize) {
  if (Fails("calloc")) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_calloc(iCount, iSize);
}
