// The file that an edit in place replaces is one file from its check to the rename. Whoever may
// write the document's directory can exchange its name with another (renameat2 with
// RENAME_EXCHANGE) at any moment: here the fault injector holds a run at the lock, or at the
// temporary file's permissions, while the test exchanges the document with a link to a file that
// only root may read. The run must then write nothing and say so: neither the root-only file
// with the document's content, nor the root-only file's content under the document's owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ToolProcess.h"

namespace {

using TavexToolTest::DocumentWithBlocks;
using TavexToolTest::FilesIn;
using TavexToolTest::ReadFile;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

constexpr uid_t kNobody = 65534;
// A document, so that a run that read it by mistake would go on to write it.
const std::string kSecret = DocumentWithBlocks(2);

struct Race {
  const char* Name;
  bool CallerIsRoot;
  mode_t DirectoryMode;  // owned by nobody when not sticky, by root when sticky
  const char* HeldAt;    // the call of the injector's that waits
  bool Exchanged;
};

void PrintTo(const Race& iRace, std::ostream* oStream) { *oStream << iRace.Name; }

const Race kRaces[] = {
    {"root, the names exchanged at the lock", true, 0755, "flock", true},
    {"root, the names exchanged at the permissions", true, 0755, "fchmod", true},
    {"root, held at the permissions, nothing exchanged", true, 0755, "fchmod", false},
    {"another user in a shared directory, the names exchanged at the lock", false, 01777, "flock", true},
    {"another user in a shared directory, the names exchanged at the permissions", false, 01777, "fchmod", true},
};

struct Edit {
  const char* Name;
  // DOCUMENT and LISTING stand for the paths, ANOTHER for the document's path spelt otherwise.
  std::vector<std::string> Arguments;
};

const Edit kEdits[] = {
    {"set --in-place", {"set", "--in-place", "DOCUMENT", "--id", "*", "VPMesh.Color=00ff00"}},
    {"apply --in-place", {"apply", "--in-place", "DOCUMENT", "LISTING"}},
    {"apply -o naming the document another way", {"apply", "-o", "ANOTHER", "DOCUMENT", "LISTING"}},
};

// "DIRECTORY/./NAME" for "DIRECTORY/NAME".
std::string SpeltAnotherWay(const std::string& iPath) {
  const std::size_t slash = iPath.rfind('/');
  return iPath.substr(0, slash) + "/." + iPath.substr(slash);
}

// The edit's arguments, or those of the same edit to standard output.
std::vector<std::string> Arguments(const Edit& iEdit, const std::string& iDocument, const std::string& iListing,
                                   bool iInPlace) {
  std::vector<std::string> arguments;
  for (const std::string& word : iEdit.Arguments) {
    if (!iInPlace && (word == "--in-place" || word == "-o" || word == "ANOTHER")) continue;
    const std::size_t slash = iDocument.rfind('/');
    const std::string another = iDocument.substr(0, slash) + "/." + iDocument.substr(slash);
    arguments.push_back(word == "DOCUMENT"  ? iDocument
                        : word == "LISTING" ? iListing
                        : word == "ANOTHER" ? another
                                            : word);
  }
  return arguments;
}

bool WaitFor(const std::string& iPath) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(iPath)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ExchangedNames : public testing::TestWithParam<Race> {};

TEST_P(ExchangedNames, WriteNothingWhereTheNameNoLongerLeadsToTheFileRead) {
  const Race& race = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "skipped: the files of another user are made as root only";
  if (!race.CallerIsRoot && !TavexToolTest::UnprivilegedUserCanStartTheTool()) {
    GTEST_SKIP() << "skipped: the user nobody cannot start the tool in this build tree";
  }
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.Name);
    const ScratchDirectory scratch;
    const std::string listing = scratch.Write("props.txt", "object o1\nVPMesh 84 01 00 ff 00\n");
    const std::string secret = scratch.Write("secret.xml", kSecret);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string pause = scratch.Path() + "/pause";
    ASSERT_EQ(::mkdir(pause.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(pause.c_str(), 0777), 0);
    const std::string directory = scratch.Path() + "/d";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(directory.c_str(), race.DirectoryMode), 0);
    ASSERT_EQ(::chown(directory.c_str(), (race.DirectoryMode & S_ISVTX) != 0 ? 0 : kNobody, 0), 0);
    const std::string original = DocumentWithBlocks(3);
    const std::string document = scratch.Write("d/doc.xml", original);
    ASSERT_EQ(::chown(document.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(document.c_str(), 0644), 0);
    const std::string link = directory + "/evil";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    const std::string edited = RunTool(Arguments(edit, document, listing, false)).Output;
    ASSERT_NE(edited, original);
    const std::set<std::string> before = FilesIn(directory);

    ToolCall call;
    call.Arguments = Arguments(edit, document, listing, true);
    call.Unprivileged = !race.CallerIsRoot;
    call.Environment = {std::string("LD_PRELOAD=") + TAVEX_FAULT_INJECTOR,
                        std::string("TAVEX_FAULT_FUNCTION=") + race.HeldAt, "TAVEX_FAULT_CALL=1",
                        "TAVEX_FAULT_PAUSE=" + pause};
    ToolResult result;
    std::thread run([&] { result = RunTool(call); });
    const bool reached = WaitFor(pause + "/reached");
    if (reached && race.Exchanged) {
      EXPECT_EQ(::renameat2(AT_FDCWD, document.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0);
    }
    scratch.Write("pause/go", "");
    run.join();
    ASSERT_TRUE(reached) << "the run never came to " << race.HeldAt << ": " << result.Errors;

    struct stat status {};
    ASSERT_EQ(::stat(secret.c_str(), &status), 0);
    EXPECT_EQ(ReadFile(secret), kSecret);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(FilesIn(directory), before) << "a temporary file was left";
    if (!race.Exchanged) {
      EXPECT_EQ(result.Status, 0) << result.Errors;
      EXPECT_EQ(ReadFile(document), edited);
      continue;
    }
    EXPECT_EQ(result.Status, 1);
    const bool spelt = std::find(edit.Arguments.begin(), edit.Arguments.end(), "ANOTHER") != edit.Arguments.end();
    EXPECT_NE(result.Errors.find("tavex-gps: " + (spelt ? SpeltAnotherWay(document) : document) +
                                 " was replaced while being edited; nothing was written\n"),
              std::string::npos)
        << result.Errors;
    // The names stay exchanged: the link where the document was, the document untouched beside it.
    ASSERT_EQ(::lstat(document.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_EQ(ReadFile(link), original);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
  }
}

INSTANTIATE_TEST_SUITE_P(Races, ExchangedNames, testing::ValuesIn(kRaces));

}  // namespace
