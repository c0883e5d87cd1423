// tavex-gps apply --in-place and -o FILE: the file takes the new document only once it is whole,
// and stays as it was on any error, a full disk or a signal, with no temporary file left.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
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

using TavexToolTest::DocumentWithBlocks;
using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunningTool;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

constexpr uid_t kNobody = 65534;
// A group that the user nobody may be given, as a user is in the groups of a project.
constexpr gid_t kUsersGroup = 100;
constexpr const char* kNeedsRoot = "skipped: files of another user are made as root only";

unsigned Permissions(const std::string& iPath) {
  struct stat status {};
  ::stat(iPath.c_str(), &status);
  return status.st_mode & 07777;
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
  const std::string document = directory.Write("model.xml", DocumentWithBlocks(3));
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
      {"a bad listing", DocumentWithBlocks(3), "VPMesh 84 01 00 ff 00\n", "props.txt:1: "},
      {"malformed XML after a megabyte", DocumentWithBlocks(20000, "</o>\n"), kListing, "model.xml:"},
      {"an id found nowhere", DocumentWithBlocks(3), "object nowhere\nVPMesh 84 01 00 ff 00\n",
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
    std::ofstream(document, std::ios::binary) << DocumentWithBlocks(7000);
    const std::string other = mounted + "/other.xml";
    std::ofstream(other, std::ios::binary) << DocumentWithBlocks(7000);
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
// The temporary file may have no name, so it is found among the tool's open files.
TEST(ApplyInPlace, ASignalLeavesTheFileAsItWasAndNoTemporaryFile) {
  for (const int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(signal));
    const ScratchDirectory directory;
    const ScratchDirectory elsewhere;
    const std::string output = directory.Write("out.xml", "before\n");
    const std::string listing = directory.Write("props.txt", kListing);
    const std::set<std::string> before = FilesIn(directory.Path());
    const std::string errors = elsewhere.Path() + "/errors";
    RunningTool tool({"apply", "-q", "--jobs", "1", "-o", output, "-", listing}, errors);
    // More than the megabyte that the tool writes at once.
    tool.Write(DocumentWithBlocks(20000, ""));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool writing = false;
    while (!(writing = tool.WritesInto(directory.Path())) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(writing) << "no temporary file was written";
    EXPECT_EQ(tool.EndWith(signal), signal);
    EXPECT_EQ(ReadFile(output), "before\n");
    EXPECT_EQ(FilesIn(directory.Path()), before);
    // Said, but for SIGPIPE, whose reader is gone.
    EXPECT_EQ(ReadFile(errors),
              signal == SIGPIPE ? "" : std::string("tavex-gps: interrupted by SIG") + sigabbrev_np(signal) + "\n");
  }
}

// In a sticky directory that every user may write, as /tmp, a link or a file that another user
// planted is used only where the kernel's protected rules (fs.protected_symlinks and
// fs.protected_regular) would let the caller use it, whether or not they are switched on here.
TEST(ApplyInPlace, FollowsALinkAndWritesAFileOnlyWhereTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  struct Case {
    const char* Name;
    mode_t DirectoryMode;
    uid_t DirectoryOwner;
    bool Link;  // out.xml is a link to a file elsewhere, else a file
    uid_t EntryOwner;
    bool Written;
  };
  const Case cases[] = {
      {"another user's link in a shared directory", 01777, 0, true, kNobody, false},
      {"the caller's link in a shared directory", 01777, 0, true, 0, true},
      {"the directory owner's link in a shared directory", 01777, kNobody, true, kNobody, true},
      {"another user's link in a directory that is not sticky", 0777, 0, true, kNobody, true},
      {"another user's file in a shared directory", 01777, 0, false, kNobody, false},
      {"the directory owner's file in a shared directory", 01777, kNobody, false, kNobody, true},
      {"the caller's file in a shared directory", 01777, 0, false, 0, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    const ScratchDirectory scratch;
    const std::string document = scratch.Write("model.xml", DocumentWithBlocks(3));
    const std::string listing = scratch.Write("props.txt", kListing);
    const std::string secret = scratch.Write("secret.xml", "root's own\n");
    ::chmod(secret.c_str(), 0600);
    const std::string shared = scratch.Path() + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), row.DirectoryMode), 0);
    ASSERT_EQ(::chown(shared.c_str(), row.DirectoryOwner, 0), 0);
    const std::string output = shared + "/out.xml";
    const std::string written = row.Link ? secret : output;
    if (row.Link) {
      ASSERT_EQ(::symlink(secret.c_str(), output.c_str()), 0);
    } else {
      std::ofstream(output) << "root's own\n";
      ::chmod(output.c_str(), 0666);
    }
    ASSERT_EQ(::lchown(output.c_str(), row.EntryOwner, 0), 0);
    const std::string expected = RunTool({"apply", document, listing}).Output;

    const ToolResult result = RunTool({"apply", "-o", output, document, listing});
    if (row.Written) {
      EXPECT_EQ(result.Status, 0) << result.Errors;
      EXPECT_EQ(ReadFile(written), expected);
    } else {
      EXPECT_EQ(result.Status, 1);
      EXPECT_NE(result.Errors.find("tavex-gps: cannot write " + output + ": "), std::string::npos) << result.Errors;
      EXPECT_NE(result.Errors.find("in a directory that others may write"), std::string::npos) << result.Errors;
      EXPECT_EQ(ReadFile(written), "root's own\n");
    }
    struct stat status {};
    ASSERT_EQ(::lstat(output.c_str(), &status), 0);
    EXPECT_EQ(S_ISLNK(status.st_mode), row.Link) << "a link stays a link";
  }
}

