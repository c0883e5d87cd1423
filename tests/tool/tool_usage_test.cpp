// tavex-gps's command line: usage errors, help, version and the widths command.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "PlatformSkip.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;

// One wrong command line and the exact text it must bring. "DIR" in an argument or in the message
// stands for the scratch directory, whose path is known only once the test runs, so the same
// replacement is made in both.
struct UsageCase {
  // Also becomes the last part of the test's name, so it must differ from row to row and hold only
  // letters and digits.
  const char* Name;
  std::vector<std::string> Arguments;
  std::string_view Message;  // after "tavex-gps: ", up to the end of the line
};

// Names the case in test listings, in place of its bytes.
void PrintTo(const UsageCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// A wrong command line ends with status 2 and a message on standard error, nothing on standard
// output.
const UsageCase kUsageErrors[] = {
    {"NoCommand",
     {},
     "a command is needed: decode, widths, save, load, apply, set, diff or report (see tavex-gps --help)"},
    {"UnknownCommand",
     {"convert"},
     "unknown command convert: the commands are decode, widths, save, load, apply, set, diff and report (see tavex-gps "
     "--help)"},
    {"UnknownFormat", {"load", "--format", "xml"}, "--format: xml not in {text,json,csv,xlsx} (see tavex-gps --help)"},
    {"FormatForSave",
     {"save", "--format", "json"},
     "The following argument was not expected: --format (see tavex-gps --help)"},
    {"ApplyWithoutDocument", {"apply"}, "DOCUMENT is required (see tavex-gps --help)"},
    {"ApplyBothFromStandardInput",
     {"apply", "-", "-"},
     "the document and the listing cannot both be standard input (see tavex-gps --help)"},
    {"ApplyToMissingDocument", {"apply", "DIR/nothing.xml"}, "cannot read DIR/nothing.xml: No such file or directory"},
    {"ApplyToDirectory", {"apply", "DIR"}, "cannot read DIR: Is a directory"},
    {"ApplyMissingListing",
     {"apply", "/dev/null", "DIR/nothing.txt"},
     "cannot read DIR/nothing.txt: No such file or directory"},
    {"InPlaceAndOutput",
     {"apply", "--in-place", "-o", "x.xml", "/dev/null", "/dev/null"},
     "--in-place and --output exclude each other (see tavex-gps --help)"},
    {"DiffWithOneDocument", {"diff", "/dev/null"}, "NEW is required (see tavex-gps --help)"},
    {"DiffBothFromStandardInput",
     {"diff", "-", "-"},
     "the two documents cannot both be standard input (see tavex-gps --help)"},
    {"DiffWithMissingDocument",
     {"diff", "/dev/null", "DIR/nothing.xml"},
     "cannot read DIR/nothing.xml: No such file or directory"},
    {"UnknownOption", {"save", "--fast"}, "The following argument was not expected: --fast (see tavex-gps --help)"},
    {"TwoFiles", {"decode", "a.txt", "b.txt"}, "The following argument was not expected: b.txt (see tavex-gps --help)"},
    {"FileForWidths", {"widths", "a.txt"}, "The following argument was not expected: a.txt (see tavex-gps --help)"},
    {"PluginWithoutPath", {"load", "--plugin"}, "--plugin: 1 required PATH missing (see tavex-gps --help)"},
    {"NoJobs", {"load", "-j", "0"}, "--jobs: Value 0 not in range 1 to 1024 (see tavex-gps --help)"},
    {"EmptyChunks",
     {"save", "--chunk-size", "0"},
     "--chunk-size: must be a whole number, 1 or more (see tavex-gps --help)"},
    {"JobsForWidths",
     {"widths", "--jobs", "2"},
     "The following arguments were not expected: 2 --jobs (see tavex-gps --help)"},
    {"MissingFile", {"save", "DIR/nothing.txt"}, "cannot read DIR/nothing.txt: No such file or directory"},
    {"MissingFileToLoad", {"load", "DIR/nothing.xml"}, "cannot read DIR/nothing.xml: No such file or directory"},
    {"Directory", {"decode", "DIR"}, "cannot read DIR: Is a directory"},
    {"DirectoryToLoad", {"load", "DIR"}, "cannot read DIR: Is a directory"},
    {"MissingPlugin",
     {"widths", "--plugin", "DIR/nothing.so"},
     "cannot load the plug-in DIR/nothing.so: cannot open shared object file: No such file or directory"},
};

// Holds no state of its own. Being a parameterized suite, it turns each row of the table into a
// separate test, so a failure names its row and the other rows still run.
class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, EndWithStatus2) {
  const UsageCase& usage = GetParam();
  const ScratchDirectory directory;
  // Takes its text by value, because it edits the copy and returns it, and the table's rows are
  // const.
  const auto substitute = [&](std::string iText) {
    for (std::size_t at = iText.find("DIR"); at != std::string::npos; at = iText.find("DIR", at)) {
      iText.replace(at, 3, directory.Path());
      // Goes on after the inserted path, so a scratch path that itself holds "DIR" is not replaced
      // again without end. With the path "/tmp/x", "cannot read DIR/nothing.txt" has its match at
      // 12, and the next search starts at 12 + 6 = 18, at "/nothing.txt".
      at += directory.Path().size();
    }
    return iText;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : usage.Arguments) arguments.push_back(substitute(argument));
  // Each case gets a listing on standard input, so a command that wrongly got past its arguments
  // would find something to read there instead of an empty input.
  const auto result = RunTool(arguments, "object a\n");
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Output, "");
  // The message is a view and is copied into a string for the replacement. The program's name and
  // the line end, which are the same for all rows, are added here and not in the table.
  const std::string expected = "tavex-gps: " + substitute(std::string(usage.Message)) + "\n";
  // These messages end in words that come from the system and not from the program, such as "Is a
  // directory", so they are the ones whose ending may differ under Wine.
  const bool systemError = usage.Message.starts_with("cannot read ") || usage.Message.starts_with("cannot load ");
  if (TavexToolTest::ToolRunsUnderWine() && systemError) {
    // Windows says why a file cannot be read or loaded in its own words, once.
    const std::string place = expected.substr(0, expected.find(": ", expected.find(directory.Path())) + 2);
    // The expected text is cut after the first ": " that follows the path. The search starts at
    // the path to pass over the ": " after "tavex-gps", which leaves "tavex-gps: cannot read
    // /tmp/x/nothing.txt: " as the part that must match exactly.
    EXPECT_TRUE(result.Errors.starts_with(place)) << result.Errors;
    // Asks for at least two characters after that part, since a line end alone would be one and
    // would give no reason.
    EXPECT_GT(result.Errors.size(), place.size() + 1) << result.Errors;
    // The search starts behind the part already compared, so it finds only a second mention of the
    // path, as in a system message that names the file again.
    EXPECT_EQ(result.Errors.find(directory.Path(), place.size()), std::string::npos) << result.Errors;
  } else {
    EXPECT_EQ(result.Errors, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, UsageErrors, testing::ValuesIn(kUsageErrors),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// Read permission is checked as a user without privileges, which a root user's run would not be.
TEST(UsageError, UnreadableFile) {
  TAVEX_SKIP_UNDER_WINE("wine's prefix is its maker's: a user without privileges cannot start wine");
  // Checked before the runs, because a program that this user cannot even start would fail for a
  // reason that has nothing to do with the listing's permissions.
  if (!TavexToolTest::UnprivilegedUserCanStartTheTool()) {
    GTEST_SKIP() << "a user without privileges cannot reach the built program, whose folder is closed to others";
  }
  const ScratchDirectory directory;
  const std::string path = directory.Write("secret.txt", "object a\n");
  // Mode 0 takes the read permission from the owner too, so it does not matter whether the user of
  // the run owns the file. It is set only after the text is written.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // For apply the path is its DOCUMENT. The LISTING is optional and left out, so the refused file
  // is the one named in the message.
  for (const char* command : {"decode", "save", "load", "apply"}) {
    ToolCall call;
    call.Arguments = {command, path};
    call.Unprivileged = true;
    const auto result = RunTool(call);
    EXPECT_EQ(result.Status, 2) << command;
    EXPECT_EQ(result.Errors, "tavex-gps: cannot read " + path + ": Permission denied\n") << command;
  }
}

// A program that cannot learn where it lies (here: /proc hidden, so that /proc/self/exe cannot be
// read) does not look for its plug-in in the current directory: it asks for --plugin.
TEST(UsageError, UnknownProgramLocationAsksForPlugin) {
  TAVEX_SKIP_UNDER_WINE("only Linux's /proc can be hidden from the program");
#if defined(TAVEX_SANITIZER_HOLDS_MEMORY)
  // Returns from the test, so under a sanitizer the rest is compiled but not run.
  GTEST_SKIP() << "skipped under a sanitizer, which needs /proc itself";
#endif
  const ScratchDirectory directory;
  // Must be an absolute path, as the command changes to the scratch directory before it starts the
  // program. Its folder, the text before the last '/', is what LD_ORIGIN_PATH gets.
  const std::string program = TAVEX_GPS_PROGRAM;
  // std::system gives back only a status, so the shell sends standard error to this file to be
  // read afterwards.
  const std::string errors = directory.Path() + "/errors.txt";
  // The loader finds the program's libraries through LD_ORIGIN_PATH when /proc is hidden.
  const std::string command = "unshare -m sh -c 'mount -t tmpfs none /proc && cd " + directory.Path() +
                              " && LD_ORIGIN_PATH=" + program.substr(0, program.rfind('/')) + " " + program +
                              " widths' 2> " + errors;
  // Tries out the namespace on a command that does nothing else. Without this, a user who may not
  // make one would see unshare's own failure reported as a wrong message of the program.
  if (std::system("unshare -m true 2> /dev/null") != 0) {
    GTEST_SKIP() << "this user cannot make a mount namespace of its own (unshare -m)";
  }
  // The mount is made inside the new namespace, so /proc stays in place for the rest of the
  // system. The steps are joined with &&, so the program starts only if /proc was hidden and the
  // directory changed.
  const int status = std::system(command.c_str());
  // The exit status below has a meaning only for a shell that ended normally, not for one stopped
  // by a signal. The shells and unshare hand on the status of the last command, so the 2 is the
  // program's own.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream file(errors);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Comparing the whole text also shows that neither the loader nor mount wrote anything to the
  // file.
  EXPECT_EQ(said,
            "tavex-gps: cannot find where this program lies, beside which its plug-in is: name the plug-in with "
            "--plugin PATH\n");
}

// The examples of the help are typed in the shell of the system the program runs on: on Windows,
// cmd or PowerShell, with "..." (cmd passes '...' on), one command a line and -o instead of >.
const bool kHelpForCmd = TavexToolTest::ToolRunsUnderWine();

TEST(Help, OfTheProgramShowsUsageCommandsAndAnExample) {
  // The first list names its type, from which the loop takes the type of the bare list after it.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, {"-h"}}) {
    const auto result = RunTool(arguments);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Errors, "");
    const std::string& help = result.Output;
    EXPECT_NE(help.find("Usage: tavex-gps [OPTIONS] COMMAND\n"), std::string::npos) << help;
    for (const char* line :
         {"  decode                Decodes each group of a property listing into its record fields.\n",
          "  widths                Prints the host's line width in millimetres for each thickness "
          "number 0 to 63.\n",
          "  save                  Saves the objects of a property listing as a Tavex document "
          "through the plug-in.\n",
          "  load                  Loads the graphic-property blocks of an XML document through the "
          "plug-in, as a listing.\n",
          kHelpForCmd ? "  tavex-gps set -i model.tavex.xml --id \"wall-*\" VPMesh.Color=ff0000 VPLine.Width=0.5\n"
                      : "  tavex-gps save objects.txt | tavex-gps load\n",
          "--version", "--quiet", "--plugin PATH",
          "  diff                  Lists the objects whose graphic properties differ between two XML "
          "documents, as apply takes them.\n",
          kHelpForCmd ? "  tavex-gps diff -o changes.txt old.tavex.xml new.tavex.xml\n"
                        "  tavex-gps apply -i copy.tavex.xml changes.txt\n"
                      : "  tavex-gps diff old.tavex.xml new.tavex.xml | tavex-gps apply --in-place copy.tavex.xml -\n",
          "Exit status: 0 success, 1 bad input, 2 wrong usage, 3 for diff --exit-code when the documents differ."}) {
      // Looks for each text anywhere in the help, so its presence is checked but not its order.
      // Where a text ends in a line end, the wording must also stop there.
      EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    if (kHelpForCmd) {
      // Takes everything from "Examples" to the end of the help. If that heading is absent, substr
      // throws and the test fails instead of passing on an empty text.
      const std::string examples = help.substr(help.find("Examples"));
      EXPECT_EQ(examples.find_first_of("'|;>"), std::string::npos) << examples;
    }
  }
}

// --help names where the plug-in is looked for on the system the program runs on, and on Windows
// "/?" asks for the help as --help does.
TEST(Help, NamesThePluginDefaultOfItsSystem) {
  const auto help = RunTool({"load", "--help"});
  EXPECT_EQ(help.Status, 0);
  const char* const where = TavexToolTest::ToolRunsUnderWine() ? "(default: the one beside the program)"
                                                               : "(default: ../lib/ beside the program)";
  EXPECT_NE(help.Output.find(where), std::string::npos) << help.Output;
  // Stands after the checks that hold on both systems. A failure recorded above still makes the
  // test fail, even though it is then skipped.
  if (!TavexToolTest::ToolRunsUnderWine()) GTEST_SKIP() << "only Windows takes /? for --help";
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/?"}, {"load", "/?"}}) {
    const auto asked = RunTool(arguments);
    EXPECT_EQ(asked.Status, 0) << asked.Errors;
    std::vector<std::string> longForm = arguments;
    // Swaps only the last argument, so {"load", "/?"} is compared with {"load", "--help"} and the
    // help of a command is not mixed up with that of the program.
    longForm.back() = "--help";
    EXPECT_EQ(asked.Output, RunTool(longForm).Output);
  }
}

