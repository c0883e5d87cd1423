// tavex-gps diff: the objects whose graphic properties differ between two documents, listed so
// that apply gives the old document the new one's properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformSkip.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolResult;

constexpr const char* kBlockStart = "<Plugin name=\"GraphicPropertySet\">";

// One Object element: its id (none when empty) and its blocks' elements, a block each.
struct Element {
  std::string Id;
  std::vector<std::string> Blocks;
};

std::string Document(const std::vector<Element>& iElements) {
  std::string text = "<?xml version=\"1.0\"?>\n<Objects>\n";
  for (const Element& element : iElements) {
    text += iElements.empty() ? "" : "  <Object";
    if (!element.Id.empty()) text += " id=\"" + element.Id + "\"";
    text += ">\n";
    for (const std::string& block : element.Blocks) text += std::string("    ") + kBlockStart + block + "</Plugin>\n";
    text += "  </Object>\n";
  }
  return text + "</Objects>\n";
}

// A diff of two documents written as OLD and NEW files; in the messages, their paths read OLD and NEW.
ToolResult Diff(const std::string& iOld, const std::string& iNew, std::vector<std::string> iOptions = {}) {
  const ScratchDirectory directory;
  const std::string oldPath = directory.Write("OLD", iOld);
  const std::string newPath = directory.Write("NEW", iNew);
  std::vector<std::string> arguments = {"diff"};
  arguments.insert(arguments.end(), iOptions.begin(), iOptions.end());
  arguments.push_back(oldPath);
  arguments.push_back(newPath);
  ToolResult result = RunTool(arguments);
  for (const std::string& path : {oldPath, newPath}) {
    const std::string name = path.substr(path.rfind('/') + 1);
    for (std::size_t at = result.Errors.find(path); at != std::string::npos; at = result.Errors.find(path)) {
      result.Errors.replace(at, path.size(), name);
    }
  }
  return result;
}

const std::string kRed = "<VPMesh Color=\"ff0000\"/>";
const std::string kGreen = "<VPMesh Color=\"00ff00\"/>";
const std::string kDotted = "<VPEdge LineType=\"DOTTED\"/>";
const std::string kHidden = "<VPGlobal Show=\"false\"/>";

struct DiffCase {
  const char* Name;
  std::vector<Element> Old;
  std::vector<Element> New;
  std::string Listing;
  std::string Errors;  // standard error, the summary line last
  // diff --format csv, after its header: the attributes whose texts differ
  std::string Table = {};
};

void PrintTo(const DiffCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

class DiffCases : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffCases, ListsWhatDiffers) {
  const DiffCase& c = GetParam();
  const ToolResult result = Diff(Document(c.Old), Document(c.New));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Output, c.Listing);
  EXPECT_EQ(result.Errors, c.Errors);
  const ToolResult words = Diff(Document(c.Old), Document(c.New), {"--format", "csv"});
  EXPECT_EQ(words.Status, 0);
  EXPECT_EQ(words.Output, "change,id,group,attribute,old,new\r\n" + c.Table);
  EXPECT_EQ(words.Errors, c.Errors);
}

