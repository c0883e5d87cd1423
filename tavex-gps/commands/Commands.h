#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "listing/OutputFormat.h"

namespace TavexGps {

// What the command line gave a command.
struct CommandOptions {
  std::string InputPath = "-";    // apply, set: the document
  std::string ListingPath = "-";  // apply: the listing
  std::string NewPath = "-";      // diff: the new document, InputPath the old
  bool ExitCode = false;          // diff: exit status 3 when the documents differ
  // The file written instead of standard output, through a temporary file beside it (-o)
  std::string OutputPath;
  bool InPlace = false;    // apply: the output replaces the document
  std::string PluginPath;  // empty: the plug-in beside the program
  bool Quiet = false;
  OutputFormat Format = OutputFormat::Text;
  std::vector<std::string> IdPatterns;   // set: the ids of the objects changed, as shell wildcards
  std::vector<std::string> Assignments;  // set: GROUP.ATTRIBUTE=VALUE
  bool ByteOrderMark = false;            // --format csv: the table starts with a UTF-8 byte-order mark
  std::uint64_t Limit = 1000;            // report: the objects listed one by one
  // Commands that read in pieces: how many jobs share the work, and how much input each takes at a time
  // (0: the command's own default, which keeps a piece's output near a megabyte).
  unsigned Jobs = 1;
  std::size_t ChunkSize = 0;
  // How messages name the input: empty, as the path does; a host of the tool's commands other than
  // the command line (the Python module) gives the name its user knows the input by.
  std::string InputName;

  std::size_t ChunkSizeOr(std::size_t iDefault) const { return ChunkSize != 0 ? ChunkSize : iDefault; }
};

// The input one job takes at a time by default: output several times as large as its input
// would need memory that grows with the number of jobs faster than the work does.
inline constexpr std::size_t kLoadChunkSize = std::size_t{512} << 10;
inline constexpr std::size_t kSaveChunkSize = std::size_t{256} << 10;
inline constexpr std::size_t kDecodeChunkSize = std::size_t{128} << 10;
inline constexpr std::size_t kReportChunkSize = std::size_t{512} << 10;
inline constexpr std::size_t kApplyChunkSize = std::size_t{512} << 10;
// diff: what each document's thread reads at a time.
inline constexpr std::size_t kDiffChunkSize = std::size_t{256} << 10;

// Each runs one command to its end and returns the program's exit status.
int RunDecode(const CommandOptions& iOptions);
int RunWidths(const CommandOptions& iOptions);
int RunSave(const CommandOptions& iOptions);
int RunLoad(const CommandOptions& iOptions);
int RunApply(const CommandOptions& iOptions);
int RunSet(const CommandOptions& iOptions);
int RunReport(const CommandOptions& iOptions);
int RunDiff(const CommandOptions& iOptions);

}  // namespace TavexGps
