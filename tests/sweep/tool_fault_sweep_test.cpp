// Every failing call, tried one by one: a run of tavex-gps is counted for each function that the
// fault injector (FaultInjector.c, preloaded) can make fail, then run again with each of those
// calls failing in turn. Every such run must either fail, with a non-zero status and a message
// (out of memory, where an allocation failed), or succeed with the whole and right output; a
// file that apply or set writes is exactly the old bytes or exactly the new ones, and no
// temporary file is left. Where a function is called many times, the first call, the last and a
// spread of the calls between them fail.
//
// Then apply --in-place on a large document is killed with SIGKILL at moments spread over its run:
// the document is the old bytes or the new ones every time, and nothing is left beside it; and
// what a run killed just before its rename leaves, the next run on the document removes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolProcess.h"

namespace {

using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunningTool;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

// Functions called at most this many times have every call failed; others a spread sample.
constexpr std::uint64_t kEveryCallUpTo = 40;
constexpr std::uint64_t kSpreadCalls = 120;

struct FailingFunction {
  const char* Name;
  int Error;
};

const FailingFunction kFunctions[] = {
    {"read", EIO},      {"write", ENOSPC}, {"open", EMFILE},   {"close", EIO},    {"fsync", EIO},
    {"fdatasync", EIO}, {"rename", EIO},   {"fchmod", EPERM},  {"fchown", EPERM}, {"linkat", EIO},
    {"flock", ENOLCK},  {"stat", EIO},     {"malloc", ENOMEM},
};

// The owner, group and permissions of a file, as a replacement must keep them.
std::string Ownership(const std::string& iPath) {
  struct stat status {};
  if (::stat(iPath.c_str(), &status) != 0) return "none";
  return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid) + " " +
         std::to_string(status.st_mode & 07777);
}

// A document of iObjects objects, each with a block, some of them without an id.
std::string Document(std::size_t iObjects, const char* iColor = "ff0000") {
  std::string text = "<?xml version=\"1.0\"?>\n<m>\n";
  for (std::size_t i = 0; i < iObjects; ++i) {
    text += i % 7 == 3 ? std::string("  <o>\n") : "  <o id=\"o" + std::to_string(i) + "\">\n";
    text += "    <Plugin name=\"GraphicPropertySet\"><VPMesh Color=\"" + std::string(iColor) +
            "\"/><VPEdge Width=\"0.5\"/></Plugin>\n  </o>\n";
  }
  return text + "</m>\n";
}

const std::string kListing = "object o1\nVPMesh 84 01 00 ff 00\nobject o20\nVPEdge 84 00 00 00 ff\n";

// The same objects' properties in words, with a spreadsheet's forms of a Show and a Width.
const std::string kTable =
    "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n"
    "o1,VPMesh,,,00ff00,,,\r\n"
    "o20,VPEdge,,,,DOTTED,\"0,7\",\r\n"
    "o21,VPGlobal,FALSE,,,,,\r\n";

// One run of the tool whose calls are failed. The words DOCUMENT, OTHER, LISTING, TABLE and NEW
// stand for the files of the run's directory.
struct SweptRun {
  const char* Name;
  std::vector<std::string> Arguments;
  const char* Writes;   // the file the run replaces: "DOCUMENT", "OTHER", or null for none
  bool NamedTemporary;  // as on a file system without unnamed files
};

void PrintTo(const SweptRun& iRun, std::ostream* oStream) { *oStream << iRun.Name; }

