// tavex-gps apply --in-place and -o FILE: the file takes the new document only once it is whole,
// and stays as it was on any error, a full disk or a signal, with no temporary file left.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
using TavexToolTest::ToolResult;

unsigned Permissions(const std::string& iPath) {
  struct stat status {};
  ::stat(iPath.c_str(), &status);
  return status.st_mode & 07777;
}

// A document of iObjects objects, each with a block, iTail after them (a malformed end, say).
std::string Document(std::size_t iObjects, const std::string& iTail = "</m>\n") {
  std::string text = "<?xml version=\"1.0\"?>\n<m>\n";
  for (std::size_t i = 0; i < iObjects; ++i) {
    text += "  <o id=\"o" + std::to_string(i) +
            "\">\n    <Plugin name=\"GraphicPropertySet\"><VPMesh Color=\"ff0000\"/></Plugin>\n  </o>\n";
  }
  return text + iTail;
}

const std::string kListing = "object o1\nVPMesh 84 01 00 ff 00\n";

struct Destination {
  const char* Name;
  std::vector<std::string> Options;  // DOCUMENT and OTHER stand for the paths
  bool WritesDocument;
};

void PrintTo(const Destination& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

class Destinations : public testing::TestWithParam<Destination> {
 protected:
  // The arguments of an apply that writes to the case's destination.
  std::vector<std::string> Arguments(const std::string& iDocument, const std::string& iOther,
                                     const std::string& iListing) const {
    std::vector<std::string> arguments = {"apply"};
    for (const std::string& option : GetParam().Options) {
      arguments.push_back(option == "DOCUMENT" ? iDocument : option == "OTHER" ? iOther : option);
    }
    arguments.push_back(iDocument);
    arguments.push_back(iListing);
    return arguments;
  }
  std::string Written(const std::string& iDocument, const std::string& iOther) const {
    return GetParam().WritesDocument ? iDocument : iOther;
  }
};

TEST_P(Destinations, TheFileGetsWhatStandardOutputWouldAndKeepsItsPermissions) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", Document(3));
  const std::string other = directory.Write("other.xml", "before\n");
  const std::string listing = directory.Write("props.txt", kListing);
  ::chmod(document.c_str(), 0640);
  ::chmod(other.c_str(), 0604);
  const std::string expected = RunTool({"apply", document, listing}).Output;
  const std::string written = Written(document, other);
  const unsigned permissions = Permissions(written);
  const std::set<std::string> before = FilesIn(directory.Path());

  const ToolResult result = RunTool(Arguments(document, other, listing));
  EXPECT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Output, "");
  EXPECT_EQ(ReadFile(written), expected);
  EXPECT_EQ(Permissions(written), permissions);
  EXPECT_EQ(FilesIn(directory.Path()), before);
}

TEST_P(Destinations, AnErrorLeavesTheFileAsItWasAndNoTemporaryFile) {
  struct Fault {
    const char* Name;
    std::string Document;
    std::string Listing;
    std::string Message;
  };
  // The malformed end stands past the first megabyte, which is written before the parse finds it.
  const Fault faults[] = {
      {"a bad listing", Document(3), "VPMesh 84 01 00 ff 00\n", "props.txt:1: "},
      {"malformed XML after a megabyte", Document(20000, "</o>\n"), kListing, "model.xml:"},
      {"an id found nowhere", Document(3), "object nowhere\nVPMesh 84 01 00 ff 00\n",
       "props.txt:1: object nowhere is not in "},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.Name);
    const ScratchDirectory directory;
    const std::string document = directory.Write("model.xml", fault.Document);
    const std::string other = directory.Write("other.xml", "before\n");
    const std::string listing = directory.Write("props.txt", fault.Listing);
    const std::string written = Written(document, other);
    const std::string content = ReadFile(written);
    const std::set<std::string> before = FilesIn(directory.Path());

    const ToolResult result = RunTool(Arguments(document, other, listing));
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Errors.find(fault.Message), std::string::npos) << result.Errors;
    EXPECT_EQ(ReadFile(written), content);
    EXPECT_EQ(FilesIn(directory.Path()), before);
  }
}

TEST_P(Destinations, AFullDiskLeavesTheFileAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a small tmpfs needs root";
  const ScratchDirectory scratch;
  const std::string mounted = scratch.Path() + "/disk";
  std::filesystem::create_directory(mounted);
  if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "skipped: cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  {
    // Some 700 kB, which fit once on the disk of a megabyte, not twice.
    const std::string document = mounted + "/model.xml";
    std::ofstream(document, std::ios::binary) << Document(7000);
    const std::string other = mounted + "/other.xml";
    std::ofstream(other, std::ios::binary) << Document(7000);
    const std::string listing = scratch.Write("props.txt", kListing);
    const std::string written = Written(document, other);
    const std::string content = ReadFile(written);
    const std::set<std::string> before = FilesIn(mounted);

    const ToolResult result = RunTool(Arguments(document, other, listing));
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Errors.find(std::strerror(ENOSPC)), std::string::npos) << result.Errors;
    EXPECT_EQ(ReadFile(written), content);
    EXPECT_EQ(FilesIn(mounted), before);
  }
  ::umount(mounted.c_str());
}

INSTANTIATE_TEST_SUITE_P(Apply, Destinations,
                         testing::Values(Destination{"in place", {"--in-place"}, true},
                                         Destination{"to the document itself", {"-o", "DOCUMENT"}, true},
                                         Destination{"to another file", {"-o", "OTHER"}, false}));

// The document comes from a pipe that the test holds open, so the tool is surely in the middle
// of its output when the signal comes. One job: on several, the thread that writes the pieces out
// also reads the pipe, and waits there for more before it writes what the jobs did.
TEST(ApplyInPlace, ASignalLeavesTheFileAsItWasAndNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    const ScratchDirectory directory;
    const std::string output = directory.Write("out.xml", "before\n");
    const std::string listing = directory.Write("props.txt", kListing);
    const std::set<std::string> before = FilesIn(directory.Path());
    RunningTool tool({"apply", "-q", "--jobs", "1", "-o", output, "-", listing});
    // More than the megabyte that the tool writes at once.
    tool.Write(Document(20000, ""));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string temporary;
    while (temporary.empty() && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : FilesIn(directory.Path())) {
        if (before.count(name) == 0 && std::filesystem::file_size(directory.Path() + "/" + name) > 0) temporary = name;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(temporary.empty()) << "no temporary file was written";
    EXPECT_EQ(tool.EndWith(signal), signal);
    EXPECT_EQ(ReadFile(output), "before\n");
    EXPECT_EQ(FilesIn(directory.Path()), before);
  }
}

TEST(ApplyInPlace, NeedsADocumentThatIsAFile) {
  const ToolResult result = RunTool({"apply", "--in-place", "-", "/dev/null"}, Document(1));
  EXPECT_EQ(result.Status, 2);
  EXPECT_NE(result.Errors.find("--in-place needs a DOCUMENT that is a file"), std::string::npos) << result.Errors;
}

}  // namespace
