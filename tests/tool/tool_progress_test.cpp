// The progress line: on standard error when it is a terminal, standard output is none and the
// input is a file of known size; never otherwise, and never with --quiet.
#include <gtest/gtest.h>

#include <string>

#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;

// A listing of a few megabytes: decode prints far more than it reads, so that a run whose output
// the test holds back has read only the first of its input's chunks when the hold ends.
std::string LargeListing() {
  std::string listing;
  for (int object = 0; object < 40000; ++object) {
    listing += "object o" + std::to_string(object) + "\nVPGlobal 84 2b 00\nVPMesh 84 03 12 34 56 80\n";
  }
  return listing;
}

class ProgressLine : public testing::Test {
 protected:
  ToolCall SlowDecode(std::vector<std::string> iArguments, bool iTerminal) const {
    ToolCall call;
    call.Arguments = std::move(iArguments);
    call.ErrorOnTerminal = iTerminal;
    // Well past the 0.7 s that the line waits before it shows, also for a program that a loaded
    // machine (or wine) is slow to start.
    call.OutputHeldBack = std::chrono::milliseconds(2500);
    return call;
  }

  ScratchDirectory Directory;
  const std::string Path = Directory.Write("objects.txt", LargeListing());
};

TEST_F(ProgressLine, ShowsOnATerminal) {
  const auto result = RunTool(SlowDecode({"decode", Path}, true));
  EXPECT_EQ(result.Status, 0);
  EXPECT_NE(result.Errors.find(" objects, "), std::string::npos) << result.Errors;
  EXPECT_NE(result.Errors.find(" MB/s"), std::string::npos) << result.Errors;
  // Wine's console draws the line on the terminal with escape sequences of its own.
  TAVEX_SKIP_UNDER_WINE("wine's console redraws the line with escape sequences; the line showed");
  EXPECT_NE(result.Errors.find("\r["), std::string::npos) << result.Errors;
  // Removed at the end, so that the shell's prompt starts on a clean line.
  EXPECT_TRUE(result.Errors.ends_with(" \r")) << result.Errors;
}

TEST_F(ProgressLine, IsAbsentWhenStandardErrorIsNoTerminal) {
  const auto result = RunTool(SlowDecode({"decode", Path}, false));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Errors, "");
}

// What the tool prints to the same screen would run into the line.
TEST_F(ProgressLine, IsAbsentWhenStandardOutputIsATerminal) {
  ToolCall call = SlowDecode({"decode", Path}, true);
  call.OutputOnTerminal = true;
  const auto result = RunTool(call);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Errors, "");
}

TEST_F(ProgressLine, IsSilencedByQuiet) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"decode", "--quiet", Path}, {"-q", "decode", Path}}) {
    const auto result = RunTool(SlowDecode(arguments, true));
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Errors, "");
  }
}

// Standard input has no size to measure progress against.
TEST_F(ProgressLine, IsAbsentForStandardInput) {
  ToolCall call = SlowDecode({"decode"}, true);
  call.Input = LargeListing();
  const auto result = RunTool(call);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Errors, "");
}

}  // namespace