const SweptRun kRuns[] = {
    {"apply --in-place, 1 job", {"apply", "-j", "1", "--in-place", "DOCUMENT", "LISTING"}, "DOCUMENT", false},
    {"apply --in-place, 4 jobs",
     {"apply", "-j", "4", "--chunk-size", "512", "--in-place", "DOCUMENT", "LISTING"},
     "DOCUMENT",
     false},
    {"apply -o, 1 job", {"apply", "-j", "1", "-o", "OTHER", "DOCUMENT", "LISTING"}, "OTHER", false},
    {"apply -o, 4 jobs",
     {"apply", "-j", "4", "--chunk-size", "512", "-o", "OTHER", "DOCUMENT", "LISTING"},
     "OTHER",
     false},
    {"apply --in-place, 1 job, named temporary file",
     {"apply", "-j", "1", "--in-place", "DOCUMENT", "LISTING"},
     "DOCUMENT",
     true},
    {"apply -o, 4 jobs, named temporary file",
     {"apply", "-j", "4", "--chunk-size", "512", "-o", "OTHER", "DOCUMENT", "LISTING"},
     "OTHER",
     true},
    {"apply a table in words --in-place, 1 job",
     {"apply", "-j", "1", "--in-place", "DOCUMENT", "TABLE"},
     "DOCUMENT",
     false},
    {"apply a table in words -o, 4 jobs",
     {"apply", "-j", "4", "--chunk-size", "512", "-o", "OTHER", "DOCUMENT", "TABLE"},
     "OTHER",
     false},
    {"set --in-place",
     {"set", "--in-place", "DOCUMENT", "--id", "o1*", "VPMesh.Color=00ff00", "VPEdge.Width=-"},
     "DOCUMENT",
     false},
    {"load", {"load", "-j", "1", "DOCUMENT"}, nullptr, false},
    {"load, 4 jobs", {"load", "-j", "4", "--chunk-size", "512", "DOCUMENT"}, nullptr, false},
    {"load as a table", {"load", "--format", "csv", "-j", "1", "DOCUMENT"}, nullptr, false},
    {"save", {"save", "LISTING"}, nullptr, false},
    {"report", {"report", "-j", "1", "DOCUMENT"}, nullptr, false},
    {"diff", {"diff", "-j", "1", "DOCUMENT", "NEW"}, nullptr, false},
    {"diff, 4 jobs", {"diff", "-j", "4", "--chunk-size", "512", "DOCUMENT", "NEW"}, nullptr, false},
};

// The files of one run, written afresh before each.
class RunFiles {
 public:
  RunFiles() { Reset(); }

  void Reset() const {
    // What an earlier run left must not count against this one.
    for (const auto& entry : std::filesystem::directory_iterator(Directory.Path())) std::filesystem::remove(entry);
    // Permissions that a new file would not get, so that a replacement that loses them shows.
    ::chmod(Directory.Write("model.xml", Document(60)).c_str(), 0640);
    ::chmod(Directory.Write("other.xml", "before\n").c_str(), 0604);
    Directory.Write("props.txt", kListing);
    Directory.Write("props.csv", kTable);
    Directory.Write("new.xml", Document(60, "00ff00"));
  }
  std::vector<std::string> Arguments(const std::vector<std::string>& iWords) const {
    std::vector<std::string> arguments;
    for (const std::string& word : iWords) arguments.push_back(Path(word));
    return arguments;
  }
  std::string Path(const std::string& iWord) const {
    if (iWord == "DOCUMENT") return Directory.Path() + "/model.xml";
    if (iWord == "OTHER") return Directory.Path() + "/other.xml";
    if (iWord == "LISTING") return Directory.Path() + "/props.txt";
    if (iWord == "TABLE") return Directory.Path() + "/props.csv";
    if (iWord == "NEW") return Directory.Path() + "/new.xml";
    return iWord;
  }
  const std::string& Root() const { return Directory.Path(); }
  // An empty file of iName beside the run's files.
  void Write(const std::string& iName) const { Directory.Write(iName, ""); }

 private:
  ScratchDirectory Directory;
};

// The environment that preloads the injector, with iCall of iFunction failing (none for 0) and
// the count of its calls written to iCountPath.
std::vector<std::string> Injecting(const FailingFunction& iFunction, std::uint64_t iCall, const std::string& iCountPath,
                                   bool iNamedTemporary) {
  std::vector<std::string> environment = {
      std::string("LD_PRELOAD=") + TAVEX_FAULT_INJECTOR, std::string("TAVEX_FAULT_FUNCTION=") + iFunction.Name,
      "TAVEX_FAULT_CALL=" + std::to_string(iCall), "TAVEX_FAULT_ERRNO=" + std::to_string(iFunction.Error),
      "TAVEX_FAULT_COUNT=" + iCountPath};
  if (iNamedTemporary) environment.push_back("TAVEX_FAULT_NO_TMPFILE=1");
  return environment;
}

