// tavex-gps when memory or threads run out: never a success with output cut short, never a crash.
// A run fails with "out of memory" (or "cannot start a thread"), exit 1, a file written in place
// left as it was and no temporary file beside it; jobs that cannot start leave fewer jobs, down to
// one, with the output of one job.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers' own memory counts against RLIMIT_DATA, their threads against RLIMIT_NPROC, and
// their run-time library must be loaded before any other.
#define TAVEX_SKIP_SANITIZED() \
  if (kSanitized) GTEST_SKIP() << "skipped under a sanitizer: its run time needs the memory, threads and preloading"

const std::string kBlock = "<Plugin name=\"GraphicPropertySet\"><VPMesh Color=\"ff0000\"/></Plugin>";

// A document of iObjects objects with blocks, with iNote (a long attribute value, say) on the last.
std::string Document(std::size_t iObjects, const std::string& iNote = {}) {
  std::string text = "<?xml version=\"1.0\"?>\n<m>\n";
  for (std::size_t i = 0; i < iObjects; ++i) {
    text += "  <o id=\"o" + std::to_string(i) + "\"" + (i + 1 == iObjects ? iNote : "") + ">\n    " + kBlock +
            "\n  </o>\n  <o>" + kBlock + "</o>\n";
  }
  return text + "</m>\n";
}

const std::string kListing = "object o1\nVPMesh 84 01 00 ff 00\n";

// Some 30 MB of memory for one attribute value of 8 MB, which libxml2 and the scanner both hold;
// the run gets 12 MB, several times what it needs without it.
constexpr std::size_t kDataLimit = std::size_t{12} << 20;
const std::string kLongNote = " note=\"" + std::string(8000000, 'x') + "\"";

TEST(OutOfMemory, ApplyFailsAndLeavesTheFileAsItWasWithNoTemporaryFile) {
  TAVEX_SKIP_SANITIZED();
  const std::vector<std::vector<std::string>> destinations = {
      {"--in-place", "-j", "1"}, {"-o", "DOCUMENT", "-j", "1"}, {"-o", "OTHER", "-j", "1"}, {"--in-place", "-j", "4"}};
  for (const std::vector<std::string>& destination : destinations) {
    const ScratchDirectory directory;
    const std::string document = directory.Write("model.xml", Document(3, kLongNote));
    const std::string other = directory.Write("other.xml", "before\n");
    const std::string listing = directory.Write("props.txt", kListing);
    const std::set<std::string> before = FilesIn(directory.Path());
    ToolCall call;
    call.Arguments = {"apply"};
    for (const std::string& option : destination) {
      call.Arguments.push_back(option == "DOCUMENT" ? document : option == "OTHER" ? other : option);
    }
    call.Arguments.insert(call.Arguments.end(), {document, listing});
    SCOPED_TRACE(testing::PrintToString(destination));
    call.DataLimit = kDataLimit;

    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Errors, "tavex-gps: out of memory\n");
    EXPECT_EQ(ReadFile(document), Document(3, kLongNote));
    EXPECT_EQ(ReadFile(other), "before\n");
    EXPECT_EQ(FilesIn(directory.Path()), before);
  }
}

TEST(OutOfMemory, EveryCommandThatReadsTheDocumentSaysSo) {
  TAVEX_SKIP_SANITIZED();
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", Document(3, kLongNote));
  const std::vector<std::vector<std::string>> commands = {
      {"load", "-j", "1", document}, {"load", "-j", "3", document}, {"report", "-j", "1", document}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    ToolCall call;
    call.Arguments = command;
    call.DataLimit = kDataLimit;
    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Errors, "tavex-gps: out of memory\n");
  }
}

// Where threads cannot start, the jobs are one, on the command's own thread; diff, which reads
// each document on a thread of its own, cannot run.
TEST(NoThreads, JobsGiveTheOutputOfOneJobAndDiffSaysWhy) {
  TAVEX_SKIP_SANITIZED();
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: running as a user of its own needs root";
  if (!TavexToolTest::UnprivilegedUserCanStartTheTool()) GTEST_SKIP() << "skipped: other users cannot start the tool";
  const std::string document = Document(200);
  const ScratchDirectory directory;
  const std::string listing = directory.Write("props.txt", kListing);
  const std::vector<std::vector<std::string>> commands = {{"load", "--chunk-size", "100", "-"},
                                                          {"report", "--chunk-size", "100", "-"},
                                                          {"apply", "--chunk-size", "100", "-", listing},
                                                          {"save", "--chunk-size", "10", "-"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const std::string input = command.front() == "save" ? RunTool({"load", "-"}, document).Output : document;
    std::vector<std::string> oneJob = command;
    oneJob.insert(oneJob.begin() + 1, {"-j", "1"});
    const ToolResult expected = RunTool(oneJob, input);
    ToolCall call;
    call.Arguments = command;
    call.Arguments.insert(call.Arguments.begin() + 1, {"-j", "4"});
    call.Input = input;
    call.NoThreads = true;
    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, expected.Status) << result.Errors;
    EXPECT_EQ(result.Errors, expected.Errors);
    EXPECT_EQ(result.Output, expected.Output);
  }
  const std::string other = directory.Write("new.xml", document);
  ToolCall diff;
  diff.Arguments = {"diff", "-", other};
  diff.Input = document;
  diff.NoThreads = true;
  const ToolResult result = RunTool(diff);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Errors, "tavex-gps: cannot start a thread\n");
}

