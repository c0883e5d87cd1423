// tavex-gps apply: the document comes out byte for byte, but for the listed objects' blocks,
// which are replaced, removed or inserted as if they had always been there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "PlatformSkip.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::kWineReadsNoDoctype;
using TavexToolTest::kWineReadsOnlyUnicode;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolResult;

std::string ReadFile(const std::string& iPath) {
  std::ifstream file(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every line feed of iText preceded by a carriage return.
std::string WithCrLf(const std::string& iText) {
  std::string text;
  for (const char character : iText) {
    if (character == '\n') text.push_back('\r');
    text.push_back(character);
  }
  return text;
}

// Runs apply on iDocument and iListing, both as files of a scratch directory; in the messages,
// DOCUMENT and LISTING stand for their paths.
struct Applied {
  ToolResult Result;
  std::string Errors;
};

Applied Apply(const std::string& iDocument, const std::string& iListing) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", iDocument);
  const std::string listing = directory.Write("props.txt", iListing);
  Applied applied{RunTool({"apply", "--quiet", document, listing}), {}};
  applied.Errors = applied.Result.Errors;
  for (const auto& [path, name] : {std::pair{document, "DOCUMENT"}, std::pair{listing, "LISTING"}}) {
    for (std::size_t at = applied.Errors.find(path); at != std::string::npos; at = applied.Errors.find(path)) {
      applied.Errors.replace(at, path.size(), name);
    }
  }
  return applied;
}

struct IdentityCase {
  const char* Name;
  std::string Document;
};

void PrintTo(const IdentityCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

const std::string kLatin1Document =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<m n='caf\xe9'>\n  <o id='\xe9t\xe9'>\xe0 la\n"
    "    <Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/></Plugin>\n  </o>\n</m>\n";

const std::string kMarkupLookingDocument =
    "<?xml version='1.0' standalone='yes'?>\n"
    "<!DOCTYPE m [\n  <!ENTITY e '<o id=\"q\"><Plugin name=\"GraphicPropertySet\"/></o>'>\n"
    "  <!ATTLIST o note CDATA '&lt;/m> >'>\n  <!-- <Plugin name=\"GraphicPropertySet\"> -->\n  <?pi <o id=\"a\"> "
    "?>\n]>\n"
    "<!-- before the root: <o id=\"a\"/> -->\n"
    "<m a = \"x > y\"   b='&amp;&#x41;'>\n"
    "  <![CDATA[<o id=\"a\"><Plugin name=\"GraphicPropertySet\"></Plugin></o>]]>\n"
    "  <o id=\"a\" note='&lt;/o>'>&e;<!-- </o> --><?keep <Plugin name=\"GraphicPropertySet\"/> ?>\n"
    "    <Plugin name=\"GraphicPropertySet\"\n            xmlns:p='urn:p'><p:VPMesh Color='ff0000'/></Plugin  >\n"
    "  </o >\n"
    "</m>\n<!-- after --><?tail?>\n\n";

const IdentityCase kIdentityCases[] = {
    {"Example", ReadFile(std::string(TAVEX_EXAMPLES_DIR) + "/model.tavex.xml")},
    {"SavedExample", ReadFile(std::string(TAVEX_EXAMPLES_DIR) + "/expected/objects.saved.xml")},
    {"CrLf", WithCrLf(ReadFile(std::string(TAVEX_EXAMPLES_DIR) + "/model.tavex.xml"))},
    {"ByteOrderMark",
     "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<m><o id='a'>"
     "<Plugin name='GraphicPropertySet'/></o></m>"},
    {"Latin1", kLatin1Document},
    {"MarkupInCommentsCDataInstructionsAndDoctype", kMarkupLookingDocument},
    // Blocks whose save would write otherwise: empty, a width without its line type (which the
    // save path writes as SOLID), an element the plug-in does not know, a group defined twice.
    {"BlocksTheSaveWouldWriteOtherwise",
     "<m>\n  <o id='a'><Plugin name='GraphicPropertySet'/></o>\n  <o id='b'>\n"
     "    <Plugin name='GraphicPropertySet'>\n      <VPEdge Width='0.5'/>\n      <VPTexture x='1'/>\n"
     "    </Plugin>\n  </o>\n  <o><Plugin name='GraphicPropertySet'></Plugin></o>\n"
     "  <o><Plugin name='GraphicPropertySet'><VPLine Width='2' Color='0a0b0c'/></Plugin></o>\n</m>\n"},
    {"LoneCarriageReturns", "<m>\r  <o id='a'>\r    <Plugin name='GraphicPropertySet'/>\r  </o>\r</m>\r"},
    {"NoLineEndAtAll", "<m><o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin></o></m>"},
    {"OnlyARoot", "<m/>"},
    {"LoadTestDocuments",
     "<m><o id='A'><Plugin name='GraphicPropertySet'><VPMesh Color='00ff00'/></Plugin></o>"
     "<o><Plugin name='GraphicPropertySet'><VPPoint Symbol='STAR'/></Plugin></o>"
     "<o id=''><Plugin name='GraphicPropertySet'><VPPoint Symbol='DOT'/></Plugin></o>"
     "<Plugin name='Other'><VPMesh Color='ff0000'/></Plugin><q:Plugin xmlns:q='urn:q' name='GraphicPropertySet'/>"
     "<o id='a b#c'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin></o>"
     "<o id='&#x41;&amp;B'><Plugin name='GraphicPropertySet'><VPPoint Symbol='STAR'/></Plugin></o></m>"},
};

class Identity : public testing::TestWithParam<IdentityCase> {};

// With an empty listing the output is the document, byte for byte, whether the listing is a file
// or standard input.
TEST_P(Identity, OfAnEmptyListing) {
  const IdentityCase& identity = GetParam();
  TAVEX_SKIP_DOCTYPE_UNDER_WINE(identity.Document);
  if (std::string_view(identity.Name) == "Latin1") TAVEX_SKIP_UNDER_WINE(kWineReadsOnlyUnicode);
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", identity.Document);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"apply", "-q", document, "/dev/null"},
                                                    {"apply", "-q", document},
                                                    {"apply", "-q", document, "-"}}) {
    const auto result = RunTool(arguments, "# nothing to change\n");
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Errors.find("tavex-gps:"), std::string::npos) << result.Errors;
    EXPECT_TRUE(result.Output == identity.Document) << result.Output;
  }
}

