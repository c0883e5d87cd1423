// tavex-gps save and load: the document that save writes, and what load takes from any document.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "PlatformSkip.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::ComparableMessages;
using TavexToolTest::kWineReadsNoDoctype;
using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolCall;

constexpr const char* kBlockStart =
    "<Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"http://tavex.example.org/xsd/Tavex.xsd\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";

// One object of each kind that a save writes: with a block, without one (no group, or no group
// that the block carries), and with an id that needs escaping.
TEST(Save, WritesOneObjectElementPerObject) {
  const std::string listing =
      "object wall-1\nVPGlobal 84 0b 00\nVPMesh 84 03 12 34 56 80\nVPLine 84 18 03 02\n"
      "object empty\n"
      "object shown\nVPGlobal 84 03 00\n"
      "object a&b<\"c\">\nVPPoint 84 05 ff 00 00 07\n";
  const auto result = RunTool({"save"}, listing);
  ASSERT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Errors, "");
  EXPECT_EQ(result.Output, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Objects>\n"
                                       "  <Object id=\"wall-1\">\n    ") +
                               kBlockStart +
                               "\n"
                               "      <plugin:VPGlobal Show=\"false\" Pick=\"true\"/>\n"
                               "      <plugin:VPMesh Color=\"12345680\"/>\n"
                               "      <plugin:VPLine LineType=\"DASHED\" Width=\"0.18\"/>\n"
                               "    </Plugin>\n"
                               "  </Object>\n"
                               "  <Object id=\"empty\">\n"
                               "  </Object>\n"
                               "  <Object id=\"shown\">\n"
                               "  </Object>\n"
                               "  <Object id=\"a&amp;b&lt;&quot;c&quot;&gt;\">\n    " +
                               kBlockStart +
                               "\n"
                               "      <plugin:VPPoint Symbol=\"STAR\" Color=\"ff0000\"/>\n"
                               "    </Plugin>\n"
                               "  </Object>\n"
                               "</Objects>\n");
}

TEST(Save, OfNothingIsAnEmptyDocument) {
  const auto result = RunTool({"save"}, "# no objects\n");
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Output, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Objects>\n</Objects>\n");
}

struct RoundTripCase {
  const char* Name;
  const char* Listing;
  const char* Loaded;  // what load gives back from the saved document
};