struct CommandHelpCase {
  const char* Command;
  const char* Usage;
  // Texts to be found anywhere in the help. The blank in "FILE " matters: the usage line has
  // "[FILE]", which does not match, so the argument must also be described.
  std::vector<const char*> Shows;
};

void PrintTo(const CommandHelpCase& iCase, std::ostream* oStream) { *oStream << iCase.Command; }

// Some rows read kHelpForCmd, which is set at run time, so that constant must stay defined above
// this table. Constants of one source file are set in the order they are written, and a later one
// would still read as false here.
const CommandHelpCase kCommandHelp[] = {
    {"decode",
     "Usage: tavex-gps decode [OPTIONS] [FILE]\n",
     {"FILE ", "standard input", "--quiet", "-j,--jobs N", "--chunk-size BYTES", "(default: 128 KiB)",
      "Example:\n  tavex-gps decode objects.txt\n"}},
    {"widths", "Usage: tavex-gps widths [OPTIONS]\n", {"--plugin PATH", "Example:\n  tavex-gps widths\n"}},
    {"save",
     "Usage: tavex-gps save [OPTIONS] [FILE]\n",
     {"FILE ", "standard input", "--plugin PATH", "--quiet", "-j,--jobs N", "(default: 256 KiB)",
      kHelpForCmd ? "Example:\n  tavex-gps save -o model.tavex.xml objects.txt\n"
                  : "Example:\n  tavex-gps save objects.txt > model.tavex.xml\n"}},
    {"load",
     "Usage: tavex-gps load [OPTIONS] [FILE]\n",
     {"FILE ", "standard input", "--plugin PATH", "--quiet", "--format FORMAT", "-j,--jobs N", "(default: 512 KiB)",
      "Example:\n  tavex-gps load model.tavex.xml\n"}},
    {"apply",
     "Usage: tavex-gps apply [OPTIONS] DOCUMENT [LISTING]\n",
     {"DOCUMENT ", "LISTING ", "a listing or a table (CSV)", "standard input", "--plugin PATH", "--quiet",
      "-i,--in-place", "-o,--output FILE", "Example:\n  tavex-gps apply --in-place model.tavex.xml props.csv\n"}},
    {"diff",
     "Usage: tavex-gps diff [OPTIONS] OLD NEW\n",
     {"OLD ", "NEW ", "standard input", "--plugin PATH", "--quiet", "--format FORMAT", "--bom", "--exit-code",
      "-j,--jobs N", "(default: 256 KiB)",
      kHelpForCmd
          ? "Example:\n  tavex-gps diff -o changes.txt old.tavex.xml new.tavex.xml\n"
            "  tavex-gps apply -i copy.tavex.xml changes.txt\n"
          : "Example:\n  tavex-gps diff old.tavex.xml new.tavex.xml | tavex-gps apply --in-place copy.tavex.xml -\n"}},
};

