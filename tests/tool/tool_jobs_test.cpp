// tavex-gps load, save, decode, report, apply and diff on several jobs: standard output, standard
// error and the exit status are those of one job, whatever the number of jobs and the chunk size,
// for documents and listings well-formed or not, whole, cut short or with a byte changed, from a
// file or a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SeededDraw.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;
using TavexToolTest::ToolResult;

// Jobs and chunk sizes that put cuts everywhere a cut may go, and a few at random.
const std::vector<std::pair<int, int>> kSplits = {{2, 1}, {3, 7}, {4, 64}, {8, 333}};

constexpr const char* kBlock = "<Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"urn:tavex\">";

std::string ReadFile(const std::string& iPath) {
  std::ifstream file(iPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A document with what a split must get right: blocks with and without a parent id, ids that
// draw a warning, element names the plug-in refuses, Plugin blocks of other names and nested
// ones, comments, CDATA, processing instructions and attribute values holding markup.
std::string GeneratedDocument(std::uint32_t iSeed, int iObjects) {
  SeededDraw variety(iSeed);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated -->\n";
  text += "<Tavex xmlns:x=\"urn:x\" note='a > b'>\n <Objects>\n";
  for (int i = 0; i < iObjects; ++i) {
    const std::uint32_t kind = variety.Next(4);
    switch (kind) {
      case 0: text += "  <Object>\n"; break;
      case 1: text += "  <Object id=\"o " + std::to_string(i) + "\">\n"; break;
      default: text += "  <x:Object id=\"part-" + std::to_string(i) + "\" t=\"a>b/\">\n"; break;
    }
    switch (variety.Next(6)) {
      case 0: text += "    <!-- <Plugin name=\"GraphicPropertySet\"> -->\n"; break;
      case 1: text += "    <![CDATA[ <Object> ]]>\n"; break;
      case 2: text += "    <?tool x > y?>\n"; break;
      case 3: text += "    <Plugin name=\"Other\"><Plugin name=\"GraphicPropertySet\"/></Plugin>\n"; break;
      default: break;
    }
    text += "    " + std::string(kBlock) + "\n";
    text += "      <plugin:VPMesh Color=\"" + std::to_string(100000 + i) + "\"/>\n";
    if (variety.Next(3) == 0) text += "      <plugin:VPTexture File=\"t.png\"/>\n";
    if (variety.Next(2) == 0) text += "      <VPLine LineType=\"DASHED\" Width=\"0.2\"><deep>x</deep></VPLine>\n";
    text += "    </Plugin>\n";
    // A second block in the same element describes the same object.
    if (variety.Next(5) == 0) text += "    " + std::string(kBlock) + "<VPPoint Symbol=\"STAR\"/></Plugin>\n";
    text += kind >= 2 ? "  </x:Object>\n" : "  </Object>\n";
  }
  text += " </Objects>\n</Tavex>\n<!-- end -->\n";
  return text;
}

// Objects on lines of their own, as the splitter guesses its cuts from, among lines that begin
// alike where no cut may go: in comments, CDATA sections, processing instructions and attribute
// values, in an object of the same name at the same indentation, in a second Objects element, and
// beside a block that stands in Objects itself.
std::string DocumentWithLookalikeLines(std::uint32_t iSeed, int iObjects) {
  SeededDraw variety(iSeed);
  const auto object = [](int iNumber, const std::string& iInside) {
    return "  <Object id=\"part-" + std::to_string(iNumber) + "\">\n    " + kBlock + "\n      <plugin:VPMesh Color=\"" +
           std::to_string(100000 + iNumber) + "\"/>\n    </Plugin>\n" + iInside + "  </Object>\n";
  };
  std::string text = "<?xml version=\"1.0\"?>\n<Tavex>\n <Objects>\n";
  for (int i = 0; i < iObjects; ++i) {
    switch (variety.Next(12)) {
      case 0: text += "  <!--\n" + object(i, "") + "  -->\n"; break;
      case 1: text += "  <![CDATA[\n" + object(i, "") + "  ]]>\n"; break;
      case 2: text += "  <?keep\n  <Object id=\"x\">\n  ?>\n"; break;
      case 3: text += "  <Note text=\"a\n  <Object \"/>\n"; break;
      case 4: text += object(i, object(-i, "")); break;
      case 5: text += " </Objects>\n <Objects>\n"; break;
      default: text += object(i, ""); break;
    }
  }
  text += "  " + std::string(kBlock) + "<plugin:VPEdge Width=\"0.5\"/></Plugin>\n";
  for (int i = 0; i < 5; ++i) text += object(iObjects + i, "");
  return text + " </Objects>\n</Tavex>\n";
}

std::string GeneratedListing(std::uint32_t iSeed, int iObjects) {
  SeededDraw variety(iSeed);
  std::string text = "# generated\n";
  static constexpr const char* kGroups[] = {"VPGlobal 84 0b 00",  "VPMesh 84 03 12 34 56 80",
                                            "VPLine 84 18 03 02", "VPPoint 84 05 ff 00 00 07",
                                            "VPEdge 84 01",       "VPAsm"};
  for (int i = 0; i < iObjects; ++i) {
    text += (variety.Next(5) == 0 ? "  object\tid-" : "object id-") + std::to_string(i) + "\n";
    for (const char* group : kGroups) {
      if (variety.Next(3) == 0) text += std::string(group) + (variety.Next(4) == 0 ? "  # note\r\n" : "\n");
    }
    if (variety.Next(4) == 0) text += "\n# between objects\n";
  }
  return text;
}

// Elements with listed ids and no block, where apply puts one, among elements with blocks, on
// lines that end in iLineEnd.
std::string DocumentToFill(std::uint32_t iSeed, int iObjects, const std::string& iLineEnd) {
  SeededDraw variety(iSeed);
  std::string text = "<?xml version=\"1.0\"?>" + iLineEnd + "<Model>" + iLineEnd;
  for (int i = 0; i < iObjects; ++i) {
    const std::string id = "id-" + std::to_string(i);
    switch (variety.Next(5)) {
      case 0: text += "  <Part id=\"" + id + "\"/>" + iLineEnd; break;
      case 1: text += "  <Part id=\"" + id + "\"><Note>n</Note></Part>" + iLineEnd; break;
      case 2:
        text += "    <Part id=\"" + id + "\">" + iLineEnd + "      <Note/>" + iLineEnd + "  </Part>" + iLineEnd;
        break;
      case 3:
        text += "  <Part id=\"" + id + "\">" + iLineEnd + "    " + kBlock + "<VPMesh Color=\"12\"/></Plugin>  " +
                iLineEnd + "  </Part>" + iLineEnd;
        break;
      default: text += "  <Part>" + std::string(kBlock) + "<VPEdge Width=\"0.5\"/></Plugin></Part>" + iLineEnd; break;
    }
  }
  return text + "</Model>" + iLineEnd;
}

// iDocument's objects (the elements Object and x:Object, on lines of their own) revised as diff
// must follow them: colours changed now and then, a stretch in reverse order, an object dropped,
// a block without a parent id put first, which numbers those after it anew, an element twice in a
// row (one object of two blocks, wherever the pieces are cut), and one object again at the end,
// after it was compared, which has the comparison made again with every object kept.
std::string RevisedDocument(const std::string& iDocument) {
  std::istringstream lines(iDocument);
  std::string head;
  std::string after;  // the lines after the last object so far
  std::vector<std::string> objects;
  bool inObject = false;
  for (std::string line; std::getline(lines, line);) {
    line += '\n';
    const std::string_view tag = std::string_view(line).substr(line.find_first_not_of(' '));
    if (!inObject && (tag.starts_with("<Object ") || tag.starts_with("<Object>") || tag.starts_with("<x:Object "))) {
      if (!objects.empty()) objects.back() += after;
      after.clear();
      objects.emplace_back();
      inObject = true;
    }
    if (inObject) {
      objects.back() += line;
      inObject = !tag.starts_with("</Object>") && !tag.starts_with("</x:Object>");
    } else {
      (objects.empty() ? head : after) += line;
    }
  }
  for (std::size_t i = 3; i < objects.size(); i += 7) {
    const std::size_t colour = objects[i].find("Color=\"");
    if (colour != std::string::npos) objects[i][colour + 7] = objects[i][colour + 7] == '1' ? '2' : '1';
  }
  std::reverse(objects.begin() + static_cast<std::ptrdiff_t>(objects.size() / 3),
               objects.begin() + static_cast<std::ptrdiff_t>(objects.size() / 2));
  if (objects.size() > 8) objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objects.size() / 4));
  if (objects.size() > 2) objects.push_back(objects[2]);
  if (objects.size() > 6) objects.insert(objects.begin() + 5, objects[5]);
  objects.insert(objects.begin(),
                 "  <Object>\n    " + std::string(kBlock) + "<VPMesh Color=\"ff\"/></Plugin>\n  </Object>\n");
  std::string revised = head;
  for (const std::string& object : objects) revised += object;
  return revised + after;
}