const std::vector<DiffCase> kDiffCases = {
    DiffCase{"the same document twice",
             {{"a", {kRed}}, {"b", {kGreen + kDotted}}},
             {{"a", {kRed}}, {"b", {kGreen + kDotted}}},
             "",
             "tavex-gps: 0 objects differ (0 changed, 0 added, 0 removed) of 2\n"},
    DiffCase{"groups in another order are the same",
             {{"a", {kGreen + kDotted + kHidden}}},
             {{"a", {kHidden + kDotted + kGreen}}},
             "",
             "tavex-gps: 0 objects differ (0 changed, 0 added, 0 removed) of 1\n"},
    DiffCase{"changed",
             {{"a", {kRed}}, {"b", {kRed}}, {"c", {kRed}}},
             {{"a", {kRed}}, {"b", {kGreen + kDotted}}, {"c", {kRed}}},
             "object b # changed\nVPMesh 84 01 00 ff 00\nVPEdge 84 08 02\n",
             "tavex-gps: 1 object differs (1 changed, 0 added, 0 removed) of 3\n",
             "changed,b,VPMesh,Color,ff0000,00ff00\r\nadded,b,VPEdge,LineType,,DOTTED\r\n"},
    DiffCase{"a group less is a change",
             {{"a", {kRed + kHidden}}},
             {{"a", {kRed}}},
             "object a # changed\nVPMesh 84 01 ff 00 00\n",
             "tavex-gps: 1 object differs (1 changed, 0 added, 0 removed) of 1\n",
             "removed,a,VPGlobal,Show,false,\r\n"},
    DiffCase{"added, where it stands in NEW",
             {{"a", {kRed}}, {"b", {}}, {"c", {kRed}}},
             {{"a", {kRed}}, {"b", {kGreen}}, {"c", {kRed}}},
             "object b # added\nVPMesh 84 01 00 ff 00\n",
             "tavex-gps: 1 object differs (0 changed, 1 added, 0 removed) of 3\n",
             "added,b,VPMesh,Color,,00ff00\r\n"},
    DiffCase{"an empty block is an object without groups",
             {{"a", {kRed}}},
             {{"a", {kRed}}, {"b", {""}}},
             "object b # added\n",
             "tavex-gps: 1 object differs (0 changed, 1 added, 0 removed) of 2\n"},
    DiffCase{
        "removed, after NEW's objects in OLD's order",
        {{"x", {kRed}}, {"a", {kRed}}, {"y", {kRed}}, {"b", {kRed}}},
        {{"a", {kGreen}}, {"b", {kRed}}, {"x", {}}, {"y", {}}},
        "object a # changed\nVPMesh 84 01 00 ff 00\nobject x # removed\nobject y # removed\n",
        "tavex-gps: 3 objects differ (1 changed, 0 added, 2 removed) of 4\n",
        "changed,a,VPMesh,Color,ff0000,00ff00\r\nremoved,x,VPMesh,Color,ff0000,\r\nremoved,y,VPMesh,Color,ff0000,\r\n"},
    DiffCase{"moved objects are the same; the changed ones come in NEW's order",
             {{"a", {kRed}}, {"b", {kRed}}, {"c", {kRed}}, {"d", {kRed}}, {"e", {kRed}}},
             {{"e", {kGreen}}, {"d", {kRed}}, {"c", {kRed}}, {"b", {kRed}}, {"a", {kGreen}}},
             "object e # changed\nVPMesh 84 01 00 ff 00\nobject a # changed\nVPMesh 84 01 00 ff 00\n",
             "tavex-gps: 2 objects differ (2 changed, 0 added, 0 removed) of 5\n",
             "changed,e,VPMesh,Color,ff0000,00ff00\r\nchanged,a,VPMesh,Color,ff0000,00ff00\r\n"},
    DiffCase{"an inserted object holds the rest back but changes nothing of them",
             {{"a", {kRed}}, {"b", {kRed}}, {"c", {kRed}}},
             {{"n", {kRed}}, {"a", {kRed}}, {"b", {kGreen}}, {"c", {kRed}}},
             "object n # added\nVPMesh 84 01 ff 00 00\nobject b # changed\nVPMesh 84 01 00 ff 00\n",
             "tavex-gps: 2 objects differ (1 changed, 1 added, 0 removed) of 4\n",
             "added,n,VPMesh,Color,,ff0000\r\nchanged,b,VPMesh,Color,ff0000,00ff00\r\n"},
    DiffCase{"blocks without an id are known by their number",
             {{"", {kRed}}, {"a", {kRed}}, {"", {kRed}}},
             {{"", {kRed}}, {"a", {kRed}}, {"", {kGreen}}},
             "object 3 # changed\nVPMesh 84 01 00 ff 00\n",
             "tavex-gps: 1 object differs (1 changed, 0 added, 0 removed) of 3\n",
             "changed,3,VPMesh,Color,ff0000,00ff00\r\n"},
    DiffCase{"a group defined twice: the last definition counts",
             {{"a", {kRed + kGreen}}},
             {{"a", {kGreen}}},
             "",
             "tavex-gps: 0 objects differ (0 changed, 0 added, 0 removed) of 1\n"},
    DiffCase{"an id on two blocks, the same in both",
             {{"a", {kRed, kGreen}}},
             {{"a", {kRed, kGreen}}},
             "",
             "tavex-gps: 0 objects differ (0 changed, 0 added, 0 removed) of 1\n"},
    DiffCase{"an id on two blocks, compared in order: listed once with NEW's last, and warned of",
             {{"a", {kRed, kGreen}}},
             {{"a", {kGreen, kRed}}},
             "object a # changed\nVPMesh 84 01 ff 00 00\n",
             "tavex-gps: the object \"a\" has 2 blocks in OLD and 2 blocks in NEW; it is listed with the last, and "
             "apply writes that one set of groups into all its blocks\n"
             "tavex-gps: 1 object differs (1 changed, 0 added, 0 removed) of 1\n",
             "changed,a,VPMesh,Color,00ff00,ff0000\r\n"},
    DiffCase{"an id whose blocks stand apart, after it was compared",
             {{"a", {kRed}}, {"b", {kRed}}, {"c", {kRed}}, {"a", {kRed}}},
             {{"a", {kRed}}, {"b", {kRed}}, {"c", {kRed}}, {"a", {kGreen}}},
             "object a # changed\nVPMesh 84 01 00 ff 00\n",
             "tavex-gps: the object \"a\" has 2 blocks in OLD and 2 blocks in NEW; it is listed with the last, and "
             "apply writes that one set of groups into all its blocks\n"
             "tavex-gps: 1 object differs (1 changed, 0 added, 0 removed) of 3\n",
             "changed,a,VPMesh,Color,ff0000,00ff00\r\n"},
    // Blocks without an id pair in their order and are listed under OLD's numbers, which apply
    // finds in OLD, whatever blocks come or go before them.
    DiffCase{"a block without an id keeps OLD's number when a block before it goes",
             {{"a", {kRed}}, {"b", {kRed}}, {"", {kRed}}},
             {{"a", {kRed}}, {"b", {}}, {"", {kRed}}},
             "object b # removed\n",
             "tavex-gps: 1 object differs (0 changed, 0 added, 1 removed) of 3\n",
             "removed,b,VPMesh,Color,ff0000,\r\n"},
    DiffCase{"a block without an id changed after a block inserted before it",
             {{"x", {}}, {"", {kRed}}, {"", {kGreen}}},
             {{"x", {kRed}}, {"", {kRed}}, {"", {kRed}}},
             "object x # added\nVPMesh 84 01 ff 00 00\nobject 2 # changed\nVPMesh 84 01 ff 00 00\n",
             "tavex-gps: 2 objects differ (1 changed, 1 added, 0 removed) of 3\n",
             "added,x,VPMesh,Color,,ff0000\r\nchanged,2,VPMesh,Color,00ff00,ff0000\r\n"},
    DiffCase{"blocks without an id, one removed: the others pair in order, the last goes",
             {{"", {kRed}}, {"", {kGreen}}, {"", {kRed}}},
             {{"", {kGreen}}, {"", {kRed}}},
             "object 1 # changed\nVPMesh 84 01 00 ff 00\nobject 2 # changed\nVPMesh 84 01 ff 00 00\n"
             "object 3 # removed\n",
             "tavex-gps: 3 objects differ (2 changed, 0 added, 1 removed) of 3\n",
             "changed,1,VPMesh,Color,ff0000,00ff00\r\nchanged,2,VPMesh,Color,00ff00,ff0000\r\nremoved,3,VPMesh,Color,"
             "ff0000,\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, DiffCases, testing::ValuesIn(kDiffCases));

// A block without an id that NEW has more of: apply finds such a block by its number in OLD, and
// cannot add one, so diff refuses before it prints a listing that apply would refuse.
TEST(Diff, RefusesMoreBlocksWithoutAnIdInNew) {
  const ToolResult result = Diff(Document({{"", {kRed}}, {"a", {kRed}}}), Document({{"", {kRed}}, {"", {kRed}}}));
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "");
  EXPECT_EQ(result.Errors,
            "tavex-gps: NEW has 2 blocks without an id, OLD 1: apply finds such a block by its number in the "
            "document, and cannot add one; give their elements ids\n");
}

TEST(Diff, JsonLinesAsLoadWritesThemWithTheChange) {
  const ToolResult result =
      Diff(Document({{"a", {kRed}}, {"b", {kRed}}}), Document({{"a", {kGreen}}}), {"--format", "json", "--quiet"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Output,
            "{\"id\": \"a\", \"groups\": [{\"name\": \"VPMesh\", \"octets\": \"84 01 00 ff 00\"}], \"change\": "
            "\"changed\"}\n{\"id\": \"b\", \"groups\": [], \"change\": \"removed\"}\n");
  EXPECT_EQ(result.Errors, "");
}

TEST(Diff, ExitCodeSaysWhetherTheDocumentsDiffer) {
  const std::string red = Document({{"a", {kRed}}});
  const std::string green = Document({{"a", {kGreen}}});
  EXPECT_EQ(Diff(red, green, {"--exit-code", "-q"}).Status, 3);
  EXPECT_EQ(Diff(red, red, {"--exit-code", "-q"}).Status, 0);
  EXPECT_EQ(Diff(red, green, {"-q"}).Status, 0);
}

TEST(Diff, EitherDocumentMayBeStandardInput) {
  const ScratchDirectory directory;
  const std::string red = directory.Write("red.xml", Document({{"a", {kRed}}}));
  const std::string green = Document({{"a", {kGreen}}});
  const std::string listing = "object a # changed\nVPMesh 84 01 00 ff 00\n";
  EXPECT_EQ(RunTool({"diff", "-q", red, "-"}, green).Output, listing);
  EXPECT_EQ(RunTool({"diff", "-q", "-", red}, green).Output, "object a # changed\nVPMesh 84 01 ff 00 00\n");
  const ToolResult both = RunTool({"diff", "-", "-"}, green);
  EXPECT_EQ(both.Status, 2);
  EXPECT_NE(both.Errors.find("cannot both be standard input"), std::string::npos) << both.Errors;
}

TEST(Diff, MalformedXmlInEitherDocumentIsReportedAsLoadReportsIt) {
  const std::string good = Document({{"a", {kRed}}, {"b", {kRed}}});
  const std::string broken =
      "<Objects>\n  <Object id=\"a\">" + std::string(kBlockStart) + kRed + "</Plugin>\n</Objects>\n";
  for (const bool oldBroken : {true, false}) {
    SCOPED_TRACE(oldBroken ? "OLD broken" : "NEW broken");
    const ToolResult result = oldBroken ? Diff(broken, good) : Diff(good, broken);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Output, "");
    const std::string name = oldBroken ? "OLD" : "NEW";
    EXPECT_EQ(result.Errors.rfind("tavex-gps: " + name + ":3:11: ", 0), 0u) << result.Errors;
  }
}

// Output past the megabyte held in memory, each document well past a batch of the threads
// between reader and comparer, what the plug-in says of elements it does not know in both, and
// an id that comes again at the end, after it was compared, which has the comparison made again.
TEST(Diff, ALargeComparisonComesOutTheSameEveryTime) {
  constexpr int kObjects = 30000;
  const std::string unknown = "<VPTexture File=\"t.png\"/>";
  std::vector<Element> oldElements;
  std::vector<Element> newElements;
  std::string expected;
  for (int i = 0; i < kObjects; ++i) {
    oldElements.push_back({"part-" + std::to_string(i), {kRed + (i % 1000 == 0 ? unknown : "")}});
  }
  for (int i = kObjects - 1; i >= 0; --i) {
    const std::string id = "part-" + std::to_string(i);
    newElements.push_back({id, {kGreen + (i % 999 == 0 ? unknown : "")}});
    expected += "object " + id + " # changed\nVPMesh 84 01 00 ff 00\n";
  }
  oldElements.push_back({"part-0", {kRed}});
  newElements.push_back({"part-0", {kRed}});
  // part-0 is listed with NEW's last block.
  expected.replace(expected.size() - 15, 15, "84 01 ff 00 00\n");
  const std::string oldDocument = Document(oldElements);
  const std::string newDocument = Document(newElements);
  const ToolResult first = Diff(oldDocument, newDocument, {"-q"});
  EXPECT_EQ(first.Status, 0);
  // Compared as a whole: a line-by-line account of two texts this long takes gigabytes.
  EXPECT_TRUE(first.Output == expected) << first.Output.substr(0, 200) << "\n...\n"
                                        << first.Output.substr(first.Output.size() -
                                                               std::min<std::size_t>(200, first.Output.size()));
  EXPECT_NE(first.Errors.find("the object \"part-0\" has 2 blocks"), std::string::npos);
  for (const char* jobs : {"1", "4"}) {
    const ToolResult again = Diff(oldDocument, newDocument, {"-q", "-j", jobs});
    EXPECT_TRUE(again.Output == first.Output);
    EXPECT_EQ(again.Errors, first.Errors);
  }
}

// The warnings wait for the listing, the first hundred of them: a million ids with a blank took
// 240 MB of warnings.
TEST(Diff, SaysTheFirstHundredWarningsAndCountsTheRest) {
  std::vector<Element> newElements;
  std::string warnings;
  for (int i = 0; i < 250; ++i) {
    newElements.push_back({"a " + std::to_string(i), {kRed}});
    if (i < 100) {
      warnings += "tavex-gps: NEW: the id \"a " + std::to_string(i) +
                  "\" holds white space, a control character or '#'; each is printed as U+FFFD\n";
    }
  }
  const ToolResult result = Diff(Document({}), Document(newElements));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Errors, warnings +
                               "tavex-gps: 150 more warnings, not shown\n"
                               "tavex-gps: 250 objects differ (0 changed, 250 added, 0 removed) of 250\n");
}