// What load prints, applied, changes nothing: every block keeps its bytes, on one job and on
// several, those known by their number too.
TEST_P(Identity, OfWhatItLoadsTo) {
  const IdentityCase& identity = GetParam();
  TAVEX_SKIP_DOCTYPE_UNDER_WINE(identity.Document);
  if (std::string_view(identity.Name) == "Latin1") TAVEX_SKIP_UNDER_WINE(kWineReadsOnlyUnicode);
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", identity.Document);
  const auto loaded = RunTool({"load", document});
  ASSERT_EQ(loaded.Status, 0) << loaded.Errors;
  for (const char* jobs : {"1", "3"}) {
    const auto result = RunTool({"apply", "-q", "--jobs", jobs, "--chunk-size", "16", document, "-"}, loaded.Output);
    EXPECT_TRUE(result.Output == identity.Document) << jobs << " jobs: " << result.Output;
    // Only what apply cannot find fails: an id that the listing could not carry as it is, a block
    // of an entity's replacement text, which has no bytes of its own to keep.
    const bool allFound = result.Errors.find(" is not in ") == std::string::npos;
    EXPECT_EQ(result.Status, allFound ? 0 : 1) << result.Errors;
    if (allFound) {
      EXPECT_EQ(result.Errors, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, Identity, testing::ValuesIn(kIdentityCases),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

struct EditCase {
  const char* Name;
  const char* Document;
  const char* Listing;
  std::string Output;
};

void PrintTo(const EditCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

const EditCase kEdits[] = {
    {"ReplacesABlockOnItsLines",
     "<m>\n  <o id=\"a\">\n    <Plugin name=\"GraphicPropertySet\">\n      <VPMesh Color=\"ff0000\"/>\n    </Plugin>\n"
     "    <g/>\n  </o>\n</m>\n",
     "object a\nVPLine 84 18 03 02\nVPMesh 84 01 00 00 ff\n",
     "<m>\n  <o id=\"a\">\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPMesh Color=\"0000ff\"/>\n      <plugin:VPLine LineType=\"DASHED\" Width=\"0.18\"/>\n"
     "    </Plugin>\n    <g/>\n  </o>\n</m>\n"},
    {"ReplacesABlockWithinALine", "<m>\n\t<o id='a'><Plugin name='GraphicPropertySet'/><g/></o>\n</m>",
     "object a\nVPPoint 84 04 07\n",
     "<m>\n\t<o id='a'>" TAVEX_BLOCK_START "\n\t  <plugin:VPPoint Symbol=\"STAR\"/>\n\t</Plugin><g/></o>\n</m>"},
    {"RemovesABlockWithItsLine",
     "<m>\n  <o id=\"a\">\n    <g/>\n  \t <Plugin name=\"GraphicPropertySet\">\n      <VPMesh Color=\"ff0000\"/>\n"
     "    </Plugin>  \n  </o>\n</m>\n",
     "object a\nVPGlobal 84 03 00\n", "<m>\n  <o id=\"a\">\n    <g/>\n  </o>\n</m>\n"},
    {"RemovesOnlyTheBlockFromASharedLine",
     "<m>\n  <o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/></Plugin></o>\n"
     "  <o id='b'>\n    <Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin> <!-- kept -->\n  </o>\n</m>\n",
     "object a\nobject b\n", "<m>\n  <o id='a'></o>\n  <o id='b'>\n     <!-- kept -->\n  </o>\n</m>\n"},
    {"InsertsBeforeAnEndTagOnItsOwnLine", "<m>\n  <o id=\"b\" type=\"Solid\">\n    <g/>\n  </o>\n</m>\n",
     "object b\nVPMesh 84 01 00 ff 00\n",
     "<m>\n  <o id=\"b\" type=\"Solid\">\n    <g/>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPMesh Color=\"00ff00\"/>\n    </Plugin>\n  </o>\n</m>\n"},
    {"InsertsBeforeAnEndTagAfterOtherContent", "<m>\n  <o id='d'><g/></o>\n</m>\n", "object d\nVPMesh 84 01 00 ff 00\n",
     "<m>\n  <o id='d'><g/>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPMesh Color=\"00ff00\"/>\n    </Plugin>\n  </o>\n</m>\n"},
    {"TurnsAnEmptyElementTagIntoTwo", "<m>\n\t<o id='c'/>\n\t<p:o xmlns:p='urn:p' id='e' />\n</m>\n",
     "object c\nVPGlobal 84 09 00\nobject e\nVPGlobal 84 22 00\n",
     "<m>\n\t<o id='c'>\n\t  " TAVEX_BLOCK_START "\n\t    <plugin:VPGlobal Show=\"false\"/>\n\t  </Plugin>\n\t</o>\n"
     "\t<p:o xmlns:p='urn:p' id='e' >\n\t  " TAVEX_BLOCK_START
     "\n\t    <plugin:VPGlobal Pick=\"false\"/>\n\t  </Plugin>\n"
     "\t</p:o>\n</m>\n"},
    {"InsertsNothingWhereThePluginSavesNothing", "<m>\n  <o id='a'/>\n  <o id='b'>\n  </o>\n</m>\n",
     "object a\nVPGlobal 84 03 00\nobject b\n", "<m>\n  <o id='a'/>\n  <o id='b'>\n  </o>\n</m>\n"},
    {"ReplacesEveryBlockOfAnId",
     "<m>\n  <o id='a'>\n    <Plugin name='GraphicPropertySet'/>\n    <Plugin name='GraphicPropertySet'/>\n  </o>\n"
     "  <o id='a'>\n    <Plugin name='GraphicPropertySet'/>\n  </o>\n</m>\n",
     "object a\nVPPoint 84 04 08\n",
     "<m>\n  <o id='a'>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n  </o>\n  <o id='a'>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n  </o>\n</m>\n"},
    {"InsertsIntoEveryElementOfAnIdWithoutABlock", "<m>\n  <o id='a'/>\n  <p><o id='a'/></p>\n</m>\n",
     "object a\nVPPoint 84 04 08\n",
     "<m>\n  <o id='a'>\n    " TAVEX_BLOCK_START "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n  </o>\n"
     "  <p><o id='a'>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n  </o></p>\n</m>\n"},
    // Each element of a listed id is taken by itself: one with a block has it replaced, one
    // without gets one, whatever the other elements of that id hold.
    {"ElementsOfAnIdWithAndWithoutABlock",
     "<m>\n  <o id='a'><Plugin name='GraphicPropertySet'/></o>\n  <o id='a'/>\n</m>\n", "object a\nVPPoint 84 04 08\n",
     "<m>\n  <o id='a'>" TAVEX_BLOCK_START
     "\n    <plugin:VPPoint Symbol=\"DOT\"/>\n  </Plugin></o>\n  <o id='a'>\n    " TAVEX_BLOCK_START
     "\n      <plugin:VPPoint Symbol=\"DOT\"/>\n    </Plugin>\n  </o>\n</m>\n"},
    {"BlocksWithoutAParentIdByNumber",
     "<m>\n  <Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin>\n"
     "  <o id='x'><Plugin name='GraphicPropertySet'/></o>\n  <o id=''><Plugin name='GraphicPropertySet'/></o>\n</m>\n",
     "object 3\nVPMesh 84 02 80\nobject 1\n",
     "<m>\n  <o id='x'><Plugin name='GraphicPropertySet'/></o>\n  <o id=''>" TAVEX_BLOCK_START
     "\n    <plugin:VPMesh Color=\"80\"/>\n  </Plugin></o>\n</m>\n"},
    {"TheLastListingOfAnIdCounts", "<o id='a'><Plugin name='GraphicPropertySet'/></o>",
     "object a\nVPMesh 84 02 80\nobject a\nVPPoint 84 04 08\n",
     "<o id='a'>" TAVEX_BLOCK_START "\n  <plugin:VPPoint Symbol=\"DOT\"/>\n</Plugin></o>"},
    {"ABlockIsReplacedWhole",
     "<o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'><Plugin name='GraphicPropertySet'/></VPMesh>"
     "<!-- c --></Plugin></o>",
     "object a\nVPPoint 84 04 08\n",
     "<o id='a'>" TAVEX_BLOCK_START "\n  <plugin:VPPoint Symbol=\"DOT\"/>\n</Plugin></o>"},
    {"IdsThatAListingCarries", "<m><o id='T&#xfc;r'/><o id='&lt;a&gt;'/></m>",
     "object T\xc3\xbcr\nVPMesh 84 02 80\nobject <a>\nVPMesh 84 02 81\n",
     "<m><o id='T&#xfc;r'>\n  " TAVEX_BLOCK_START
     "\n    <plugin:VPMesh Color=\"80\"/>\n  </Plugin>\n</o><o id='&lt;a&gt;'>\n  " TAVEX_BLOCK_START
     "\n    <plugin:VPMesh Color=\"81\"/>\n  </Plugin>\n</o></m>"},
};

class Edit : public testing::TestWithParam<EditCase> {};

// Each case also with carriage returns before its line feeds: the written lines end so too. A
// document without line ends gets blocks whose lines end with line feeds.
TEST_P(Edit, WritesTheBlocksAsIfTheyHadAlwaysBeenThere) {
  const EditCase& edit = GetParam();
  const Applied applied = Apply(edit.Document, edit.Listing);
  EXPECT_EQ(applied.Result.Status, 0) << applied.Errors;
  EXPECT_EQ(applied.Errors, "");
  EXPECT_EQ(applied.Result.Output, edit.Output);
  if (std::string_view(edit.Document).find('\n') == std::string_view::npos) return;
  const Applied crLf = Apply(WithCrLf(edit.Document), edit.Listing);
  EXPECT_EQ(crLf.Result.Status, 0) << crLf.Errors;
  EXPECT_EQ(crLf.Result.Output, WithCrLf(edit.Output));
}

INSTANTIATE_TEST_SUITE_P(Documents, Edit, testing::ValuesIn(kEdits),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// Listed objects that the document does not have are named after the whole document has been
// written, one line for each of their object lines, and the status is 1.
TEST(Apply, NamesTheListedObjectsThatTheDocumentLacks) {
  const char* document =
      "<!DOCTYPE m [<!ENTITY e '<o id=\"q\"><Plugin name=\"GraphicPropertySet\"/></o>'>]>\n"
      "<m>\n  <o id='x'><Plugin name='GraphicPropertySet'><VPMesh id='inner' Color='ff'/></Plugin></o>\n"
      "  &e;\n  <o id='a'/>\n</m>\n";
  TAVEX_SKIP_UNDER_WINE(kWineReadsNoDoctype);
  // 2 is the block of x, known by x; inner is an element of a block, which is the block's own;
  // q has its block in an entity's text, which has no bytes of its own in the document to change.
  const Applied applied =
      Apply(document, "object gone\nVPMesh 84 02 80\nobject a\n\nobject 2\nobject inner\nobject q\nobject gone\n");
  EXPECT_EQ(applied.Result.Status, 1);
  EXPECT_EQ(applied.Result.Output, document);
  EXPECT_EQ(applied.Errors,
            "tavex-gps: LISTING:1: object gone is not in DOCUMENT\n"
            "tavex-gps: LISTING:5: object 2 is not in DOCUMENT\n"
            "tavex-gps: LISTING:6: object inner is not in DOCUMENT\n"
            "tavex-gps: LISTING:7: object q is not in DOCUMENT\n"
            "tavex-gps: LISTING:8: object gone is not in DOCUMENT\n");
}

// A group whose octets the plug-in cannot decode would be left out of its block without a word:
// the listing is refused at its line before anything is written, on one job and on several.
TEST(Apply, RefusesGroupsThePluginCannotDecode) {
  struct Case {
    const char* Group;
    const char* Name;
  };
  const Case cases[] = {
      {"VPMesh ff ff", "VPMesh"},
      {"VPPoint", "VPPoint"},
      {"VPGlobal 04 03 00", "VPGlobal"},
      {"VPLine 94 18 02 09", "VPLine"},
  };
  const std::string document =
      "<m>\n  <o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin></o>\n"
      "  <o id='b'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin></o>\n</m>\n";
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.Group);
    const std::string listing = std::string("object a\nVPMesh 84 01 ff 00 00\nobject b\n  ") + bad.Group + "\n";
    const Applied applied = Apply(document, listing);
    EXPECT_EQ(applied.Result.Status, 1);
    EXPECT_EQ(applied.Result.Output, "");
    EXPECT_EQ(applied.Errors, std::string("tavex-gps: LISTING:4: ") + bad.Name +
                                  " of object \"b\": the plug-in cannot decode its octets, and would leave the group "
                                  "out of the block\n");
    const ScratchDirectory directory;
    const ToolResult jobs = RunTool({"apply", "--jobs", "4", directory.Write("model.xml", document), "-"}, listing);
    EXPECT_EQ(jobs.Status, 1);
    EXPECT_EQ(jobs.Output, "");
    EXPECT_TRUE(jobs.Errors.starts_with("tavex-gps: <stdin>:4: ")) << jobs.Errors;
  }
}

// The scanner looks for markup in the bytes: a document in an encoding where a byte that looks
// like '<', '>' or a quote may be part of another character is refused, and nothing written.
// Encodings whose ASCII bytes always stand for themselves, of one byte a character or more, do.
TEST(Apply, RefusesEncodingsWhereAsciiBytesMayBePartsOfOtherCharacters) {
  const std::string byteOrderMarked[] = {std::string("\xff\xfe<\0m\0/\0>\0", 10),
                                         std::string("\xfe\xff\0<\0m\0/\0>", 10)};
  const std::string declared[] = {
      "<?xml version='1.0' encoding='Shift_JIS'?><m/>",
      "<?xml version='1.0' encoding='Big5'?><m/>",
      "<?xml version='1.0' encoding='ISO-2022-JP'?><m/>",
      "<?xml version='1.0' encoding='UTF-7'?><m/>",
  };
  const auto expectRefused = [](const std::string& iDocument) {
    const Applied applied = Apply(iDocument, "");
    EXPECT_EQ(applied.Result.Status, 1);
    EXPECT_EQ(applied.Result.Output, "");
    EXPECT_NE(applied.Errors.find("; apply edits documents in UTF-8 or in encodings whose ASCII bytes always stand for "
                                  "themselves\n"),
              std::string::npos)
        << applied.Errors;
    EXPECT_TRUE(applied.Errors.starts_with("tavex-gps: DOCUMENT:1:")) << applied.Errors;
  };
  for (const std::string& document : byteOrderMarked) expectRefused(document);
  TAVEX_SKIP_UNDER_WINE(kWineReadsOnlyUnicode);
  for (const std::string& document : declared) expectRefused(document);
  for (const char* encoding : {"US-ASCII", "ISO-8859-15", "windows-1252", "KOI8-R", "EUC-JP"}) {
    const std::string document = std::string("<?xml version='1.0' encoding='") + encoding + "'?>\n<o id='a'/>\n";
    const Applied applied = Apply(document, "object a\nVPMesh 84 02 80\n");
    EXPECT_EQ(applied.Result.Status, 0) << encoding << ": " << applied.Errors;
    EXPECT_EQ(applied.Result.Output, document.substr(0, document.size() - 3) +
                                         ">\n  " TAVEX_BLOCK_START
                                         "\n    <plugin:VPMesh Color=\"80\"/>\n  </Plugin>\n</o>\n");
  }
}

// A generated model of some thousands of objects, over half a megabyte, so that tags and blocks
// straddle the chunks in which apply reads; and a listing of a third of its objects.
struct Model {
  std::string Document;
  std::string Listing;
  std::vector<std::string> Ids;
  std::vector<bool> Listed;
};

Model MakeModel(std::uint32_t iSeed, int iObjects) {
  std::mt19937 random(iSeed);
  const auto pick = [&random](const auto& iChoices) { return iChoices[random() % std::size(iChoices)]; };
  static constexpr const char* kElements[] = {
      "<VPMesh Color='c0c0c0'/>", "<plugin:VPLine LineType='DASHED' Width='0.5'/>", "<VPGlobal Show='false'/>",
      "<VPPoint Symbol='STAR' Color='ff0000'/>", "<VPEdge LineType='SOLID' Width='0.25' Color='000000'/>"};
  static constexpr const char* kGroups[] = {"VPMesh 84 01 12 34 56", "VPGlobal 84 03 00", "VPGlobal 84 09 00",
                                            "VPLine 84 18 03 02",    "VPPoint 84 04 07",  "VPAsm 84 29 ff ff 00 03 09",
                                            "VPMesh 84 00"};
  static constexpr const char* kNoise[] = {
      "    <!-- <Plugin name=\"GraphicPropertySet\"><VPMesh Color='ff0000'/></Plugin> -->\n",
      "    <Note><![CDATA[</Object><Plugin name=\"GraphicPropertySet\">]]></Note>\n",
      "    <Geometry ref='geo.brep' note='a > b'/>\n",
      "    <?cad keep <Object id='x'/> ?>\n",
      "",
      "    <Geometry\n      ref = \"g&amp;h\"\tlod='&#50;' />\n",
      "    <Plugin name='MaterialSet'><m density='1'/></Plugin >\n",
      "    <Part id='&e;'/>&e;\n",
      "    <x:Plugin xmlns:x='urn:x' name='GraphicPropertySet'><VPMesh Color='ff'/></x:Plugin>\n",
      "    <Empty></Empty >\n"};
  // A block's tags as documents may spell them.
  static constexpr const char* kBlockStarts[] = {"<Plugin name=\"GraphicPropertySet\">",
                                                 "<Plugin name='Graphic&#80;ropertySet'>",
                                                 "<Plugin\r\n      name = \"GraphicPropertySet\" xmlns:q='urn:q'\t>"};
  static constexpr const char* kBlockEnds[] = {"</Plugin>", "</Plugin\n    >"};
  Model model;
  model.Document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE Tavex [\n  <!ENTITY e 'part'> <!-- ]> <Object id='o1'> -->\n  <?note ]> ?>\n"
      "  <!ATTLIST Object type CDATA 'Solid' note CDATA \"]>'\">\n]>\n<Tavex xmlns:plugin=\"urn:p\">\n";
  for (int i = 0; i < iObjects; ++i) {
    const std::string id = "o" + std::to_string(i);
    model.Ids.push_back(id);
    switch (random() % 3) {
      case 0: model.Document += "  <Object id=\"" + id + "\" type=\"Solid\"/>\n"; break;
      case 1: model.Document += "  <Object id=\"" + id + "\">\n" + pick(kNoise) + "  </Object>\n"; break;
      default:
        model.Document += "  <Object id=\"" + id + "\">\n" + pick(kNoise) + "    " + pick(kBlockStarts);
        for (auto element = random() % 3; element < 3; ++element)
          model.Document += "\n      " + std::string(pick(kElements));
        model.Document += "\n    " + std::string(pick(kBlockEnds)) + "\n" + pick(kNoise) + "  </Object>\n";
    }
    model.Listed.push_back(random() % 3 == 0);
    if (!model.Listed.back()) continue;
    model.Listing += "object " + id + "\n";
    std::vector<std::string> groups;
    for (auto group = random() % 3; group < 2; ++group) groups.push_back(pick(kGroups));
    for (std::size_t group = 0; group < groups.size(); ++group) {
      // A group once an object.
      const std::string name = groups[group].substr(0, groups[group].find(' '));
      bool twice = false;
      for (std::size_t before = 0; before < group; ++before) twice = twice || groups[before].starts_with(name + " ");
      if (!twice) model.Listing += groups[group] + "\n";
    }
  }
  model.Document += "</Tavex>\n";
  return model;
}

// What load prints for each object id: the group lines of each of its blocks, in order.
std::map<std::string, std::vector<std::string>> LoadedBlocks(const std::string& iDocument) {
  const auto loaded = RunTool({"load"}, iDocument);
  EXPECT_EQ(loaded.Status, 0) << loaded.Errors;
  std::map<std::string, std::vector<std::string>> blocks;
  std::vector<std::string>* object = nullptr;
  std::size_t start = 0;
  for (std::size_t end = loaded.Output.find('\n'); end != std::string::npos; end = loaded.Output.find('\n', start)) {
    const std::string line = loaded.Output.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("object ")) {
      object = &blocks[line.substr(7)];
      object->emplace_back();
    } else if (object != nullptr) {
      object->back() += line + "\n";
    }
  }
  return blocks;
}

// load of the applied document gives, for each listed object, what load gives of what save writes
// for the listing, and for every other object what load gives of the original document; with an
// empty listing the model comes out byte for byte, with line feeds and with CR LF.
// A path of 300 characters, past Windows' MAX_PATH of 260: the document is read, edited in place
// through a temporary file beside it, and its listing read, as any other.
TEST(Apply, InPlaceInADirectoryOfALongPath) {
  const ScratchDirectory directory;
  std::string folder = directory.Path();
  for (const char letter : {'a', 'b', 'c', 'd'}) {
    folder += "/" + std::string(70, letter);
    ASSERT_TRUE(std::filesystem::create_directory(folder)) << folder;
  }
  const std::string document = folder + "/model.xml";
  const std::string listing = folder + "/edits.txt";
  ASSERT_GE(document.size(), 300u);
  std::ofstream(document, std::ios::binary) << "<m><Object id=\"a\"/></m>\n";
  std::ofstream(listing, std::ios::binary) << "object a\nVPMesh 84 01 ff 00 00\n";
  const auto applied = RunTool({"apply", "--in-place", document, listing});
  ASSERT_EQ(applied.Status, 0) << applied.Errors;
  const auto loaded = RunTool({"load", document});
  EXPECT_EQ(loaded.Status, 0) << loaded.Errors;
  EXPECT_EQ(loaded.Output, "object a\nVPMesh 84 01 ff 00 00\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST(Apply, ChangesTheListedObjectsAndNothingElse) {
  TAVEX_SKIP_UNDER_WINE(std::string(kWineReadsNoDoctype) + ", and the model has one");
  for (const std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const Model model = MakeModel(seed, 5000);
    ASSERT_GT(model.Document.size(), std::size_t{600} << 10);
    for (const std::string& document : {model.Document, WithCrLf(model.Document)}) {
      EXPECT_TRUE(Apply(document, "").Result.Output == document);
    }
    const Applied applied = Apply(model.Document, model.Listing);
    ASSERT_EQ(applied.Result.Status, 0) << applied.Errors;
    EXPECT_EQ(applied.Errors, "");
    const auto saved = RunTool({"save"}, model.Listing);
    ASSERT_EQ(saved.Status, 0) << saved.Errors;

    const auto after = LoadedBlocks(applied.Result.Output);
    const auto before = LoadedBlocks(model.Document);
    const auto wanted = LoadedBlocks(saved.Output);
    const auto blocksOf = [](const std::map<std::string, std::vector<std::string>>& iBlocks, const std::string& iId) {
      const auto found = iBlocks.find(iId);
      return found != iBlocks.end() ? found->second : std::vector<std::string>();
    };
    std::size_t changed = 0;
    for (std::size_t i = 0; i < model.Ids.size(); ++i) {
      const std::string& id = model.Ids[i];
      const auto expected = model.Listed[i] ? blocksOf(wanted, id) : blocksOf(before, id);
      EXPECT_EQ(blocksOf(after, id), expected) << id;
      changed += blocksOf(after, id) != blocksOf(before, id) ? 1u : 0u;
    }
    EXPECT_GT(changed, model.Ids.size() / 5);
  }
}

// iDocument with the ids of its objects taken away, so that load knows their blocks by number.
std::string WithoutIds(const std::string& iDocument) {
  std::string document;
  std::size_t copied = 0;
  for (std::size_t at = iDocument.find("<Object id=\""); at != std::string::npos;
       at = iDocument.find("<Object id=\"", copied)) {
    document.append(iDocument, copied, at + 7 - copied);
    copied = iDocument.find('"', at + 12) + 1;
  }
  return document.append(iDocument, copied);
}

// What load prints of a generated model, applied to it, changes nothing, on one job and on eight:
// the empty blocks stay, and so do those whose save would write more (LineType="SOLID").
TEST(Apply, WhatWasLoadedAppliedChangesNothing) {
  const std::string generated = TavexToolTest::GeneratedModel(100000);
  const ScratchDirectory directory;
  for (const auto& [name, text] : {std::pair{"ids", generated}, std::pair{"numbers", WithoutIds(generated)}}) {
    SCOPED_TRACE(name);
    const std::string document = directory.Write(std::string(name) + ".xml", text);
    const auto loaded = RunTool({"load", "--jobs", "8", document});
    ASSERT_EQ(loaded.Status, 0) << loaded.Errors;
    const std::string listing = directory.Write(std::string(name) + ".txt", loaded.Output);
    const char* last = name == std::string("ids") ? "\nobject part-100000\n" : "\nobject 100000\n";
    ASSERT_NE(loaded.Output.find(last), std::string::npos);
    for (const char* jobs : {"1", "8"}) {
      const auto applied = RunTool({"apply", "--quiet", "--jobs", jobs, document, listing});
      EXPECT_EQ(applied.Status, 0) << applied.Errors;
      EXPECT_TRUE(applied.Output == text) << jobs << " jobs";
    }
  }
}

// Memory does not grow with the document: the peak for a document ten times as large, with the
// same listing, stays within a little of the smaller one's.
TEST(Apply, KeepsMemoryFlatInTheDocumentsSize) {
  TAVEX_SKIP_UNDER_SANITIZERS();
  const ScratchDirectory directory;
  const std::string listing = directory.Write("props.txt", "object o7\nVPMesh 84 01 00 00 ff\nobject o8\n");
  const auto peakFor = [&](int iObjects) {
    // Written line by line, never held whole: the tool begins as a copy of this process, so what
    // the test holds when it starts the tool would count as the tool's.
    const std::string path = directory.Path() + "/model.xml";
    {
      std::ofstream document(path, std::ios::binary);
      document << "<m>\n";
      for (int i = 0; i < iObjects; ++i) {
        document << "  <o id='o" << i % 1000
                 << "'><Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/></Plugin></o>\n";
      }
      document << "</m>\n";
    }
    TavexToolTest::ToolCall call;
    // Jobs hold a few pieces each. Small pieces fill them all in both documents, so that the
    // margin measures growth with the document, not how many pieces a busy machine let pile up.
    call.Arguments = {"apply", "--jobs", "4", "--chunk-size", "65536", path, listing};
    const auto result = RunTool(call);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    return result.PeakKilobytes;
  };
  const long small = peakFor(50000);
  const long large = peakFor(500000);
  EXPECT_LE(large, small + 2048 + TavexToolTest::RunToRunPeakKilobytes())
      << "peak " << large << " KiB against " << small << " KiB for a tenth of the objects";
}

}  // namespace