// The input whole, cut short at a few places and with a byte changed at a few others.
std::vector<std::string> Variants(const std::string& iInput, std::uint32_t iSeed) {
  std::vector<std::string> variants = {iInput};
  SeededDraw variety(iSeed);
  static constexpr char kReplacements[] = {'<', '>', '&', '"', '/', '\n', ' ', '\0', '\xff', 'x'};
  for (int i = 0; i < 6 && !iInput.empty(); ++i) {
    variants.push_back(iInput.substr(0, variety.Next(static_cast<std::uint32_t>(iInput.size()))));
    std::string changed = iInput;
    changed[variety.Next(static_cast<std::uint32_t>(changed.size()))] =
        kReplacements[variety.Next(sizeof kReplacements)];
    variants.push_back(std::move(changed));
  }
  return variants;
}

std::string Replaced(const std::string& iText, const std::string& iName, const std::string& iBy) {
  std::string text;
  for (std::size_t at = 0;;) {
    const std::size_t found = iText.find(iName, at);
    text.append(iText, at, found == std::string::npos ? std::string::npos : found - at);
    if (found == std::string::npos) return text;
    text.append(iBy);
    at = found + iName.size();
  }
}

std::string Describe(const ToolResult& iResult) {
  return "status " + std::to_string(iResult.Status) + "\n--- output\n" + iResult.Output + "\n--- errors\n" +
         iResult.Errors;
}