// Documents in the same order keep few objects waiting, with objects inserted and deleted too:
// the peak for documents ten times as large grows by the table of the ids' hashes alone, 8 bytes
// an object in a table at most half full, 4 MiB for 200,000 objects and 2 more while it grows.
// Were the objects kept, 200,000 of them would take some 20 MiB more. On jobs too, with pieces
// small enough that those in flight, a few for each job, fill already for the smaller documents;
// the heaps of the jobs' threads vary by a megabyte or two from run to run.
TEST(Diff, KeepsMemoryFlatForDocumentsInTheSameOrder) {
  TAVEX_SKIP_UNDER_SANITIZERS();
  const ScratchDirectory directory;
  const auto peakFor = [&](int iObjects, const std::vector<std::string>& iJobs) {
    // Written line by line, never held whole: the tool begins as a copy of this process, so what
    // the test holds when it starts the tool would count as the tool's.
    const std::string oldPath = directory.Path() + "/old.xml";
    const std::string newPath = directory.Path() + "/new.xml";
    {
      std::ofstream oldDocument(oldPath, std::ios::binary);
      std::ofstream newDocument(newPath, std::ios::binary);
      oldDocument << "<m>\n";
      newDocument << "<m>\n";
      for (int i = 0; i < iObjects; ++i) {
        const std::string id = "o" + std::to_string(i);
        const std::string block = std::string(kBlockStart) + (i % 100 == 0 ? kGreen : kRed) + "</Plugin>";
        oldDocument << "  <o id='" << id << "'>" << std::string(kBlockStart) << kRed << "</Plugin></o>\n";
        if (i % 1000 != 0) newDocument << "  <o id='" << id << "'>" << block << "</o>\n";
        if (i % 700 == 0) newDocument << "  <o id='new-" << id << "'>" << block << "</o>\n";
      }
      oldDocument << "</m>\n";
      newDocument << "</m>\n";
    }
    TavexToolTest::ToolCall call;
    call.Arguments = {"diff", "-q"};
    call.Arguments.insert(call.Arguments.end(), iJobs.begin(), iJobs.end());
    call.Arguments.insert(call.Arguments.end(), {oldPath, newPath});
    const ToolResult result = RunTool(call);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    return result.PeakKilobytes;
  };
  for (const std::vector<std::string>& jobs :
       {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "8", "--chunk-size", "32768"}}) {
    const long small = peakFor(20000, jobs);
    const long large = peakFor(200000, jobs);
    const long threadHeaps = jobs[1] == "1" ? 0 : 2 * 1024;
    EXPECT_LE(large, small + 7 * 1024 + threadHeaps + TavexToolTest::RunToRunPeakKilobytes())
        << "peak " << large << " KiB against " << small << " KiB for a tenth of the objects, " << jobs[1] << " jobs";
  }
}

