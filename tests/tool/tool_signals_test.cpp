// tavex-gps and the signals and limits of its process: a signal the caller ignores stays ignored,
// a signal that ends a run says so and ends it as the signal would, and a file size limit makes a
// write fail with a message instead of ending the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "ToolProcess.h"

namespace {

using TavexToolTest::DocumentWithBlocks;
using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunningTool;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

const std::string kListing = "object o1\nVPMesh 84 01 00 ff 00\n";

// Under nohup (SIGHUP ignored) the run goes on to its end when the terminal hangs up.
TEST(Signals, AnIgnoredSignalStaysIgnored) {
  const ScratchDirectory directory;
  const ScratchDirectory elsewhere;
  const std::string output = directory.Write("out.xml", "before\n");
  const std::string listing = directory.Write("props.txt", kListing);
  const std::string expected = RunTool({"apply", "-", listing}, DocumentWithBlocks(20000)).Output;
  ToolCall call;
  call.Arguments = {"apply", "-q", "--jobs", "1", "-o", output, "-", listing};
  call.IgnoredSignals = {SIGHUP};
  RunningTool tool(call, elsewhere.Path() + "/errors");
  tool.Write(DocumentWithBlocks(20000, ""));
  ::kill(tool.Process(), SIGHUP);
  tool.Write("</m>\n");
  EXPECT_EQ(tool.Finish(), 0) << ReadFile(elsewhere.Path() + "/errors");
  EXPECT_EQ(ReadFile(output), expected);
}

// ulimit -f: the write past the limit fails and is said, and the file stays as it was.
TEST(Signals, AFileSizeLimitIsAFailedWrite) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", DocumentWithBlocks(20000));
  const std::string output = directory.Write("out.xml", "before\n");
  const std::string listing = directory.Write("props.txt", kListing);
  ToolCall call;
  call.Arguments = {"apply", "-o", output, document, listing};
  call.FileSizeLimit = 256 << 10;
  const std::set<std::string> before = FilesIn(directory.Path());

  const ToolResult result = RunTool(call);
  EXPECT_EQ(result.Status, 1);
  EXPECT_NE(result.Errors.find(std::strerror(EFBIG)), std::string::npos) << result.Errors;
  EXPECT_EQ(ReadFile(output), "before\n");
  EXPECT_EQ(FilesIn(directory.Path()), before);
}

// Several jobs on a pipe keep a copy of it for a second reading that a well-formed document never
// needs: a copy that cannot be written fails nothing then.
TEST(Signals, ACopyOfAPipeThatCannotBeWrittenFailsOnlyARunThatNeedsIt) {
  for (const char* command : {"load", "report"}) {
    SCOPED_TRACE(command);
    const std::string document = DocumentWithBlocks(20000);
    const ToolResult single = RunTool({command, "-j", "1", "-"}, document);
    ToolCall call;
    call.Arguments = {command, "-j", "4", "--chunk-size", "4096", "-"};
    call.Input = document;
    call.FileSizeLimit = 64 << 10;

    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");
    EXPECT_EQ(result.Output, single.Output);
  }
}

// SIGINT, from a terminal's Ctrl+C to the whole pipeline, during a load from a FIFO whose writer
// dies of it too: the run says it was interrupted and ends by SIGINT, with no parse error made up
// from the input cut short.
TEST(Signals, AnInterruptedLoadSaysSoAndEndsBySigint) {
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    const ScratchDirectory directory;
    const std::string fifo = directory.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string errors = directory.Path() + "/errors";
    // The writer says when its document is written: more than a pipe holds, so the tool has read
    // most of it by then and waits for more.
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      std::signal(SIGINT, SIG_DFL);
      std::ofstream input(fifo, std::ios::binary);
      input << DocumentWithBlocks(4000, "") << std::flush;
      const ssize_t said = ::write(written[1], "w", 1);
      static_cast<void>(said);
      ::pause();
      ::_exit(0);
    }
    ::close(written[1]);
    ToolCall call;
    call.Arguments = {"load", "-q", "-j", trial % 2 == 0 ? "1" : "4", fifo};
    RunningTool tool(call, errors);
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1);
    ::close(written[0]);
    // The tool first: a writer that ends first closes the FIFO, and a tool that reads its end
    // before its own signal comes fails on a cut document instead.
    ::kill(tool.Process(), SIGINT);
    EXPECT_EQ(tool.EndWith(0), SIGINT);
    ::kill(writer, SIGINT);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(ReadFile(errors), "tavex-gps: interrupted by SIGINT\n");
  }
}

}  // namespace