// Runs iCommand on iInput as one job and split every way, and expects the same from each; apply
// reads iListing after the document.
void ExpectSameOnAnyJobs(const std::string& iCommand, const std::string& iInput, const std::string& iWhat,
                         const std::string& iListing = {}, const std::vector<std::pair<int, int>>& iSplits = kSplits) {
  ScratchDirectory directory;
  const std::string path = directory.Write("input", iInput);
  const std::vector<std::string> listing =
      iListing.empty() ? std::vector<std::string>() : std::vector<std::string>{directory.Write("listing", iListing)};
  // The command and its options, as one text with blanks between.
  std::istringstream words(iCommand);
  const std::vector<std::string> command{std::istream_iterator<std::string>(words), {}};
  std::vector<std::string> arguments = command;
  arguments.insert(arguments.end(), {"--jobs", "1", path});
  arguments.insert(arguments.end(), listing.begin(), listing.end());
  const ToolResult single = RunTool(arguments);
  ASSERT_FALSE(single.Hung);
  std::size_t index = 0;
  for (const auto& [jobs, chunk] : iSplits) {
    // Every other split reads a pipe, which cannot be read twice.
    const bool fromPipe = index++ % 2 == 1;
    ToolCall call;
    call.Arguments = command;
    call.Arguments.insert(call.Arguments.end(), {"-j", std::to_string(jobs), "--chunk-size", std::to_string(chunk)});
    call.Arguments.push_back(fromPipe ? "-" : path);
    call.Arguments.insert(call.Arguments.end(), listing.begin(), listing.end());
    if (fromPipe) call.Input = iInput;
    ToolResult split = RunTool(call);
    if (fromPipe) {
      // Messages and the report's page name the input as the user named it.
      split.Errors = Replaced(split.Errors, "<stdin>", path);
      if (iCommand.starts_with("report")) split.Output = Replaced(split.Output, "&lt;stdin&gt;", path);
    }
    ASSERT_EQ(Describe(split), Describe(single)) << iWhat << ": " << iCommand << " --jobs " << jobs << " --chunk-size "
                                                 << chunk << (fromPipe ? " from a pipe" : "");
  }
}