// Names the case in test listings, in place of its bytes.
void PrintTo(const RoundTripCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// save | load gives back the listing, up to what the block does not carry: objects without a
// block, unnamed numbers, legacy forms and the VPGlobal octets that only pass through the codec.
const RoundTripCase kRoundTrips[] = {
    {"EveryGroup",
     "object a\nVPGlobal 84 2b 00\nVPMesh 84 03 12 34 56 80\nVPEdge 84 19 00 80 ff 02 05\nVPLine 84 18 07 3f\n"
     "VPPoint 84 05 ff 00 00 09\nVPAsm 84 29 ff ff 00 03 09\n",
     "object a\nVPGlobal 84 2b 00\nVPMesh 84 03 12 34 56 80\nVPEdge 84 19 00 80 ff 02 05\nVPLine 84 18 07 3f\n"
     "VPPoint 84 05 ff 00 00 09\nVPAsm 84 29 ff ff 00 03 09\n"},
    {"ManyObjectsInOrder",
     "object 3\nVPMesh 84 01 00 00 01\nobject 1\nVPMesh 84 01 00 00 02\nobject 2\nVPMesh 84 02 7f\n",
     "object 3\nVPMesh 84 01 00 00 01\nobject 1\nVPMesh 84 01 00 00 02\nobject 2\nVPMesh 84 02 7f\n"},
    {"ObjectsWithoutBlockVanish", "object a\nobject b\nVPGlobal 84 03 00\nobject c\nVPMesh 84 00\n", ""},
    {"HiddenOnly", "object h\nVPGlobal 84 09 00\n", "object h\nVPGlobal 84 09 00\n"},
    {"HiddenByTheOtherBit", "object h\nVPGlobal 84 13 00\n", "object h\nVPGlobal 84 0b 00\n"},
    {"LegacyGlobal", "object h\nVPGlobal 81 c0 91\n", "object h\nVPGlobal 84 2b 00\n"},
    {"LegacyElement", "object e\nVPAsm 82 39 01 02 03 04 05 01\n", "object e\nVPAsm 84 39 01 02 03 04 05 19\n"},
    {"UnicodeId", "object T\xc3\xbcr-\xe2\x82\xac\nVPPoint 84 04 01\n",
     "object T\xc3\xbcr-\xe2\x82\xac\nVPPoint 84 04 01\n"},
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ThroughSaveAndLoad) {
  const RoundTripCase& trip = GetParam();
  const auto saved = RunTool({"save"}, trip.Listing);
  ASSERT_EQ(saved.Status, 0) << saved.Errors;
  const auto loaded = RunTool({"load"}, saved.Output);
  EXPECT_EQ(loaded.Status, 0) << loaded.Errors;
  EXPECT_EQ(loaded.Errors, "");
  EXPECT_EQ(loaded.Output, trip.Loaded);
}

INSTANTIATE_TEST_SUITE_P(Listings, RoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

struct LoadCase {
  const char* Name;
  const char* Document;
  const char* Listing;
  const char* Errors;  // with FILE for the input's name
};

void PrintTo(const LoadCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

constexpr const char* kUnknown = "Drop23 KELTavexGraphicProperty load not yet implemented ";

const LoadCase kLoadCases[] = {
    {"ParentIdOrPosition",
     "<m><o id='A'><Plugin name='GraphicPropertySet'><VPMesh Color='00ff00'/></Plugin></o>"
     "<o><Plugin name='GraphicPropertySet'><VPPoint Symbol='STAR'/></Plugin></o>"
     "<o id=''><Plugin name='GraphicPropertySet'><VPPoint Symbol='DOT'/></Plugin></o>"
     "<Plugin name='GraphicPropertySet'><VPMesh Color='01'/></Plugin></m>",
     "object A\nVPMesh 84 01 00 ff 00\nobject 2\nVPPoint 84 04 07\nobject 3\nVPPoint 84 04 08\nobject 4\nVPMesh 84 02 "
     "01\n",
     ""},
    {"OtherBlocksAndElementsSkipped",
     "<m><Plugin name='Other'><VPMesh Color='ff0000'/></Plugin><VPMesh Color='ff0000'/>"
     "<o id='x'><Plugin><VPMesh Color='ff0000'/></Plugin><q:Plugin xmlns:q='urn:q' name='GraphicPropertySet'>"
     "<VPMesh Color='ff0000'/></q:Plugin><Plugin name='GraphicPropertySet'><VPMesh Color='0000ff'/></Plugin></o></m>",
     "object x\nVPMesh 84 01 00 00 ff\n", ""},
    {"ChildrenOnlyByLocalName",
     "<o id='c' xmlns:p='urn:p' xmlns:other='urn:o'><Plugin name='GraphicPropertySet'>"
     "<p:VPLine LineType='DOTTED' Width='0.5'><VPMesh Color='ffffff'/></p:VPLine>"
     "<other:VPMesh Color='102030'/><VPPoint p:Symbol='STAR' Symbol='CROSS'/></Plugin></o>",
     "object c\nVPLine 84 18 02 05\nVPMesh 84 01 10 20 30\nVPPoint 84 04 01\n", ""},
    {"ForeignElementsGetThePluginsMessage",
     "<o id='f'><Plugin name='GraphicPropertySet'><VPFace/><x:VPMesh xmlns:x='urn:x' Color='ff0000'/></Plugin></o>",
     "object f\nVPMesh 84 01 ff 00 00\n",
     "Drop23 KELTavexGraphicProperty load not yet implemented VPFace\n"
     "Drop23 KELTavexGraphicProperty load not yet implemented VPFace\n"},
    {"IdThatAListingCannotCarry", "<o id='a b#c'><Plugin name='GraphicPropertySet'><VPMesh Color='ff'/></Plugin></o>",
     "object a\xef\xbf\xbd"
     "b\xef\xbf\xbd"
     "c\nVPMesh 84 02 ff\n",
     "tavex-gps: FILE:1:48: the id \"a b#c\" holds white space, a control character or '#'; each is printed as "
     "U+FFFD\n"},
    {"ReferencesInAttributes",
     "<!DOCTYPE o [<!ENTITY s 'STAR'>]><o id='&#x41;&amp;B'><Plugin name='GraphicPropertySet'>"
     "<VPPoint Symbol='&s;' Color='&#x66;f0000'/></Plugin></o>",
     "object A&B\nVPPoint 84 05 ff 00 00 07\n", ""},
};

class Load : public testing::TestWithParam<LoadCase> {};

TEST_P(Load, TakesTheGraphicPropertyBlocks) {
  const LoadCase& load = GetParam();
  TAVEX_SKIP_DOCTYPE_UNDER_WINE(load.Document);
  const ScratchDirectory directory;
  const std::string path = directory.Write("model.xml", load.Document);
  const auto result = RunTool({"load", path});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Output, load.Listing);
  std::string errors = load.Errors;
  if (const std::size_t file = errors.find("FILE"); file != std::string::npos) errors.replace(file, 4, path);
  EXPECT_EQ(ComparableMessages(result.Errors), ComparableMessages(errors));
}

INSTANTIATE_TEST_SUITE_P(Documents, Load, testing::ValuesIn(kLoadCases),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

struct BadDocumentCase {
  const char* Name;
  const char* Document;
  const char* Listing;  // printed before the error
  const char* Error;    // after "tavex-gps: <stdin>:"
};

void PrintTo(const BadDocumentCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

// Ten levels of entities each ten times the one below: a billion copies of a short text.
#define TAVEX_ENTITY_BOMB                                                                      \
  "<!DOCTYPE m [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>\n"              \
  "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>\n" \
  "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>\n" \
  "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>\n" \
  "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'><!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]>\n"

#define TAVEX_BLOCK(id, color) \
  "<o id='" id "'><Plugin name='GraphicPropertySet'><VPMesh Color='" color "'/></Plugin></o>"

constexpr const char* kBombRefused =
    "entity references expand without bound (an entity that refers to itself, or nested entities that "
    "multiply their text); the document is refused\n";

// Loads iDocument from standard input, with a time limit that a parse without bound would pass.
TavexToolTest::ToolResult LoadWithinTime(std::string iDocument) {
  ToolCall call;
  call.Arguments = {"load"};
  call.Input = std::move(iDocument);
  call.Timeout = std::chrono::seconds(20);
  return RunTool(call);
}

const BadDocumentCase kBadDocuments[] = {
    {"Empty", "", "", "1:1: Document is empty\n"},
    {"TagMismatch", "<m>" TAVEX_BLOCK("a", "ff0000") "\n" TAVEX_BLOCK("b", "00ff00") "\n</n>",
     "object a\nVPMesh 84 01 ff 00 00\nobject b\nVPMesh 84 01 00 ff 00\n",
     "3:5: Opening and ending tag mismatch: m line 1 and n\n"},
    {"EndsEarly", "<m>" TAVEX_BLOCK("a", "ff0000") "<o id='b'><Plugin name='GraphicPropertySet'><VPMesh Color=",
     "object a\nVPMesh 84 01 ff 00 00\n", "1:143: AttValue: \" or ' expected\n"},
    {"TwoRoots", TAVEX_BLOCK("a", "ff0000") TAVEX_BLOCK("b", "ff0000"), "object a\nVPMesh 84 01 ff 00 00\n",
     "1:82: Extra content at the end of the document\n"},
    {"UndefinedEntity", "<m>" TAVEX_BLOCK("a", "&u;") "</m>", "", "1:66: Entity 'u' not defined\n"},
    {"EntityBombInContent",
     TAVEX_ENTITY_BOMB "<m>" TAVEX_BLOCK("a", "ff0000") "<t>&i;</t>" TAVEX_BLOCK("b", "ff0000") "</m>",
     "object a\nVPMesh 84 01 ff 00 00\n", ""},
    {"EntityBombInAttribute", TAVEX_ENTITY_BOMB "<m>" TAVEX_BLOCK("a", "ff0000") TAVEX_BLOCK("&i;", "ff0000") "</m>",
     "object a\nVPMesh 84 01 ff 00 00\n", ""},
    {"EntityLoop", "<!DOCTYPE m [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><m><t>&a;</t></m>", "", ""},
    {"EndsInsideATag", "<m>" TAVEX_BLOCK("a", "ff0000") "\n<o id='b'", "object a\nVPMesh 84 01 ff 00 00\n",
     "2:10: attributes construct error\n"},
};

// An attribute value past libxml2's limit of 10,000,000 bytes is refused on every system, where
// the value stands, after what came before; the block it stands in is not printed.
TEST(BadDocuments, AttributeValueOverTheLimit) {
  std::string block = TAVEX_BLOCK("c", "COLOR");
  block.replace(block.find("COLOR"), 5, std::string(30000000, 'f'));
  const std::string document =
      "<m>" TAVEX_BLOCK("a", "ff0000") "\n" TAVEX_BLOCK("b", "ff0000") "\n" + block + "\n</m>\n";
  const auto result = LoadWithinTime(document);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, "object a\nVPMesh 84 01 ff 00 00\nobject b\nVPMesh 84 01 ff 00 00\n");
  EXPECT_EQ(ComparableMessages(result.Errors),
            ComparableMessages("tavex-gps: <stdin>:3:10000061: AttValue length too long\n"));
}

// A document that ends in the middle of a tag says so under XmlLite, which names the character it
// missed there.
TEST(BadDocuments, EndingInsideATagIsSaidSo) {
  if (!TavexToolTest::ToolRunsUnderWine()) GTEST_SKIP() << "libxml2 words the message its own way";
  for (const char* document : {"<m>\n<o", "<m>\n<o ", "<m>\n<o id", "<m>\n<o id='1'", "<m>\n</m"}) {
    const auto result = LoadWithinTime(document);
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(result.Errors.starts_with("tavex-gps: <stdin>:2:")) << result.Errors;
    EXPECT_TRUE(result.Errors.ends_with(": the document ends inside a tag\n")) << document << ": " << result.Errors;
  }
}

class BadDocument : public testing::TestWithParam<BadDocumentCase> {};

// Malformed XML stops the load with status 1 and a message naming line and column; what was
// printed before stays, and nothing after the error is read. apply reports it alike, after a part
// of the document, which it leaves unfinished.
TEST_P(BadDocument, IsReportedWithItsPlace) {
  const BadDocumentCase& bad = GetParam();
  TAVEX_SKIP_DOCTYPE_UNDER_WINE(bad.Document);
  if (std::string_view(bad.Name) == "UndefinedEntity") {
    TAVEX_SKIP_UNDER_WINE("wine's XmlLite reads a reference to an undeclared entity as nothing");
  }
  const auto result = LoadWithinTime(bad.Document);
  EXPECT_FALSE(result.Hung);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Output, bad.Listing);
  ASSERT_TRUE(result.Errors.starts_with("tavex-gps: <stdin>:")) << result.Errors;
  const std::string message = result.Errors.substr(19);
  if (*bad.Error != '\0') {
    EXPECT_EQ(ComparableMessages(result.Errors), ComparableMessages(std::string("tavex-gps: <stdin>:") + bad.Error));
  } else {
    // The place of an entity refusal is where the parser stood on the reference's line.
    EXPECT_TRUE(message.ends_with(kBombRefused)) << message;
  }

  ToolCall apply;
  apply.Arguments = {"apply", "-", "/dev/null"};
  apply.Input = bad.Document;
  apply.Timeout = std::chrono::seconds(20);
  const auto applied = RunTool(apply);
  EXPECT_FALSE(applied.Hung);
  EXPECT_EQ(applied.Status, 1);
  EXPECT_EQ(applied.Errors, result.Errors);
  const std::string document = bad.Document;
  EXPECT_TRUE(document.starts_with(applied.Output)) << applied.Output;
  EXPECT_TRUE(document.empty() || applied.Output.size() < document.size()) << applied.Output;
}

INSTANTIATE_TEST_SUITE_P(Documents, BadDocument, testing::ValuesIn(kBadDocuments),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// A document cut inside a block: that block's object is not printed, in any form and on any
// number of jobs, so that what the load of a cut document prints never has apply remove what the
// rest of the block holds. What came before is printed as from a document cut before the block.
void ExpectCutBlockUnprinted(const std::string& iWhole, std::size_t iCutAt, std::size_t iBlockAt) {
  const ScratchDirectory directory;
  const std::string wholePath = directory.Write("whole.xml", iWhole);
  const std::string cutPath = directory.Write("cut.xml", iWhole.substr(0, iCutAt));
  const std::string beforePath = directory.Write("before.xml", iWhole.substr(0, iBlockAt));
  for (const char* format : {"text", "json", "csv"}) {
    const auto before = RunTool({"load", "--format", format, beforePath});
    for (const char* jobs : {"1", "8"}) {
      const auto loaded = RunTool({"load", "--format", format, "--jobs", jobs, "--chunk-size", "16", cutPath});
      EXPECT_EQ(loaded.Status, 1);
      EXPECT_TRUE(loaded.Output == before.Output) << format << " on " << jobs << " jobs: " << loaded.Output;
    }
  }
  const auto loaded = RunTool({"load", cutPath});
  const auto applied = RunTool({"apply", wholePath, "-"}, loaded.Output);
  EXPECT_EQ(applied.Status, 0) << applied.Errors;
  EXPECT_TRUE(applied.Output == iWhole);
}

TEST(BadDocuments, ACutBlockIsNotPrinted) {
  const std::string whole =
      "<m>\n  " TAVEX_BLOCK("a", "ff0000") "\n  <o id='b'><Plugin name='GraphicPropertySet'>\n"
      "    <VPGlobal Show='false'/>\n    <VPMesh Color='00ff00'/>\n    <VPLine Width='1'/>\n  </Plugin></o>\n"
      "  <o><Plugin name='GraphicPropertySet'><VPPoint Symbol='DOT'/><VPMesh Color='ff'/></Plugin></o>\n</m>\n";
  struct Cut {
    const char* After;        // the cut comes after the first of these
    const char* BlockBefore;  // where the block that it cuts begins
  };
  const Cut cuts[] = {
      {"<o id='b'><Plugin name='GraphicPropertySet'>", "<o id='b'>"},
      {"<VPGlobal Show='false'/>", "<o id='b'>"},
      {"<VPLine Wid", "<o id='b'>"},
      {"<VPLine Width='1'/>\n  </Plug", "<o id='b'>"},
      {"<VPPoint Symbol='DOT'/>", "<o><Plugin"},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.After);
    ExpectCutBlockUnprinted(whole, whole.find(cut.After) + std::strlen(cut.After), whole.find(cut.BlockBefore));
  }
  // The same halfway through the generated model of 100,000 objects, after a block's first child.
  const std::string generated = TavexToolTest::GeneratedModel(100000);
  const std::size_t block = generated.find("<Object id=", generated.size() / 2);
  const std::size_t child = generated.find("<plugin:", generated.find("\"GraphicPropertySet\"", block));
  ExpectCutBlockUnprinted(generated, generated.find("/>", child) + 2, block);
}

// A block that defines more properties than there are groups is printed as far as the input
// goes, as a block of any number of elements takes no more memory than one: what it prints gives
// a group twice, which apply refuses before writing anything.
TEST(BadDocuments, ACutBlockOfManyDefinitionsCannotBeApplied) {
  std::string document = "<m><o id='c'><Plugin name='GraphicPropertySet'>";
  for (int i = 0; i < 7; ++i) document += "<VPMesh Color='ff'/>";
  const auto loaded = LoadWithinTime(document);
  EXPECT_EQ(loaded.Status, 1);
  EXPECT_TRUE(loaded.Output.starts_with("object c\nVPMesh 84 02 ff\nVPMesh 84 02 ff\n")) << loaded.Output;
  const ScratchDirectory directory;
  const auto applied =
      RunTool({"apply", directory.Write("whole.xml", document + "</Plugin></o></m>"), "-"}, loaded.Output);
  EXPECT_EQ(applied.Status, 1);
  EXPECT_EQ(applied.Output, "");
  EXPECT_EQ(applied.Errors, "tavex-gps: <stdin>:3: VPMesh given twice in one object (first on line 2)\n");
}

// One large entity referred to many times: each reference is cheap to write and costly to go
// through, so without a bound the work grows with the product of the two. Both in content and in
// an attribute the load is refused at once, after what came before.
TEST(Load, RefusesOneLargeEntityReferredToOftenAtOnce) {
  TAVEX_SKIP_UNDER_WINE(kWineReadsNoDoctype);
  std::string references;
  for (int i = 0; i < 100000; ++i) references += "&e;";
  const std::string declaration = "<!DOCTYPE m [<!ENTITY e '" + std::string(100000, 'x') + "'>]>\n";
  const std::string documents[] = {
      declaration + "<m>" TAVEX_BLOCK("a", "ff0000") "<t>" + references + "</t>" TAVEX_BLOCK("b", "ff0000") "</m>",
      declaration + "<m>" TAVEX_BLOCK("a", "ff0000") "<t v='" + references + "'/>" TAVEX_BLOCK("b", "ff0000") "</m>"};
  for (const std::string& document : documents) {
    const auto result = LoadWithinTime(document);
    EXPECT_FALSE(result.Hung);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Output, "object a\nVPMesh 84 01 ff 00 00\n");
    EXPECT_TRUE(result.Errors.ends_with(kBombRefused)) << result.Errors;
  }
}

// What the parser itself accepts loads: nested entities referred to a few hundred times in one
// attribute expand to about 100 KB from a document of under 2 KB, far from any bomb, and a value
// made of entities within entities resolves to the text they spell.
TEST(Load, TakesAttributesOfNestedEntitiesThatTheParserAccepts) {
  TAVEX_SKIP_UNDER_WINE(kWineReadsNoDoctype);
  std::string references;
  for (int i = 0; i < 450; ++i) references += "&d;";
  const std::string document =
      "<!DOCTYPE o [<!ENTITY f '" + std::string(55, 'f') +
      "'><!ENTITY e '&f;&f;'><!ENTITY d '&e;&e;'><!ENTITY r 'ff'><!ENTITY red '&r;&#38;#48;000'>]>\n"
      "<o id='n&amp;&#x41;'><Plugin name='GraphicPropertySet'><VPMesh Note='" +
      references + "' Color='&red;'/></Plugin></o>\n";
  const auto result = LoadWithinTime(document);
  EXPECT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Output, "object n&A\nVPMesh 84 01 ff 00 00\n");
  EXPECT_EQ(result.Errors, "");
}

