// -o FILE on every command that writes: FILE gets what standard output would, and only once the
// run has succeeded; --bom goes with a CSV output only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolResult;

const std::string kListing = "object wall-1\nVPMesh 84 01 ff 00 00\nobject glass\nVPGlobal 84 09 00\n";
const std::string kEdits = "object o1\nVPMesh 84 01 00 ff 00\n";
const std::string kBadListing = "object wall-1\nVPMesh 84 zz\n";
// Three blocks here against two in the changed document give the diff commands something to
// report.
const std::string kDocument = TavexToolTest::DocumentWithBlocks(3);
const std::string kChanged = TavexToolTest::DocumentWithBlocks(2);
// The second argument takes the place of the closing tag, so the document ends in a tag cut short
// after two good blocks: the fault turns up at the end of the input, when there is already content
// to write.
const std::string kMalformed = TavexToolTest::DocumentWithBlocks(2, "<cut");

// A command's arguments, where LISTING, EDITS (a listing of the document's objects), DOCUMENT and
// CHANGED stand for files of those contents; in a run that fails, LISTING and EDITS are a bad
// listing and DOCUMENT is malformed.
struct Command {
  // Becomes the last part of the test's name, so it must be unique among the commands and hold
  // only letters, digits and underscores.
  const char* Name;
  // The command's name must come first: -o is inserted right behind it, and the failure test looks
  // there for widths.
  std::vector<std::string> Arguments;
};

// Both parameterized tests below run on each row. Apart from widths, which the failure test skips,
// a row needs at least one of LISTING, EDITS or DOCUMENT, as CHANGED stays well-formed even in a
// failing run.
const Command kCommands[] = {
    {"Decode", {"decode", "LISTING"}},
    {"DecodeJson", {"decode", "--format", "json", "-j", "2", "--chunk-size", "20", "LISTING"}},
    {"Save", {"save", "LISTING"}},
    {"Load", {"load", "DOCUMENT"}},
    {"LoadTable", {"load", "--format", "csv", "--bom", "-j", "2", "--chunk-size", "50", "DOCUMENT"}},
    {"Report", {"report", "DOCUMENT"}},
    {"Diff", {"diff", "DOCUMENT", "CHANGED"}},
    {"DiffThatDiffers", {"diff", "--exit-code", "DOCUMENT", "CHANGED"}},
    {"DiffInWords", {"diff", "--format", "csv", "--bom", "CHANGED", "DOCUMENT"}},
    {"Widths", {"widths"}},
    {"Apply", {"apply", "DOCUMENT", "EDITS"}},
    {"Set", {"set", "DOCUMENT", "--id", "o*", "VPMesh.Color=00ff00"}},
};

// Turns a row of the table into a runnable command line. GoogleTest builds a new fixture for each
// test, so each has a scratch directory of its own; within one test, repeated calls of Arguments
// write the same file names again.
class OutputFile : public testing::TestWithParam<Command> {
 protected:
  // The command's arguments with its files written in Directory, iBad making DOCUMENT malformed
  // and LISTING bad.
  std::vector<std::string> Arguments(bool iBad) const {
    // A copy, because the parameter is shared by the tests that run on it.
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments) {
      if (argument == "LISTING") argument = Directory.Write("objects.txt", iBad ? kBadListing : kListing);
      if (argument == "EDITS") argument = Directory.Write("edits.txt", iBad ? kBadListing : kEdits);
      if (argument == "DOCUMENT") argument = Directory.Write("model.xml", iBad ? kMalformed : kDocument);
      if (argument == "CHANGED") argument = Directory.Write("changed.xml", kChanged);
    }
    return arguments;
  }

  // Puts the option between the command and its other arguments: load model.xml becomes load -o
  // PATH model.xml. The arguments must not be empty.
  static std::vector<std::string> WithOutput(std::vector<std::string> iArguments, const std::string& iPath) {
    iArguments.insert(iArguments.begin() + 1, {"-o", iPath});
    return iArguments;
  }

  const ScratchDirectory Directory;
};

