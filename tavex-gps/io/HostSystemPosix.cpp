#include "io/HostSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include "io/EndingSignals.h"

namespace TavexGps {

void LimitLibrarySearch() {}

// The streams need nothing here; the signals that would end a run are handled from the start.
void PrepareStandardStreams() { HandleEndingSignals(); }

std::vector<std::string> ProgramArguments(int iCount, char** iArguments) {
  return std::vector<std::string>(iArguments, iArguments + iCount);
}

int OpenForReading(const std::string& iPath) { return ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC); }

std::string LastErrorText() { return ::strerror(errno); }

bool AloneOnItsConsole() { return false; }

// A POSIX shell expands wildcards itself; one that names no file is the user's to see.
std::string UnreadablePathHint(const std::string&) { return {}; }

std::ptrdiff_t ReadSome(int iDescriptor, char* oBuffer, std::size_t iLength) {
  return ::read(iDescriptor, oBuffer, iLength);
}

std::ptrdiff_t WriteSome(int iDescriptor, const char* iBytes, std::size_t iLength) {
  return ::write(iDescriptor, iBytes, iLength);
}

// tmpfile unlinks the file it makes.
std::FILE* OpenTemporaryFile() { return std::tmpfile(); }

bool IsTerminal(int iDescriptor) { return ::isatty(iDescriptor) == 1; }

std::string ProgramDirectory() {
  std::string program(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  // A link that cannot be read or that fills the buffer gives no whole path: the current directory
  // is no stand-in for it.
  if (length <= 0 || static_cast<std::size_t>(length) == program.size()) return {};
  program.resize(static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace TavexGps