class FaultSweep : public testing::TestWithParam<SweptRun> {
 protected:
  ToolCall Call(const RunFiles& iFiles, const FailingFunction& iFunction, std::uint64_t iCall) const {
    ToolCall call;
    call.Arguments = iFiles.Arguments(GetParam().Arguments);
    call.Environment = Injecting(iFunction, iCall, CountPath(), GetParam().NamedTemporary);
    call.Timeout = std::chrono::seconds(30);
    return call;
  }
  std::string CountPath() const { return Counts.Path() + "/count"; }

  ScratchDirectory Counts;
};

// What a run with a failing call did: the first two are right.
enum class Outcome { FailedWithAMessage, SucceededWhole, SilentlyWrong, Crashed, Damaged, LeftAFile };

// The calls failed of iCount: all of them, or the first, the last and a spread between.
std::vector<std::uint64_t> CallsToFail(std::uint64_t iCount) {
  std::vector<std::uint64_t> calls;
  if (iCount <= kEveryCallUpTo) {
    for (std::uint64_t call = 1; call <= iCount; ++call) calls.push_back(call);
    return calls;
  }
  for (std::uint64_t step = 0; step <= kSpreadCalls; ++step) calls.push_back(1 + (iCount - 1) * step / kSpreadCalls);
  return calls;
}

TEST_P(FaultSweep, EveryFailingCallFailsTheRunWithAMessageOrChangesNothing) {
  const SweptRun& run = GetParam();
  const RunFiles files;
  const std::string written = run.Writes != nullptr ? files.Path(run.Writes) : std::string();
  const std::string oldBytes = written.empty() ? std::string() : ReadFile(written);
  const std::set<std::string> filesBefore = FilesIn(files.Root());
  // What the run gives without a fault.
  const ToolResult clean = RunTool(files.Arguments(run.Arguments));
  ASSERT_EQ(clean.Status, 0) << clean.Errors;
  const std::string newBytes = written.empty() ? std::string() : ReadFile(written);
  const std::string ownership = written.empty() ? std::string() : Ownership(written);

  std::vector<std::string> problems;
  std::array<unsigned, 6> outcomes{};
  std::ostringstream summary;
  for (const FailingFunction& function : kFunctions) {
    files.Reset();
    std::filesystem::remove(CountPath());
    const ToolResult counted = RunTool(Call(files, function, 0));
    ASSERT_EQ(counted.Status, 0) << function.Name << ": the run without a fault failed: " << counted.Errors;
    ASSERT_EQ(counted.Output, clean.Output) << function.Name;
    std::uint64_t count = 0;
    std::ifstream(CountPath()) >> count;
    const std::vector<std::uint64_t> calls = CallsToFail(count);
    summary << "  " << function.Name << ": " << calls.size() << " of " << count << " calls failed"
            << (calls.size() < count ? " (the first, the last and a spread between)" : "") << "\n";
    for (const std::uint64_t call : calls) {
      files.Reset();
      const ToolResult result = RunTool(Call(files, function, call));
      const std::string bytes = written.empty() ? std::string() : ReadFile(written);
      std::string problem;
      Outcome outcome = result.Status == 0 ? Outcome::SucceededWhole : Outcome::FailedWithAMessage;
      if (result.Hung || result.Status < 0) {
        outcome = Outcome::Crashed;
        problem = result.Hung ? "hung" : std::string("ended by SIG") + sigabbrev_np(result.Signal);
      } else if (result.Status == 0 && (result.Output != clean.Output || bytes != newBytes)) {
        outcome = Outcome::SilentlyWrong;
        problem = "succeeded with output that is not the whole and right one";
      } else if (result.Status != 0 && result.Errors.find("tavex-gps: ") == std::string::npos) {
        outcome = Outcome::SilentlyWrong;
        problem = "failed without a message";
      } else if (result.Status != 0 && function.Error == ENOMEM &&
                 result.Errors.find("tavex-gps: out of memory\n") == std::string::npos &&
                 result.Errors.find(std::strerror(ENOMEM)) == std::string::npos) {
        // Said as the tool says it, or, where the system's loader ran out opening the plug-in, as
        // the system does.
        outcome = Outcome::SilentlyWrong;
        problem = "ran out of memory without saying so";
      } else if ((bytes != oldBytes && bytes != newBytes) || (!written.empty() && Ownership(written) != ownership)) {
        outcome = Outcome::Damaged;
        problem = "left the file neither as it was nor as it should be (owner, group and permissions " +
                  Ownership(written) + ")";
      } else if (FilesIn(files.Root()) != filesBefore) {
        outcome = Outcome::LeftAFile;
        problem = "left a file behind";
      }
      ++outcomes[static_cast<std::size_t>(outcome)];
      if (!problem.empty()) {
        problems.push_back(std::string(function.Name) + " call " + std::to_string(call) + " of " +
                           std::to_string(count) + " failing: " + problem + " (status " +
                           std::to_string(result.Status) + ", standard error: " + result.Errors.substr(0, 300) + ")");
      }
    }
  }
  summary << "  in all: " << outcomes[0] << " failed with a message, " << outcomes[1] << " succeeded whole; "
          << outcomes[2] << " silently wrong, " << outcomes[3] << " crashed or hung, " << outcomes[4]
          << " damaged the file, " << outcomes[5] << " left a file behind\n";
  std::cout << run.Name << ":\n" << summary.str();
  std::ostringstream listed;
  for (const std::string& problem : problems) listed << "  " << run.Name << ": " << problem << "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " runs went wrong:\n" << listed.str();
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweep, testing::ValuesIn(kRuns), [](const testing::TestParamInfo<SweptRun>& iInfo) {
  std::string name;
  for (const char* c = iInfo.param.Name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name.push_back(*c);
  }
  return name;
});

