// Any bytes, loaded, reported and applied to as a document and saved as a listing, on one job and
// on several jobs with chunk sizes down to one byte: standard output, standard error and the exit
// status must be the same every time. The bytes are also compared with themselves as two documents
// by diff, which must find no difference.
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "commands/Commands.h"

namespace {

// A file in memory that can stand in for a standard stream or be named as an input.
class MemoryFile {
 public:
  explicit MemoryFile(const char* iName) : Descriptor(memfd_create(iName, 0)) {
    if (Descriptor < 0) std::abort();
  }
  void Replace(const std::string& iText) {
    // The offset goes back too: it is shared with the standard stream the file stands in for.
    if (ftruncate(Descriptor, 0) != 0 || lseek(Descriptor, 0, SEEK_SET) != 0 ||
        pwrite(Descriptor, iText.data(), iText.size(), 0) != static_cast<ssize_t>(iText.size())) {
      std::abort();
    }
  }
  std::string Text() const {
    std::string text(static_cast<std::size_t>(lseek(Descriptor, 0, SEEK_END)), '\0');
    if (pread(Descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    return text;
  }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(Descriptor); }
  int Get() const { return Descriptor; }

 private:
  int Descriptor;
};

struct Outcome {
  int Status;
  std::string Output;
  std::string Errors;
  bool operator==(const Outcome&) const = default;
};

// Standard output and standard error go to memory during a command; sanitizer reports keep
// going to the real standard error.
class Streams {
 public:
  Streams() : Output("fuzz_jobs_stdout"), Errors("fuzz_jobs_stderr"), OriginalOutput(dup(1)), OriginalErrors(dup(2)) {
    if (OriginalOutput < 0 || OriginalErrors < 0) std::abort();
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(OriginalErrors)));
  }

  Outcome Run(int (*iCommand)(const TavexGps::CommandOptions&), const TavexGps::CommandOptions& iOptions) {
    Output.Replace({});
    Errors.Replace({});
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(Output.Get(), 1);
    dup2(Errors.Get(), 2);
    const int status = iCommand(iOptions);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(OriginalOutput, 1);
    dup2(OriginalErrors, 2);
    return {status, Output.Text(), Errors.Text()};
  }

 private:
  MemoryFile Output;
  MemoryFile Errors;
  int OriginalOutput;
  int OriginalErrors;
};

constexpr std::pair<unsigned, std::size_t> kSplits[] = {{2, 1}, {3, 5}, {4, 64}};

[[noreturn]] void Fail(const char* iCommand, std::pair<unsigned, std::size_t> iSplit, const Outcome& iOne,
                       const Outcome& iSplitOutcome) {
  std::fprintf(stderr, "fuzz_jobs: %s --jobs %u --chunk-size %zu differs from one job\n", iCommand, iSplit.first,
               iSplit.second);
  std::fprintf(stderr, "one job: status %d\n%s\n%s\nsplit: status %d\n%s\n%s\n", iOne.Status, iOne.Output.c_str(),
               iOne.Errors.c_str(), iSplitOutcome.Status, iSplitOutcome.Output.c_str(), iSplitOutcome.Errors.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  // Each command opens and closes the plug-in; it stays mapped, since the fuzzer counts coverage
  // in it between runs.
  static void* const keptPlugin = dlopen(TAVEX_PLUGIN_PATH, RTLD_NOW | RTLD_NODELETE);
  if (keptPlugin == nullptr) std::abort();
  static Streams streams;
  static MemoryFile input("fuzz_jobs_input");
  input.Replace(std::string(reinterpret_cast<const char*>(iData), iSize));
  // Objects by a parent's id, by a block's number, without groups (their blocks go) and absent.
  static MemoryFile listing("fuzz_jobs_listing");
  listing.Replace("object 1\nVPMesh 84 03 12 34 56 80\nobject o\nVPEdge 84 01\nobject x\nobject 3\n");
  const std::pair<const char*, int (*)(const TavexGps::CommandOptions&)> commands[] = {{"load", TavexGps::RunLoad},
                                                                                       {"save", TavexGps::RunSave},
                                                                                       {"report", TavexGps::RunReport},
                                                                                       {"apply", TavexGps::RunApply},
                                                                                       {"diff", TavexGps::RunDiff}};
  for (const auto& [name, command] : commands) {
    TavexGps::CommandOptions options;
    options.InputPath = input.Path();
    options.NewPath = input.Path();
    options.ListingPath = listing.Path();
    options.Limit = 3;
    options.PluginPath = TAVEX_PLUGIN_PATH;
    options.Quiet = true;
    options.Jobs = 1;
    const Outcome one = streams.Run(command, options);
    if (command == TavexGps::RunDiff && !one.Output.empty()) {
      std::fprintf(stderr, "fuzz_jobs: diff of a document with itself printed\n%s\n", one.Output.c_str());
      std::abort();
    }
    for (const auto& split : kSplits) {
      options.Jobs = split.first;
      options.ChunkSize = split.second;
      const Outcome splitOutcome = streams.Run(command, options);
      if (!(splitOutcome == one)) Fail(name, split, one, splitOutcome);
    }
  }
  return 0;
}