class CommandHelp : public testing::TestWithParam<CommandHelpCase> {};

TEST_P(CommandHelp, ShowsItsArguments) {
  const CommandHelpCase& command = GetParam();
  // Puts --help after the command and before it. Both must show the help of the command, and the
  // usage line, which names the command, tells it from the help of the program.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{command.Command, "--help"}, {"--help", command.Command}}) {
    const auto result = RunTool(arguments);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_NE(result.Output.find(command.Usage), std::string::npos) << result.Output;
    for (const char* shown : command.Shows) EXPECT_NE(result.Output.find(shown), std::string::npos) << shown;
  }
}

// The command doubles as the test's name, so a second row for the same command would clash with
// the first.
INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp, testing::ValuesIn(kCommandHelp),
                         [](const auto& iCase) { return std::string(iCase.param.Command); });

TEST(Version, IsPrintedOnStandardOutput) {
  const auto result = RunTool({"--version"});
  EXPECT_EQ(result.Status, 0);
  // The version is joined to its neighbours by the compiler, so TAVEX_GPS_VERSION must be defined
  // as a string literal.
  EXPECT_EQ(result.Output,
            "tavex-gps " TAVEX_GPS_VERSION
            "\nCopyright 2026 the KELTavexGraphicProperty developers"
            "\nLicensed under the Apache License, Version 2.0: https://www.apache.org/licenses/LICENSE-2.0\n");
  EXPECT_EQ(result.Errors, "");
}

