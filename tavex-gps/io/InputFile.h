#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "io/ByteSource.h"
#include "io/TextSource.h"

namespace TavexGps {

// A command's input: a file named on the command line, or standard input for "-".
class InputFile final : public ByteSource {
 public:
  // Opens iPath for reading, named iName in messages (empty: as the path names it). A file that
  // does not exist, cannot be read or is a directory gives null and the reason, worded for the
  // user, in oError.
  static std::unique_ptr<InputFile> Open(const std::string& iPath, std::string& oError, const std::string& iName = {});
  // The file open at iDescriptor, which the input then owns, named iName in messages; null with the
  // reason, the descriptor closed, when it is a directory.
  static std::unique_ptr<InputFile> Adopt(int iDescriptor, const std::string& iName, std::string& oError);
  ~InputFile() override;

  std::size_t Read(std::span<char> oBuffer) override;
  // From now on hands the input over as text (see TextSource), as listings and tables are read,
  // which Windows editors and shells write with a byte order mark or in UTF-16. Called before
  // anything is read.
  void ReadAsText() { Text.emplace(Bytes); }

  // How messages name the input: the path, or <stdin>.
  const std::string& Name() const { return DisplayName; }
  // The size of a regular file, unknown for pipes and terminals.
  std::optional<std::uint64_t> Size() const { return KnownSize; }
  // For the progress line, also while another thread reads the input.
  std::uint64_t BytesRead() const { return Consumed.load(std::memory_order_relaxed); }
  // Why reading stopped early, empty when it reached the end of the input.
  const std::string& ReadError() const { return Failure; }

  // Makes Restart possible before anything is read: an input that cannot seek, a pipe, keeps a
  // copy of what is read in a temporary file that the system deletes when it is closed. False
  // when that cannot be made.
  bool PrepareRestart();
  // Reads the input again from its start; diff may do so more than once.
  bool Restart();
  // Why Restart cannot read the input again, when its copy could not be kept; else empty.
  const std::string& RestartFailure() const { return CopyFailure; }

 private:
  InputFile(int iDescriptor, std::string iName, std::optional<std::uint64_t> iSize);
  static std::unique_ptr<InputFile> Make(int iDescriptor, const std::string& iName, bool iOwned, std::string& oError);
  std::size_t ReadBytes(std::span<char> oBuffer);
  // The copy could not be kept: a restart fails, saying why.
  void DropCopy();

  // The file's own bytes, for the text that a TextSource makes of them.
  struct FileBytes final : ByteSource {
    explicit FileBytes(InputFile& iFile) : File(iFile) {}
    std::size_t Read(std::span<char> oBuffer) override { return File.ReadBytes(oBuffer); }
    InputFile& File;
  };

  int Descriptor;
  bool OwnsDescriptor;
  std::string DisplayName;
  std::optional<std::uint64_t> KnownSize;
  std::atomic<std::uint64_t> Consumed{0};
  std::string Failure;
  std::string CopyFailure;
  bool Seekable = false;
  std::FILE* Copy = nullptr;
  bool Replaying = false;
  FileBytes Bytes{*this};
  std::optional<TextSource> Text;
};

}  // namespace TavexGps