struct Corpus {
  const char* Name;
  const char* Command;
  std::string Input;
  std::string Listing = {};  // for apply; for diff, NEW (Input is OLD)
  friend void PrintTo(const Corpus& iCorpus, std::ostream* oStream) { *oStream << iCorpus.Name; }
};

class AnyJobs : public testing::TestWithParam<Corpus> {};

TEST_P(AnyJobs, GiveTheOutputOfOneJob) {
  const Corpus& corpus = GetParam();
  const std::vector<std::string> variants = Variants(corpus.Input, static_cast<std::uint32_t>(corpus.Input.size()));
  for (std::size_t i = 0; i < variants.size(); ++i) {
    ExpectSameOnAnyJobs(corpus.Command, variants[i], "variant " + std::to_string(i), corpus.Listing);
    if (HasFatalFailure()) return;
  }
  if (!std::string_view(corpus.Command).starts_with("diff")) return;
  // NEW cut short and changed too, beside OLD whole.
  const std::vector<std::string> newVariants =
      Variants(corpus.Listing, static_cast<std::uint32_t>(corpus.Listing.size()));
  for (std::size_t i = 1; i < newVariants.size(); ++i) {
    ExpectSameOnAnyJobs(corpus.Command, corpus.Input, "variant " + std::to_string(i) + " of NEW", newVariants[i]);
    if (HasFatalFailure()) return;
  }
}