// The last fsync is the directory's, after the rename: the document is new then, but the run
// must say that it may not be on disk, and fail.
TEST(Faults, AFailedFlushOfTheDirectoryIsSaid) {
  const RunFiles files;
  const std::vector<std::string> arguments = files.Arguments({"apply", "--in-place", "DOCUMENT", "LISTING"});
  const std::string expected = RunTool(files.Arguments({"apply", "DOCUMENT", "LISTING"})).Output;
  const ScratchDirectory counts;
  ToolCall call;
  call.Arguments = arguments;
  call.Environment = Injecting({"fsync", EIO}, 0, counts.Path() + "/count", false);
  ASSERT_EQ(RunTool(call).Status, 0);
  std::uint64_t count = 0;
  std::ifstream(counts.Path() + "/count") >> count;
  ASSERT_EQ(count, 2u) << "the file's fsync and the directory's";
  files.Reset();
  call.Environment = Injecting({"fsync", EIO}, 2, counts.Path() + "/count", false);

  const ToolResult result = RunTool(call);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Errors, "tavex-gps: " + files.Path("DOCUMENT") +
                               " is replaced, but the change may not be on disk yet: cannot flush its directory: " +
                               std::strerror(EIO) + "\n");
  EXPECT_EQ(ReadFile(files.Path("DOCUMENT")), expected);
}

