/*
 * Turns a path, standard input or an already open descriptor into a readable input that can be
 * started over. Both factories end in Make, which refuses directories and decides whether the
 * input can seek. Read goes straight to ReadBytes or, in text mode, through Text, whose source
 * leads back to ReadBytes, so counting, copying and error recording happen in one place. For an
 * input that cannot seek, PrepareRestart has to come before the first read, because the copy holds
 * only what is read after it exists.
 */
#include "io/InputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/HostSystem.h"
#include "io/Messages.h"

namespace TavexGps {

namespace {

constexpr const char* kStandardInputName = "<stdin>";

std::string Reason(const std::string& iName) { return "cannot read " + iName + ": " + LastErrorText(); }

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& iPath, std::string& oError, const std::string& iName) {
  if (iPath == "-") return Make(STDIN_FILENO, iName.empty() ? kStandardInputName : iName, false, oError);
  const std::string& name = iName.empty() ? iPath : iName;
  const int descriptor = OpenForReading(iPath);
  if (descriptor >= 0) return Make(descriptor, name, true, oError);
  oError = Reason(name) + UnreadablePathHint(iPath);
  return nullptr;
}

std::unique_ptr<InputFile> InputFile::Adopt(int iDescriptor, const std::string& iName, std::string& oError) {
  return Make(iDescriptor, iName, true, oError);
}

std::unique_ptr<InputFile> InputFile::Make(int iDescriptor, const std::string& iName, bool iOwned,
                                           std::string& oError) {
  struct stat status {};
  std::optional<std::uint64_t> size;
  // If fstat fails, the size stays unknown and the input is treated like a pipe, as one that
  // cannot seek.
  if (::fstat(iDescriptor, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      if (iOwned) ::close(iDescriptor);
      errno = EISDIR;
      oError = Reason(iName);
      return nullptr;
    }
    if (S_ISREG(status.st_mode)) size = static_cast<std::uint64_t>(status.st_size);
  }
  std::unique_ptr<InputFile> file(new InputFile(iDescriptor, iName, size));
  file->OwnsDescriptor = iOwned;
  file->Seekable = size.has_value();
  return file;
}

InputFile::InputFile(int iDescriptor, std::string iName, std::optional<std::uint64_t> iSize)
    : Descriptor(iDescriptor), OwnsDescriptor(false), DisplayName(std::move(iName)), KnownSize(iSize) {}

InputFile::~InputFile() {
  if (OwnsDescriptor) ::close(Descriptor);
  if (Copy != nullptr) std::fclose(Copy);
}

std::size_t InputFile::Read(std::span<char> oBuffer) { return Text ? Text->Read(oBuffer) : ReadBytes(oBuffer); }

// Returns 0 both at the end and on failure, so callers tell them apart by ReadError(). Once
// Failure is set, nothing more is read.
std::size_t InputFile::ReadBytes(std::span<char> oBuffer) {
  if (!Failure.empty()) return 0;
  // After a restart at 100 copied bytes, a 64-byte buffer gets 64, then 36; the next fread gives 0
  // and the same call goes on to the descriptor.
  if (Replaying) {
    const std::size_t count = std::fread(oBuffer.data(), 1, oBuffer.size(), Copy);
    if (count > 0) {
      Consumed.fetch_add(count, std::memory_order_relaxed);
      return count;
    }
    if (std::ferror(Copy) != 0) {
      Failure = "cannot read back the copy of " + DisplayName + " in a temporary file";
      return 0;
    }
    // The copy is read back; the rest comes from the input itself, and is added to the copy for
    // the next start.
    Replaying = false;
    // The stream was last read from, and C requires a reposition before it is written to again.
    if (std::fseek(Copy, 0, SEEK_END) != 0) DropCopy();
  }
  for (;;) {
    const std::ptrdiff_t count = ReadSome(Descriptor, oBuffer.data(), oBuffer.size());
    if (count >= 0) {
      Consumed.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
      // A run that never starts again does not need the copy: it fails only one that does.
      if (Copy != nullptr &&
          std::fwrite(oBuffer.data(), 1, static_cast<std::size_t>(count), Copy) != static_cast<std::size_t>(count)) {
        DropCopy();
      }
      return static_cast<std::size_t>(count);
    }
    if (errno == EINTR) continue;
    Failure = Reason(DisplayName);
    return 0;
  }
}

void InputFile::DropCopy() {
  // The message is built first, because fclose may change errno. The null Copy then makes a later
  // Restart return false.
  CopyFailure = "cannot read " + DisplayName + " again from its start: its copy in a temporary file " +
                "could not be written: " + std::strerror(errno);
  std::fclose(Copy);
  Copy = nullptr;
}

bool InputFile::PrepareRestart() {
  if (Seekable) return true;
  Copy = OpenTemporaryFile();
  return Copy != nullptr;
}

bool InputFile::Restart() {
  if (Seekable) {
    if (::lseek(Descriptor, 0, SEEK_SET) != 0) return false;
  } else {
    if (Copy == nullptr || std::fflush(Copy) != 0 || std::fseek(Copy, 0, SEEK_SET) != 0) return false;
    Replaying = true;
  }
  // BytesRead() counts from zero again, so bytes read a second time are not added to the first
  // pass.
  Consumed.store(0, std::memory_order_relaxed);
  if (Text) Text->Restart();
  return true;
}

}  // namespace TavexGps