TEST_P(OutputFile, GetsWhatStandardOutputWould) {
  const ToolResult printed = RunTool(Arguments(false));
  // With nothing printed, the comparison with the file below would prove nothing.
  ASSERT_FALSE(printed.Output.empty()) << printed.Errors;
  // Only 1 means a failed run here; diff --exit-code may end with another status that is not zero.
  ASSERT_NE(printed.Status, 1) << printed.Errors;
  const std::string path = Directory.Path() + "/out";
  const ToolResult written = RunTool(WithOutput(Arguments(false), path));
  EXPECT_EQ(written.Status, printed.Status) << written.Errors;
  EXPECT_EQ(written.Output, "");
  EXPECT_EQ(ReadFile(path), printed.Output);
  EXPECT_EQ(written.Errors, printed.Errors);
}

TEST_P(OutputFile, StaysAsItWasWhenTheRunFails) {
  if (GetParam().Arguments.front() == "widths") GTEST_SKIP() << "widths reads no input that could be bad";
  // The file exists beforehand with known text, so that truncating it early shows as well as
  // writing part of the output.
  const std::string path = Directory.Write("out", "what was there\n");
  const ToolResult result = RunTool(WithOutput(Arguments(true), path));
  EXPECT_EQ(result.Status, 1) << result.Errors;
  EXPECT_NE(result.Errors, "");
  EXPECT_EQ(ReadFile(path), "what was there\n");
  // A temporary file left behind in the output's directory would show by this part of its name.
  for (const std::string& name : FilesIn(Directory.Path())) EXPECT_EQ(name.find("tavex-gps-"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputFile, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<Command>& iInfo) { return iInfo.param.Name; });

TEST(OutputFile, MayBeTheInput) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", kDocument);
  // Printed first, since the next run replaces the document that both read. Were the output opened
  // for writing before the input was read, the second result would differ.
  const ToolResult loaded = RunTool({"load", document});
  const ToolResult result = RunTool({"load", "-o", document, document});
  EXPECT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(ReadFile(document), loaded.Output);
}

TEST(OutputFile, ThatIsADirectoryIsRefused) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", kDocument);
  const ToolResult result = RunTool({"load", "-o", directory.Path(), document});
  // A failed run, 1, unlike the 2 that a misplaced --bom gives below.
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "");
  EXPECT_NE(result.Errors.find(directory.Path()), std::string::npos) << result.Errors;
}

// --bom marks a table for a spreadsheet; anywhere else it is a mistake, not a mark silently left out.
TEST(ByteOrderMark, GoesWithACsvOutputOnly) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", kDocument);
  const std::string changed = directory.Write("changed.xml", kChanged);
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"load", "--format", "csv", "--bom", document}, {"diff", "--format", "csv", "--bom", document, changed}}) {
    SCOPED_TRACE(arguments.front());
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Output.substr(0, 3), "\xEF\xBB\xBF");
    // The search starts behind the leading three bytes, the UTF-8 byte order mark, so a second
    // mark anywhere in the table is found.
    EXPECT_EQ(result.Output.find("\xEF\xBB\xBF", 3), std::string::npos);
  }
  // The document is the same well-formed one as above, so --bom is what these runs are refused
  // for. The first and third rows name no format, which shows that the default output does not
  // take the mark either.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"load", "--bom", document},
                                             {"load", "--format", "json", "--bom", document},
                                             {"diff", "--bom", document, changed},
                                             {"save", "--bom", "-"},
                                             {"report", "--bom", document}}) {
    // Each row needs at least three arguments for this, and save has exactly three.
    SCOPED_TRACE(arguments.front() + " " + arguments[1] + " " + arguments[2]);
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Output, "");
    EXPECT_NE(result.Errors.find("--bom"), std::string::npos) << result.Errors;
  }
}

}  // namespace