// One line per thickness number 0 to 63, each width in the text the save path writes for it.
TEST(Widths, AreTheWidthsSaveWrites) {
  const auto widths = RunTool({"widths"});
  ASSERT_EQ(widths.Status, 0);
  EXPECT_EQ(widths.Errors, "");
  std::string listing;
  for (int number = 0; number < 64; ++number) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Writes the number as two hexadecimal digits, the high one first: 35 gives 35 >> 4 = 2 and 35
    // & 15 = 3, so "VPLine 84 10 23", and 5 gives "05". The object's id is the number in decimal.
    listing += "object " + std::to_string(number) + "\nVPLine 84 10 " + kHex[number >> 4] + kHex[number & 15] + "\n";
  }
  const auto saved = RunTool({"save"}, listing);
  ASSERT_EQ(saved.Status, 0);
  std::string expected;
  std::size_t at = 0;
  for (int number = 0; number < 64; ++number) {
    // Pairs the nth Width in the document with number n. This relies on save keeping the order of
    // the listing and writing one Width for each object, also for number 0.
    const std::size_t width = saved.Output.find("Width=\"", at);
    // Stops the test here, since the positions worked out below would make no sense without a
    // match.
    ASSERT_NE(width, std::string::npos);
    // 7 is the length of Width=" with its quote. For Width="0.13" the value starts at width + 7,
    // and end - width - 7 = 4 characters are taken, "0.13".
    const std::size_t end = saved.Output.find('"', width + 7);
    expected += std::to_string(number) + " " + saved.Output.substr(width + 7, end - width - 7) + "\n";
    at = end;
  }
  // Only shows that the two commands agree, which they would also do if both were wrong in the
  // same way. The check of the first two lines ties them to fixed values.
  EXPECT_EQ(widths.Output, expected);
  EXPECT_TRUE(widths.Output.starts_with("0 0\n1 0.13\n")) << widths.Output;
}

}  // namespace