// A document that the caller may not write, as > would refuse it, stays as it was; where its
// owner cannot be kept, the group is, and where the group cannot be kept either, the group and
// others lose their permissions rather than have them in the caller's group.
TEST(ApplyInPlace, KeepsWhatTheCallerMayNotChange) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  if (!TavexToolTest::UnprivilegedUserCanStartTheTool()) {
    GTEST_SKIP() << "skipped: the user nobody cannot start the tool in this build tree";
  }
  struct Case {
    const char* Name;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    std::vector<unsigned> CallerGroups;
    const char* Message;  // an error or a warning, empty for none
    bool Written;
    gid_t GroupAfter;
    mode_t ModeAfter;
  };
  const Case cases[] = {
      {"the caller's own document, read-only", kNobody, kNobody, 0444, {}, "Permission denied", false, kNobody, 0444},
      {"root's document in a directory the caller may write", 0, 0, 0644, {}, "Permission denied", false, 0, 0644},
      {"root's document that its group may write, the caller in it",
       0,
       kUsersGroup,
       0660,
       {kUsersGroup},
       "",
       true,
       kUsersGroup,
       0660},
      {"root's document that every user may write",
       0,
       0,
       0666,
       {},
       "cannot keep the owner and group of",
       true,
       kNobody,
       0600},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    const ScratchDirectory scratch;
    const std::string directory = scratch.Path() + "/open";
    ASSERT_EQ(::mkdir(directory.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    const std::string listing = scratch.Write("props.txt", kListing);
    const std::string document = scratch.Write("open/model.xml", DocumentWithBlocks(3));
    const std::string before = ReadFile(document);
    const std::string expected = RunTool({"apply", document, listing}).Output;
    ASSERT_EQ(::chown(document.c_str(), row.Owner, row.Group), 0);
    ASSERT_EQ(::chmod(document.c_str(), row.Mode), 0);
    ToolCall call;
    call.Arguments = {"apply", "--quiet", "--in-place", document, listing};
    call.Unprivileged = true;
    call.UnprivilegedGroups = row.CallerGroups;

    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, row.Written ? 0 : 1) << result.Errors;
    EXPECT_EQ(ReadFile(document), row.Written ? expected : before);
    if (*row.Message == '\0') {
      EXPECT_EQ(result.Errors, "");
    } else {
      EXPECT_NE(result.Errors.find(row.Message), std::string::npos) << result.Errors;
    }
    struct stat status {};
    ASSERT_EQ(::stat(document.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, row.GroupAfter);
    EXPECT_EQ(status.st_mode & 07777, row.ModeAfter);
    EXPECT_EQ(FilesIn(directory), std::set<std::string>{"model.xml"});
  }
}

// What cannot be replaced as a file is refused before the document is opened (a FIFO would
// block there), and a failed look at the path is an error, not a file that is not there.
TEST(ApplyInPlace, RefusesWhatIsNoFileBeforeOpeningIt) {
  enum class Kind { Fifo, LinkToItself, PathThroughAFile };
  struct Case {
    const char* Name;
    Kind What;
    const char* Message;
  };
  const Case cases[] = {
      {"a FIFO", Kind::Fifo, "it is not a regular file"},
      {"a link that leads to itself", Kind::LinkToItself, std::strerror(ELOOP)},
      {"a path through a file", Kind::PathThroughAFile, std::strerror(ENOTDIR)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Name);
    const ScratchDirectory directory;
    const std::string listing = directory.Write("props.txt", kListing);
    std::string document = directory.Path() + "/model.xml";
    switch (row.What) {
      case Kind::Fifo: ASSERT_EQ(::mkfifo(document.c_str(), 0644), 0); break;
      case Kind::LinkToItself: ASSERT_EQ(::symlink("model.xml", document.c_str()), 0); break;
      case Kind::PathThroughAFile: document = directory.Write("file", "") + "/model.xml"; break;
    }
    ToolCall call;
    call.Arguments = {"apply", "--in-place", document, listing};
    call.Timeout = std::chrono::seconds(10);

    const ToolResult result = RunTool(call);
    EXPECT_FALSE(result.Hung);
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Errors.find("tavex-gps: cannot "), std::string::npos) << result.Errors;
    EXPECT_NE(result.Errors.find(row.Message), std::string::npos) << result.Errors;
  }
}