// The last allocations of set come once its output is written: the check of the output held back,
// the replacement, what is said. Each of them failing must leave the run failed with the document
// as it was or succeeded with it new, never new with status 1, and standard output must get each
// byte at most once. The document's output is some blocks of the output buffer long, and the
// pattern matches its last object, so that the check of the held output asks at every block.
TEST(Faults, TheLastAllocationsOfSetNeitherWriteTwiceNorFailAChangeMade) {
  constexpr std::uint64_t kLastCalls = 200;
  struct Case {
    const char* Name;
    bool InPlace;
  };
  const Case cases[] = {{"set --in-place", true}, {"set to standard output, held back", false}};
  const ScratchDirectory directory;
  const std::string document = directory.Path() + "/model.xml";
  const std::string original = Document(3000);
  const ScratchDirectory counts;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> arguments = {"set", document, "--id", "o2998", "VPMesh.Color=00ff00"};
    if (row.InPlace) arguments.insert(arguments.begin() + 1, "--in-place");
    directory.Write("model.xml", original);
    const ToolResult clean = RunTool(arguments);
    ASSERT_EQ(clean.Status, 0) << clean.Errors;
    const std::string edited = row.InPlace ? ReadFile(document) : clean.Output;
    ASSERT_NE(edited, original);
    ToolCall call;
    call.Arguments = arguments;
    call.Environment = Injecting({"malloc", ENOMEM}, 0, counts.Path() + "/count", false);
    directory.Write("model.xml", original);
    ASSERT_EQ(RunTool(call).Status, 0);
    std::uint64_t count = 0;
    std::ifstream(counts.Path() + "/count") >> count;
    ASSERT_GT(count, kLastCalls);
    for (std::uint64_t failing = count - kLastCalls + 1; failing <= count; ++failing) {
      SCOPED_TRACE("malloc call " + std::to_string(failing) + " of " + std::to_string(count));
      directory.Write("model.xml", original);
      call.Environment = Injecting({"malloc", ENOMEM}, failing, counts.Path() + "/count", false);
      const ToolResult result = RunTool(call);
      ASSERT_GE(result.Status, 0) << "ended by SIG" << sigabbrev_np(result.Signal) << ": " << result.Errors;
      EXPECT_EQ(clean.Output.compare(0, result.Output.size(), result.Output), 0)
          << "standard output is not a part of what it should be: " << result.Output.size() << " bytes of "
          << clean.Output.size();
      if (result.Status == 0) {
        EXPECT_EQ(result.Output, clean.Output);
        EXPECT_EQ(result.Errors, clean.Errors);
      } else {
        EXPECT_NE(result.Errors.find("tavex-gps: "), std::string::npos);
      }
      if (row.InPlace) {
        EXPECT_TRUE(ReadFile(document) == (result.Status == 0 ? edited : original))
            << "the document is not what status " << result.Status << " says";
      }
    }
  }
}

// calloc failing for good from its fourth call on: libxml2 cannot make a worker thread's state
// then, and must not be asked to (it would report its failure through that state, recursing until
// the stack is gone); the run says that it is out of memory, or that it cannot start a thread
// where the thread's own room is what cannot be had.
TEST(Faults, CallocFailingForGoodIsOutOfMemory) {
  const RunFiles files;
  const std::vector<std::string> runs[] = {
      {"load", "-j", "4", "--chunk-size", "512", "DOCUMENT"},
      {"apply", "-j", "4", "--chunk-size", "512", "DOCUMENT", "LISTING"},
      {"diff", "DOCUMENT", "NEW"},
  };
  const ScratchDirectory counts;
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run.front());
    ToolCall call;
    call.Arguments = files.Arguments(run);
    call.Environment = Injecting({"calloc", ENOMEM}, 4, counts.Path() + "/count", false);
    call.Environment.push_back("TAVEX_FAULT_ONWARD=1");
    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Signal, 0) << "ended by SIG" << sigabbrev_np(result.Signal);
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(result.Errors == "tavex-gps: out of memory\n" || result.Errors == "tavex-gps: cannot start a thread\n")
        << result.Errors;
  }
}