// Objects drawn at random, so that apply of OLD and the diff gives NEW's objects: every id stands
// in both documents, as an element of its own with a block or none.
class GeneratedPair {
 public:
  explicit GeneratedPair(unsigned iSeed) : Random(iSeed) {}

  std::vector<Element> Draw(std::size_t iCount) {
    std::vector<Element> elements;
    for (std::size_t i = 0; i < iCount; ++i) elements.push_back({"o" + std::to_string(i), DrawBlocks()});
    return elements;
  }
  // Each element's block changed, dropped or added now and then, and the order stirred.
  std::vector<Element> Change(std::vector<Element> iElements) {
    for (Element& element : iElements) {
      if (Below(4) == 0) element.Blocks = DrawBlocks();
    }
    for (std::size_t i = 0; i + 1 < iElements.size(); ++i) {
      if (Below(6) == 0) std::swap(iElements[i], iElements[i + 1 + Below(iElements.size() - i - 1)]);
    }
    return iElements;
  }

 private:
  std::size_t Below(std::size_t iLimit) { return std::uniform_int_distribution<std::size_t>(0, iLimit - 1)(Random); }
  std::vector<std::string> DrawBlocks() {
    static const std::string kGroups[] = {kRed, kGreen, kDotted, kHidden, "<VPLine Width=\"1\"/>"};
    if (Below(5) == 0) return {};
    std::string block;
    for (const std::string& group : kGroups) {
      if (Below(2) == 0) block += group;
    }
    return {block};
  }