// The other names of a file with several hard links keep the old content, and the user is told.
TEST(ApplyInPlace, WarnsOfOtherHardLinks) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", DocumentWithBlocks(3));
  const std::string other = directory.Path() + "/other-name.xml";
  ASSERT_EQ(::link(document.c_str(), other.c_str()), 0);
  const std::string listing = directory.Write("props.txt", kListing);
  const std::string before = ReadFile(document);
  const std::string expected = RunTool({"apply", document, listing}).Output;

  const ToolResult result = RunTool({"apply", "--quiet", "--in-place", document, listing});
  EXPECT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Errors, "tavex-gps: " + document +
                               " has 2 hard links: only this name gets the new content, the others keep the old\n");
  EXPECT_EQ(ReadFile(document), expected);
  EXPECT_EQ(ReadFile(other), before);
}

// A run that finds the document locked by another waits for it, and then edits what the other
// left: here the test holds the lock and puts a new file in the document's place meanwhile.
TEST(ApplyInPlace, WaitsForTheLockAndEditsTheFileItFindsThen) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", DocumentWithBlocks(3));
  const std::string listing = directory.Write("props.txt", kListing);
  const std::string replaced = directory.Write("replaced.xml", DocumentWithBlocks(5));
  const std::string expected = RunTool({"apply", replaced, listing}).Output;
  const int held = ::open(document.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  RunningTool tool({"apply", "--in-place", document, listing});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadFile(document), DocumentWithBlocks(3)) << "written while the lock was held";
  ASSERT_EQ(::rename(replaced.c_str(), document.c_str()), 0);
  ::close(held);
  EXPECT_EQ(tool.Finish(), 0);
  EXPECT_EQ(ReadFile(document), expected);
}

// Two runs at once on one document, each editing another object: both edits stay.
TEST(ApplyInPlace, TwoRunsAtOnceTakeTurns) {
  const ScratchDirectory directory;
  const std::string first = directory.Write("first.txt", "object o1\nVPMesh 84 01 00 ff 00\n");
  const std::string second = directory.Write("second.txt", "object o2\nVPMesh 84 01 00 00 ff\n");
  const std::string original = directory.Write("original.xml", DocumentWithBlocks(20000));
  const std::string once = directory.Write("once.xml", RunTool({"apply", original, first}).Output);
  const std::string expected = RunTool({"apply", once, second}).Output;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    const std::string document = directory.Write("model.xml", DocumentWithBlocks(20000));
    RunningTool one({"apply", "-j", "1", "--in-place", document, first});
    RunningTool other({"apply", "-j", "1", "--in-place", document, second});
    EXPECT_EQ(one.Finish(), 0);
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(ReadFile(document) == expected, true) << "an edit was lost";
  }
}

TEST(ApplyInPlace, NeedsADocumentThatIsAFile) {
  const ToolResult result = RunTool({"apply", "--in-place", "-", "/dev/null"}, DocumentWithBlocks(1));
  EXPECT_EQ(result.Status, 2);
  EXPECT_NE(result.Errors.find("--in-place needs a DOCUMENT that is a file"), std::string::npos) << result.Errors;
}

}  // namespace