// Memory does not grow with the document, also when one block holds a great many elements: the
// peak for a block ten times as large stays within a little of the smaller one's.
TEST(Load, KeepsMemoryFlatForABlockOfManyElements) {
  TAVEX_SKIP_UNDER_SANITIZERS();
  const ScratchDirectory directory;
  const auto peakFor = [&directory](int iElements) {
    // From a file, and made before the tool starts: the tool begins as a copy of this process, so
    // what the test holds at that moment would count as the tool's.
    std::string path;
    {
      std::string document = "<m><o id='a'><Plugin name='GraphicPropertySet'>";
      for (int i = 0; i < iElements; ++i) document += "<VPMesh Color='ff0000'/>";
      document += "</Plugin></o></m>";
      path = directory.Write("block.xml", document);
    }
    const auto result = RunTool({"load", path});
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Output.size(),
              std::string("object a\n").size() + std::size_t{22} * static_cast<std::size_t>(iElements));
    return result.PeakKilobytes;
  };
  const long small = peakFor(100000);
  const long large = peakFor(1000000);
  EXPECT_LE(large, small + 2048 + TavexToolTest::RunToRunPeakKilobytes())
      << "peak " << large << " KiB against " << small << " KiB for a tenth of the elements";
}

// External entities and an external DTD are never opened: each names a FIFO without a writer, whose
// opening would block the tool until the test's time runs out.
TEST(Load, NeverOpensExternalEntities) {
  TAVEX_SKIP_UNDER_WINE(kWineReadsNoDoctype);
  const ScratchDirectory directory;
  const std::string fifo = directory.Path() + "/external";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string document = "<!DOCTYPE m SYSTEM 'file://" + fifo + "' [<!ENTITY x SYSTEM 'file://" + fifo +
                               "'><!ENTITY % p SYSTEM 'file://" + fifo +
                               "'>%p;]>\n<m>" TAVEX_BLOCK("a", "ff0000") "<t>&x;</t></m>\n";
  ToolCall call;
  call.Arguments = {"load"};
  call.Input = document;
  call.Timeout = std::chrono::seconds(20);
  const auto result = RunTool(call);
  EXPECT_FALSE(result.Hung);
  EXPECT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Output, "object a\nVPMesh 84 01 ff 00 00\n");

  call.Input = "<!DOCTYPE m [<!ENTITY x SYSTEM 'file://" + fifo + "'>]>\n<m><o id='&x;'/></m>\n";
  const auto inAttribute = RunTool(call);
  EXPECT_FALSE(inAttribute.Hung);
  EXPECT_EQ(inAttribute.Status, 1);
  EXPECT_EQ(inAttribute.Errors, "tavex-gps: <stdin>:2:14: Attribute references external entity 'x'\n");
}

}  // namespace