const std::string kExamples = TAVEX_EXAMPLES_DIR;

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnyJobs,
    testing::Values(
        Corpus{"ExampleModel", "load", ReadFile(kExamples + "/model.tavex.xml")},
        Corpus{"ExampleListingSaved", "save", ReadFile(kExamples + "/objects.txt")},
        Corpus{"ExampleListingDecoded", "decode", ReadFile(kExamples + "/objects.txt")},
        Corpus{"GeneratedDocument", "load", GeneratedDocument(1, 60)},
        Corpus{"DocumentWithLookalikeLines", "load", DocumentWithLookalikeLines(24, 80)},
        Corpus{"DocumentWithLookalikeLinesWithoutAttributeValues", "load",
               Replaced(DocumentWithLookalikeLines(25, 80), "  <Note text=\"a\n  <Object \"/>\n", "")},
        Corpus{"GeneratedDocumentWithCrLf", "load",
               [] {
                 std::string text;
                 for (const char character : GeneratedDocument(2, 30)) {
                   if (character == '\n') text += '\r';
                   text += character;
                 }
                 return text;
               }()},
        Corpus{"DocumentWithByteOrderMarkAndDoctype", "load",
               "\xEF\xBB\xBF<?xml version='1.0'?>\n<!DOCTYPE Tavex SYSTEM \"tavex.dtd\">\n" +
                   GeneratedDocument(3, 20).substr(39)},
        Corpus{"DocumentWithEntities", "load",
               "<!DOCTYPE Tavex [\n<!ENTITY id \"from-entity\">\n]>\n<Tavex>\n<Object id=\"&id;\">\n" +
                   std::string(kBlock) + "\n<plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n</Object>\n</Tavex>\n"},
        Corpus{"DocumentInLatin1", "load",
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tavex>\n<Object id=\"caf\xE9\">\n" +
                   std::string(kBlock) + "\n<plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n</Object>\n</Tavex>\n"},
        Corpus{"DocumentWithMismatchedTags", "load",
               GeneratedDocument(4, 20).replace(GeneratedDocument(4, 20).find("</Objects>"), 10, "</Object>")},
        // A piece whose prefix starts "<" and zero bytes, which the parser would take for UCS-4 and
        // say so on standard error, where one job says nothing of the kind.
        Corpus{"NotADocument", "load",
               std::string(
                   "# text\n<\0\0\0\x01v id=\"x\">\n<Plugin name=\"GraphicPropertySet\">\n</Plugin>\n</\0\0\0\x01v>\n",
                   76)},
        Corpus{"GeneratedListingSaved", "save", GeneratedListing(5, 80)},
        Corpus{"GeneratedListingDecoded", "decode", GeneratedListing(6, 80)},
        Corpus{"GeneratedDocumentAsJson", "load --format json", GeneratedDocument(10, 40)},
        Corpus{"GeneratedListingDecodedAsJson", "decode --format json", GeneratedListing(11, 40)},
        Corpus{"GeneratedDocumentAsTable", "load --format csv --bom", GeneratedDocument(20, 40)},
        Corpus{"ExampleModelAsTable", "load --format csv", ReadFile(kExamples + "/model.tavex.xml")},
        Corpus{"ListingWithErrorsSaved", "save",
               GeneratedListing(7, 30) + "object late\nVPMesh 84 zz\n" + GeneratedListing(8, 10)},
        Corpus{"ExampleModelReported", "report", ReadFile(kExamples + "/model.tavex.xml")},
        Corpus{"GeneratedDocumentReported", "report", GeneratedDocument(12, 60)},
        // The table's limit falls in a piece after the first.
        Corpus{"GeneratedDocumentReportedInPart", "report --limit 17", GeneratedDocument(13, 50)},
        Corpus{"DocumentWithEntitiesReported", "report",
               "<!DOCTYPE Tavex [\n<!ENTITY id \"from-entity\">\n]>\n<Tavex>\n<Object id=\"&id;\">\n" +
                   std::string(kBlock) + "\n<plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n</Object>\n</Tavex>\n"},
        Corpus{"ExampleModelApplied", "apply", ReadFile(kExamples + "/model.tavex.xml"),
               ReadFile(kExamples + "/objects.txt")},
        // Listed: ids of parents, numbers of blocks whose parent has none, an object without
        // groups (its blocks go), and ids that no element has.
        Corpus{"GeneratedDocumentApplied", "apply", GeneratedDocument(14, 60),
               "object part-2\nVPMesh 84 03 12 34 56 80\nobject 1\nVPEdge 84 01\nobject part-7\nobject 9\n"
               "VPLine 84 18 03 02\nobject part-30\nVPGlobal 84 0b 00\nobject absent\nVPEdge 84 01\n"},
        Corpus{"DocumentWithLookalikeLinesApplied", "apply",
               Replaced(DocumentWithLookalikeLines(26, 60), "  <Note text=\"a\n  <Object \"/>\n", ""),
               "object part-2\nVPMesh 84 03 12 34 56 80\nobject part-30\nVPGlobal 84 0b 00\nobject part-61\n"},
        Corpus{"DocumentFilledWithBlocks", "apply", DocumentToFill(15, 60, "\n"), GeneratedListing(16, 60)},
        Corpus{"DocumentWithCrLfFilledWithBlocks", "apply", DocumentToFill(17, 40, "\r\n"), GeneratedListing(18, 40)},
        Corpus{"GeneratedDocumentAppliedWithoutListing", "apply", GeneratedDocument(19, 40), "# nothing\n"},
        // A table in words: ids with blanks, numbers of blocks whose parent has none, groups the
        // blocks lack, dropped attributes, rows that change nothing, and an id that no element has.
        Corpus{"GeneratedDocumentAppliedTable", "apply", GeneratedDocument(21, 60),
               "id,group,Color,LineType,Width\r\npart-2,VPMesh,123456,,\r\n1,VPLine,,DOTTED,\r\no 5,VPMesh,-,,\r\n"
               "part-7,VPEdge,ff,SOLID,0.5\r\n9,VPLine,,,-\r\npart-30,VPMesh,,,\r\nabsent,VPMesh,80,,\r\n"},
        Corpus{"GeneratedDocumentRevised", "diff", GeneratedDocument(22, 60),
               RevisedDocument(GeneratedDocument(22, 60))},
        // OLD has the block without a parent id that NEW lacks, and the id twice.
        Corpus{"GeneratedDocumentRevisedBackwards", "diff --format json", RevisedDocument(GeneratedDocument(23, 50)),
               GeneratedDocument(23, 50)},
        Corpus{"ExampleModelRevisedInWords", "diff --format csv",
               RevisedDocument(ReadFile(kExamples + "/model.tavex.xml")), ReadFile(kExamples + "/model.tavex.xml")}));

