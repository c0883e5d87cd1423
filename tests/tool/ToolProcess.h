#pragma once

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Skips the running test when the tool runs under wine, saying why: for a test of what wine's
// XmlLite lacks (DOCTYPE, encodings but UTF-8 and UTF-16) or of what only Linux has.
#define TAVEX_SKIP_UNDER_WINE(reason) \
  if (TavexToolTest::ToolRunsUnderWine()) GTEST_SKIP() << "skipped on wine: " << (reason)

// The start tag of a block as the plug-in saves it, for documents written by hand.
#define TAVEX_BLOCK_START                                                                        \
  "<Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"http://tavex.example.org/xsd/Tavex.xsd\" " \
  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"

namespace TavexToolTest {

constexpr const char* kWineReadsNoDoctype = "wine's XmlLite answers E_NOTIMPL for any document with a DOCTYPE";
constexpr const char* kWineReadsOnlyUnicode = "wine's XmlLite reads no encoding but UTF-8 and UTF-16";

// Skips the running test under wine when iDocument has a DOCTYPE.
#define TAVEX_SKIP_DOCTYPE_UNDER_WINE(document)                                 \
  if (std::string_view(document).find("<!DOCTYPE") != std::string_view::npos) { \
    TAVEX_SKIP_UNDER_WINE(TavexToolTest::kWineReadsNoDoctype);                  \
  }

// One run of the built tavex-gps, as a user starts it from a shell: the program of this build, or
// the one the environment variable TAVEX_GPS_UNDER_TEST names (see .ci/test-windows).
struct ToolCall {
  std::vector<std::string> Arguments;
  std::string Input;  // written to standard input, which is then closed
  // Standard error on a pseudo-terminal instead of a pipe, for the progress line.
  bool ErrorOnTerminal = false;
  // Standard output on a pseudo-terminal of its own instead of a pipe.
  bool OutputOnTerminal = false;
  // As a user without privileges, so that file permissions hold even when the tests run as root.
  bool Unprivileged = false;
  // With Unprivileged: the supplementary groups that user has (none by default).
  std::vector<unsigned> UnprivilegedGroups;
  // Signals the tool starts with set to be ignored, as nohup or a shell's background job sets
  // them; every other signal starts with its default action.
  std::vector<int> IgnoredSignals;
  // The largest file the tool may write (RLIMIT_FSIZE, as ulimit -f sets it), 0 for no limit.
  unsigned long FileSizeLimit = 0;
  // How long the tool's standard output stays unread, and then is read but not kept: a tool that
  // has filled the pipe waits, so that its run lasts long enough for the progress line whatever
  // the machine's speed.
  std::chrono::milliseconds OutputHeldBack{0};
  // A run that takes longer is killed and counts as hung.
  std::chrono::seconds Timeout{60};
  // Variables set in the tool's environment, "NAME=VALUE".
  std::vector<std::string> Environment;
  // The most memory the tool may take for its data (heap and stacks; RLIMIT_DATA), 0 for no limit.
  std::size_t DataLimit = 0;
  // As a user of its own that may run no process or thread beside the tool (RLIMIT_NPROC of 1),
  // so that no thread can start; needs root.
  bool NoThreads = false;
};

struct ToolResult {
  int Status = -1;  // the exit status; -1 when the tool was killed or ended by a signal
  int Signal = 0;   // the signal that ended the tool, if one did
  bool Hung = false;
  std::string Output;
  std::string Errors;
  long PeakKilobytes = 0;  // the tool's peak resident memory
};

ToolResult RunTool(const ToolCall& iCall);

// Whether the tool under test is tavex-gps.exe under wine (TAVEX_GPS_UNDER_TEST), whose XmlLite
// words its messages its own way and lacks what Windows' has (DOCTYPE), and which has neither
// Linux's terminals nor its users.
bool ToolRunsUnderWine();

// How far the peak memory of one command may vary from run to run for reasons outside the tool:
// under wine, whose loader and heaps make up about 55 MiB of every run and vary by up to 2.5 MiB
// between runs of the same command, 4 MiB; otherwise nothing.
long RunToRunPeakKilobytes();

// Messages as far as both of the tool's XML parsers must agree on them: under wine each line up
// to its FILE:LINE (the parsers word their messages and count columns their own ways), otherwise
// whole.
std::string ComparableMessages(const std::string& iErrors);

// Whether a call with Unprivileged set can start the tool: the build tree may lie in a folder that
// only its owner may enter (a fresh temporary directory, say).
bool UnprivilegedUserCanStartTheTool();

// Shorthands for the common cases.
ToolResult RunTool(std::vector<std::string> iArguments, std::string iInput = {});

// A run of the tool that the test feeds by hand and ends with a signal: standard input is a pipe
// the test writes to and keeps open, standard output is discarded, and standard error goes to
// iErrorsPath. Of iCall, the arguments, the environment and the ignored signals count.
class RunningTool {
 public:
  explicit RunningTool(const std::vector<std::string>& iArguments, const std::string& iErrorsPath = "/dev/null");
  RunningTool(const ToolCall& iCall, const std::string& iErrorsPath);
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;
  ~RunningTool();

  int Process() const { return Child; }
  // Whether the tool has a file in iDirectory open that holds some bytes: a temporary file that
  // it writes, whether that has a name there or none.
  bool WritesInto(const std::string& iDirectory) const;
  void Write(const std::string& iText);
  // Sends iSignal and waits for the tool to end; returns the signal that ended it, or -1 when it
  // exited of itself.
  int EndWith(int iSignal);
  // Closes standard input and waits for the tool to end; returns its exit status, or -1 when a
  // signal ended it.
  int Finish();

 private:
  int Wait();

  int Child = -1;
  int Input = -1;
};

// The bytes of the file at iPath, empty when there is none.
std::string ReadFile(const std::string& iPath);
// The names of the files in iDirectory.
std::set<std::string> FilesIn(const std::string& iDirectory);

// A fresh directory for one test's files, removed with everything in it at the end of its scope.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& Path() const { return Root; }
  // Writes iText to the file iName in the directory and returns its path.
  std::string Write(const std::string& iName, const std::string& iText) const;

 private:
  std::string Root;
};

// A document of iObjects objects with ids o0, o1, ..., each with a block, iTail after them (a
// malformed end, say, or none to go on writing).
std::string DocumentWithBlocks(std::size_t iObjects, const std::string& iTail = "</m>\n");

// The document of iObjects objects that bench/run's generator writes.
std::string GeneratedModel(int iObjects);

}  // namespace TavexToolTest