// A document large enough that the run lasts a while, killed with SIGKILL at moments spread
// over its whole run, the last past its end.
TEST(Crash, AKilledRunLeavesTheOldDocumentOrTheNewOne) {
  constexpr int kKills = 24;
  const ScratchDirectory directory;
  const std::string original = Document(120000);
  const std::string document = directory.Write("model.xml", original);
  const std::string listing = directory.Write("props.txt", kListing);
  const std::string expected = RunTool({"apply", document, listing}).Output;
  const std::set<std::string> before = FilesIn(directory.Path());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunTool({"apply", "--in-place", document, listing}).Status, 0);
  const auto lasted = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(ReadFile(document), expected);

  int oldSeen = 0;
  int newSeen = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE(kill);
    directory.Write("model.xml", original);
    RunningTool tool({"apply", "--in-place", document, listing});
    std::this_thread::sleep_for(lasted * kill / (kKills - 2));
    tool.EndWith(SIGKILL);
    const std::string bytes = ReadFile(document);
    EXPECT_TRUE(bytes == original || bytes == expected) << "the document is neither the old one nor the new one";
    oldSeen += bytes == original ? 1 : 0;
    newSeen += bytes == expected ? 1 : 0;
    EXPECT_EQ(FilesIn(directory.Path()), before);
  }
  std::cout << kKills << " runs killed: " << oldSeen << " left the old document, " << newSeen << " the new one\n";
}

// A process id that no process has now: that of a child that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A run killed between naming its temporary file and the rename leaves it, a whole document,
// beside the file; the next run on the document removes such files of processes that are gone,
// when they are the caller's, and nothing else.
TEST(Crash, WhatARunKilledBeforeItsRenameLeftTheNextRunRemoves) {
  const RunFiles files;
  const std::string document = files.Path("DOCUMENT");
  const std::vector<std::string> arguments = files.Arguments({"apply", "--in-place", "DOCUMENT", "LISTING"});
  const std::string original = ReadFile(document);
  const std::set<std::string> before = FilesIn(files.Root());
  const ScratchDirectory counts;
  ToolCall killed;
  killed.Arguments = arguments;
  killed.Environment = Injecting({"rename", EIO}, 1, counts.Path() + "/count", false);
  killed.Environment.push_back("TAVEX_FAULT_SIGNAL=" + std::to_string(SIGKILL));
  const ToolResult result = RunTool(killed);
  ASSERT_EQ(result.Signal, SIGKILL) << result.Errors;
  EXPECT_EQ(ReadFile(document), original);
  std::set<std::string> left = FilesIn(files.Root());
  for (const std::string& name : before) left.erase(name);
  ASSERT_EQ(left.size(), 1u) << "the killed run's temporary file";
  const std::string leftName = *left.begin();
  EXPECT_EQ(leftName.rfind(".model.xml.tavex-gps-", 0), 0u) << leftName;

  struct Leftover {
    const char* Name;
    std::string File;
    uid_t Owner;
    bool Removed;
  };
  const std::string ended = std::to_string(EndedProcess());
  const std::string living = std::to_string(::getpid());
  const Leftover leftovers[] = {
      {"the killed run's", leftName, ::geteuid(), true},
      {"another ended process's", ".model.xml.tavex-gps-" + ended + "-abcXYZ", ::geteuid(), true},
      {"a living process's", ".model.xml.tavex-gps-" + living + "-abcXYZ", ::geteuid(), false},
      {"another user's", ".model.xml.tavex-gps-" + ended + "-abcXY0", 65534, false},
      {"another document's", ".other.xml.tavex-gps-" + ended + "-abcXYZ", ::geteuid(), false},
      {"a name without a process", ".model.xml.tavex-gps-abcXYZ", ::geteuid(), false},
      {"a name with more after it", ".model.xml.tavex-gps-" + ended + "-abcXYZ.kept", ::geteuid(), false},
  };
  for (const Leftover& leftover : leftovers) {
    if (leftover.File != leftName) files.Write(leftover.File);
    if (leftover.Owner != ::geteuid() && ::geteuid() == 0) {
      ASSERT_EQ(::chown((files.Root() + "/" + leftover.File).c_str(), leftover.Owner, leftover.Owner), 0);
    }
  }

  ASSERT_EQ(RunTool(arguments).Status, 0);
  const std::set<std::string> after = FilesIn(files.Root());
  for (const Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.Name);
    if (leftover.Owner != ::geteuid() && ::geteuid() != 0) continue;
    EXPECT_EQ(after.count(leftover.File), leftover.Removed ? 0u : 1u);
  }
}

}  // namespace