// The report's palette takes colours up to its capacity, in the order of their first use: pieces
// tallied apart must keep the colours of earlier pieces that come again after the table filled,
// and leave out one first used after that.
TEST(AnyJobs, ReportAFullPalette) {
  std::string document = "<m>\n";
  const auto addBlock = [&document](std::uint32_t iColour) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08x", iColour);
    document += " <o>" + std::string(kBlock) + "<VPMesh Color='" + colour + "'/></Plugin></o>\n";
  };
  for (std::uint32_t early = 0; early < 3; ++early) addBlock(0xabcdef00 + early);
  for (std::uint32_t colour = 0; colour < 66000; ++colour) addBlock(colour);
  for (std::uint32_t late = 0; late < 3; ++late) {
    addBlock(0xabcdef00 + late);
    addBlock(0xfedcba00);
  }
  // Pieces of a few hundred blocks and of a few thousand: a piece a line would take long.
  ExpectSameOnAnyJobs("report --limit 3", document + "</m>\n", "a full palette", {}, {{4, 20000}, {8, 300000}});
}

// Load's, report's and apply's own output of a saved listing, which is how most documents they
// read are made.
TEST(AnyJobs, ReadWhatSaveWrote) {
  const ToolResult saved = RunTool({"save", "-"}, GeneratedListing(9, 200));
  ASSERT_EQ(saved.Status, 0) << saved.Errors;
  ExpectSameOnAnyJobs("load", saved.Output, "saved document");
  ExpectSameOnAnyJobs("report", saved.Output, "saved document");
  ExpectSameOnAnyJobs("apply", saved.Output, "saved document", GeneratedListing(20, 100));
  ExpectSameOnAnyJobs("diff", saved.Output, "saved document", RevisedDocument(saved.Output));
}

// diff of a revision of the benchmarks' model of 100,000 objects with the model.
TEST(AnyJobs, DiffAGeneratedModel) {
  const std::string model = TavexToolTest::GeneratedModel(100000);
  ExpectSameOnAnyJobs("diff", RevisedDocument(model), "the model", model, {{4, 65536}, {15, 262144}});
}

// The benchmarks' model with a stretch of objects near its start commented out, longer than a
// chunk: a guessed cut lands in the comment, and the pieces from there are cut again.
TEST(AnyJobs, ReadAGeneratedModelWithObjectsCommentedOut) {
  std::string model = TavexToolTest::GeneratedModel(100000);
  model.insert(model.find("  <Object id=\"part-4500\">"), "  -->\n");
  model.insert(model.find("  <Object id=\"part-2000\">"), "  <!--\n");
  const std::vector<std::pair<int, int>> splits = {{4, 65536}, {8, 524288}};
  ExpectSameOnAnyJobs("load", model, "the model", {}, splits);
  ExpectSameOnAnyJobs("report", model, "the model", {}, splits);
  ExpectSameOnAnyJobs("diff", model, "the model", TavexToolTest::GeneratedModel(100000), splits);
}

}  // namespace