// The start tags open at a cut are repeated before the piece and parsed again by its job: 100
// nested elements with ids of 30 KB each, a fifth of the 62 MB document whose jobs took 476 MB
// where one job took 20 MB.
TEST(CraftedDocument, JobsTakeTheMemoryOfOneJob) {
  std::string document = "<?xml version=\"1.0\"?>\n";
  for (int depth = 0; depth < 100; ++depth) document += "<e id=\"" + std::string(30000, 'x') + "\">\n";
  for (int object = 0; object < 40000; ++object) {
    document += "<o id=\"o" + std::to_string(object) + "\">\n" + kBlock + "\n</o>\n";
  }
  for (int depth = 0; depth < 100; ++depth) document += "</e>\n";
  const ScratchDirectory directory;
  const std::string path = directory.Write("model.xml", document);
  const std::string listing = directory.Write("props.txt", kListing);
  const std::vector<std::vector<std::string>> commands = {
      {"load", path}, {"report", path}, {"apply", path, listing}, {"diff", path, path}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> oneJob = command;
    oneJob.insert(oneJob.begin() + 1, {"-j", "1"});
    std::vector<std::string> jobs = command;
    jobs.insert(jobs.begin() + 1, {"-j", "4"});
    const ToolResult expected = RunTool(oneJob);
    const ToolResult result = RunTool(jobs);
    EXPECT_EQ(result.Status, expected.Status) << result.Errors;
    EXPECT_EQ(result.Errors, expected.Errors);
    EXPECT_EQ(result.Output, expected.Output);
    if (!kSanitized) {
      EXPECT_LE(result.PeakKilobytes, expected.PeakKilobytes + 16384);
    }
  }
}

// Each of libxml2's allocations of a run fails in turn (FailingXmlAllocations.cpp). libxml2 reports
// such a failure as an error of its own, at times as one that does not stop the parse, and from
// places where no parser's handler stands.
class XmlAllocations : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(XmlAllocations, EachFailureFailsTheRunOrLeavesItWhole) {
  TAVEX_SKIP_SANITIZED();
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", Document(40));
  const std::string listing = directory.Write("props.txt", kListing);
  const std::string output = directory.Path() + "/out.xml";
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam()) {
    arguments.push_back(argument == "DOCUMENT"  ? document
                        : argument == "LISTING" ? listing
                        : argument == "OUTPUT"  ? output
                                                : argument);
  }
  const ToolResult expected = RunTool(arguments);
  ASSERT_EQ(expected.Status, 0) << expected.Errors;
  const std::string written = ReadFile(output);
  const std::string preload = "LD_PRELOAD=" TAVEX_FAILING_XML_ALLOCATIONS;
  ToolCall counting;
  counting.Arguments = arguments;
  counting.Environment = {preload, "TAVEX_COUNT_XML_ALLOCATIONS=1"};
  const ToolResult counted = RunTool(counting);
  const std::size_t at = counted.Errors.rfind("xml allocations: ");
  ASSERT_NE(at, std::string::npos) << counted.Errors;
  const long count = std::stol(counted.Errors.substr(at + 17));
  ASSERT_GT(count, 0);

  const std::set<std::string> files = FilesIn(directory.Path());
  for (long failing = 1; failing <= count; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " of " + std::to_string(count));
    ToolCall call;
    call.Arguments = arguments;
    call.Environment = {preload, "TAVEX_FAIL_XML_ALLOCATION=" + std::to_string(failing)};
    const ToolResult result = RunTool(call);
    if (result.Status == 0) {
      EXPECT_EQ(result.Output, expected.Output);
      EXPECT_EQ(result.Errors, expected.Errors);
    } else {
      EXPECT_EQ(result.Status, 1);
      EXPECT_EQ(result.Errors, "tavex-gps: out of memory\n");
    }
    EXPECT_EQ(ReadFile(document), Document(40));
    EXPECT_EQ(ReadFile(output), written);
    ASSERT_EQ(FilesIn(directory.Path()), files);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, XmlAllocations,
    testing::Values(std::vector<std::string>{"load", "-j", "1", "DOCUMENT"},
                    std::vector<std::string>{"load", "-j", "3", "--chunk-size", "500", "DOCUMENT"},
                    std::vector<std::string>{"report", "-j", "1", "DOCUMENT"},
                    std::vector<std::string>{"diff", "-j", "2", "DOCUMENT", "DOCUMENT"},
                    std::vector<std::string>{"diff", "-j", "6", "--chunk-size", "500", "DOCUMENT", "DOCUMENT"},
                    std::vector<std::string>{"apply", "-j", "1", "-o", "OUTPUT", "DOCUMENT", "LISTING"}));

}  // namespace