  std::mt19937 Random;
};

// The objects of a load as diff compares them: by id, each group's last definition. An object
// without groups counts as none, since a block that holds nothing is no block apply writes.
std::map<std::string, std::map<std::string, std::string>> LoadedObjects(const std::string& iListing) {
  std::map<std::string, std::map<std::string, std::string>> objects;
  std::istringstream lines(iListing);
  std::string id;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    const std::string first = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (first == "object") {
      id = rest;
    } else {
      objects[id][first] = rest;
    }
  }
  return objects;
}

TEST(Diff, ApplyOfTheDiffGivesNewsObjects) {
  // The last pair is large enough for the objects waiting to be packed anew as others leave.
  for (unsigned seed = 1; seed <= 13; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GeneratedPair pair(seed);
    const std::vector<Element> oldElements = pair.Draw(seed < 13 ? 40 + seed * 7 : 8000);
    const ScratchDirectory directory;
    const std::string oldPath = directory.Write("old.xml", Document(oldElements));
    const std::string newPath = directory.Write("new.xml", Document(pair.Change(oldElements)));
    const ToolResult diff = RunTool({"diff", "-q", oldPath, newPath});
    ASSERT_EQ(diff.Status, 0) << diff.Errors;
    const ToolResult applied = RunTool({"apply", oldPath, "-"}, diff.Output);
    ASSERT_EQ(applied.Status, 0) << applied.Errors;
    const std::string appliedPath = directory.Write("applied.xml", applied.Output);
    EXPECT_EQ(LoadedObjects(RunTool({"load", appliedPath}).Output), LoadedObjects(RunTool({"load", newPath}).Output));
  }
}

// LoadedObjects, with the blocks without an id named by their place among those that hold groups
// ("#1", "#2", ...): their numbers count every block before them, which the two documents may
// hold differently. The test's documents have no numeric ids.
std::map<std::string, std::map<std::string, std::string>> LoadedInOrder(const std::string& iListing) {
  std::string renamed;
  std::string object;
  std::string groups;
  int numbered = 0;
  const auto flush = [&] {
    const bool isNumber = !object.empty() && object.find_first_not_of("0123456789") == std::string::npos;
    if (isNumber && groups.empty()) return;
    if (!object.empty()) renamed += "object " + (isNumber ? "#" + std::to_string(++numbered) : object) + "\n" + groups;
  };
  std::istringstream lines(iListing);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("object ")) {
      flush();
      object = line.substr(7);
      groups.clear();
    } else {
      groups += line + "\n";
    }
  }
  flush();
  return LoadedObjects(renamed);
}

// Each pair of the table whose ids all stand in OLD, which apply can carry: blocks without an id
// changed, removed, and with blocks inserted and removed before them.
TEST(Diff, ApplyOfTheDiffOfEachPairGivesNewsObjects) {
  int pairs = 0;
  for (const DiffCase& c : kDiffCases) {
    std::set<std::string> oldIds;
    for (const Element& element : c.Old) oldIds.insert(element.Id);
    bool carried = true;
    for (const Element& element : c.New) carried = carried && oldIds.count(element.Id) > 0;
    if (!carried) continue;
    SCOPED_TRACE(c.Name);
    ++pairs;
    const ScratchDirectory directory;
    const std::string oldPath = directory.Write("old.xml", Document(c.Old));
    const std::string newPath = directory.Write("new.xml", Document(c.New));
    const ToolResult diff = RunTool({"diff", "-q", oldPath, newPath});
    ASSERT_EQ(diff.Status, 0) << diff.Errors;
    const ToolResult applied = RunTool({"apply", oldPath, "-"}, diff.Output);
    ASSERT_EQ(applied.Status, 0) << applied.Errors;
    const std::string appliedPath = directory.Write("applied.xml", applied.Output);
    EXPECT_EQ(LoadedInOrder(RunTool({"load", appliedPath}).Output), LoadedInOrder(RunTool({"load", newPath}).Output));
  }
  EXPECT_GE(pairs, 15);
}

}  // namespace
