// The properties in words: load --format csv writes the table of the attributes that the save path
// writes, apply takes such a table back, set edits by pattern, and diff --format csv says what changed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SeededDraw.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;
using TavexToolTest::ToolResult;

// Ids that a table must quote, one that is not ASCII, a block without groups, a block whose
// parent has no id, and a group whose element the save path writes without attributes.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Model>\n"
    " <Object id=\"wall-1\">\n"
    "  " TAVEX_BLOCK_START
    "\n"
    "   <plugin:VPGlobal Show=\"false\"/>\n"
    "   <plugin:VPMesh Color=\"ff0000\"/>\n"
    "   <plugin:VPLine LineType=\"DASHED\" Width=\"0.35\"/>\n"
    "  </Plugin>\n"
    " </Object>\n"
    " <Object id=\"a,b &quot;q&quot;\">" TAVEX_BLOCK_START
    "<plugin:VPMesh Color=\"00ff00\"/></Plugin></Object>\n"
    " <Object id=\"caf\xC3\xA9\">" TAVEX_BLOCK_START
    "</Plugin></Object>\n"
    " <Object>" TAVEX_BLOCK_START
    "<plugin:VPPoint Symbol=\"STAR\"/></Plugin></Object>\n"
    " <Object id=\"line&#10;break\">" TAVEX_BLOCK_START
    "<plugin:VPMesh/></Plugin></Object>\n"
    "</Model>\n";

// The id "line&#10;break" as a table's field. Wine's XmlLite reads a character reference to a line
// feed in an attribute value as a blank, where libxml2 and Windows' own XmlLite keep the line feed.
const std::string kLineBreakId = TavexToolTest::ToolRunsUnderWine() ? "line break" : "\"line\nbreak\"";

const std::string kTable = std::string(
                               "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n"
                               "wall-1,VPGlobal,false,,,,,\r\n"
                               "wall-1,VPMesh,,,ff0000,,,\r\n"
                               "wall-1,VPLine,,,,DASHED,0.35,\r\n"
                               "\"a,b \"\"q\"\"\",VPMesh,,,00ff00,,,\r\n"
                               "caf\xC3\xA9,,,,,,,\r\n"
                               "4,VPPoint,,,,,,STAR\r\n") +
                           kLineBreakId + ",VPMesh,,,,,,\r\n";

TEST(LoadAsTable, WritesOneRowPerGroupLineInTheSavePathsWords) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const ToolResult result = RunTool({"load", "--format", "csv", "-j", jobs, "--chunk-size", "40", "-"}, kDocument);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Output, kTable);
    EXPECT_EQ(result.Errors, "");
  }
  const ToolResult marked = RunTool({"load", "--format", "csv", "--bom"}, kDocument);
  EXPECT_EQ(marked.Output, "\xEF\xBB\xBF" + kTable);
  EXPECT_EQ(RunTool({"load", "--format", "csv"}, "<empty/>\n").Output, kTable.substr(0, kTable.find('\n') + 1));

  // A row far longer than rows usually are: an id of 120 quotes, each doubled in the table.
  std::string quotes;
  for (int n = 0; n < 120; ++n) quotes += "&quot;";
  const std::string longRow =
      "<m><o id=\"" + quotes + "\">" TAVEX_BLOCK_START "<plugin:VPMesh Color=\"0000ff\"/></Plugin></o></m>\n";
  EXPECT_EQ(RunTool({"load", "--format", "csv"}, longRow).Output,
            kTable.substr(0, kTable.find('\n') + 1) + "\"" + std::string(240, '"') + "\",VPMesh,,,0000ff,,,\r\n");
}

// The (id, group) of each line of a listing, as the table's rows must follow them: a block without
// groups gives its id alone.
std::vector<std::string> ListedRows(const std::string& iListing) {
  std::vector<std::string> rows;
  std::string id;
  bool grouped = true;
  for (std::size_t at = 0; at < iListing.size();) {
    const std::size_t end = iListing.find('\n', at);
    const std::string line = iListing.substr(at, end - at);
    at = end + 1;
    if (line.rfind("object ", 0) == 0) {
      if (!grouped) rows.push_back(id + ",");
      id = line.substr(7);
      grouped = false;
    } else {
      rows.push_back(id + "," + line.substr(0, line.find(' ')));
      grouped = true;
    }
  }
  if (!grouped) rows.push_back(id + ",");
  return rows;
}

// The first two fields of each row of a table whose ids need no quotes.
std::vector<std::string> TableRows(const std::string& iTable) {
  std::vector<std::string> rows;
  for (std::size_t at = iTable.find("\r\n") + 2; at < iTable.size();) {
    const std::size_t end = iTable.find("\r\n", at);
    const std::string row = iTable.substr(at, end - at);
    rows.push_back(row.substr(0, row.find(',', row.find(',') + 1)));
    at = end + 2;
  }
  return rows;
}

// The rows wait for many blocks to be put into words together: over several such batches, with
// blocks of every size, blocks without an id, elements the plug-in does not know inside blocks and
// cuts for jobs anywhere, every block still gives its rows in the listing's order.
TEST(LoadAsTable, FollowsTheListingOverManyBlocks) {
  std::string document = "<?xml version=\"1.0\"?>\n<Objects>\n";
  for (int object = 0; object < 700; ++object) {
    document += object % 97 == 5 ? "  <Object>" : "  <Object id=\"o-" + std::to_string(object) + "\">";
    document += TAVEX_BLOCK_START;
    if (object % 3 != 0) document += "<plugin:VPMesh Color=\"" + std::to_string(100000 + object) + "\"/>";
    if (object % 31 == 7) document += "<plugin:VPTexture/>";
    if (object % 2 == 0) document += "<plugin:VPLine LineType=\"DASHED\" Width=\"0.35\"/>";
    if (object % 5 == 1) document += "<plugin:VPPoint Symbol=\"STAR\"/>";
    document += "</Plugin></Object>\n";
  }
  document += "</Objects>\n";
  const std::vector<std::string> listed = ListedRows(RunTool({"load", "--quiet", "-"}, document).Output);
  ASSERT_EQ(listed.size(), 1050u);
  const ToolResult one = RunTool({"load", "--quiet", "--format", "csv", "-"}, document);
  EXPECT_EQ(TableRows(one.Output), listed);
  for (const char* chunk : {"200", "3000"}) {
    SCOPED_TRACE(chunk);
    const ToolResult jobs =
        RunTool({"load", "--quiet", "--format", "csv", "-j", "4", "--chunk-size", chunk, "-"}, document);
    EXPECT_EQ(jobs.Output, one.Output);
    EXPECT_EQ(jobs.Status, 0) << jobs.Errors;
  }
}

std::string ReadFile(const std::string& iPath) {
  std::ifstream file(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// iText with every occurrence of iFrom replaced by iTo.
std::string Replaced(std::string iText, const std::string& iFrom, const std::string& iTo) {
  for (std::size_t at = iText.find(iFrom); at != std::string::npos; at = iText.find(iFrom, at + iTo.size())) {
    iText.replace(at, iFrom.size(), iTo);
  }
  return iText;
}

// apply of iTable to iDocument, both files of a scratch directory; in the messages, DOCUMENT and
// TABLE stand for their paths.
ToolResult ApplyTable(const std::string& iDocument, const std::string& iTable, std::vector<std::string> iOptions = {}) {
  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", iDocument);
  const std::string table = directory.Write("props.csv", iTable);
  iOptions.insert(iOptions.begin(), "apply");
  iOptions.push_back(document);
  iOptions.push_back(table);
  ToolResult result = RunTool(iOptions);
  result.Errors = Replaced(Replaced(result.Errors, document, "DOCUMENT"), table, "TABLE");
  return result;
}

TEST(ApplyTable, OfTheDocumentsOwnTableGivesItByteForByte) {
  const std::string crLfDocument = Replaced(kDocument, "\n", "\r\n");
  for (const std::string& document :
       {kDocument, crLfDocument, ReadFile(std::string(TAVEX_EXAMPLES_DIR) + "/model.tavex.xml")}) {
    const std::string table = RunTool({"load", "--format", "csv"}, document).Output;
    for (const std::string& form : {table, "\xEF\xBB\xBF" + table, Replaced(table, "\r\n", "\n")}) {
      const ToolResult result = ApplyTable(document, form);
      EXPECT_EQ(result.Status, 0) << result.Errors;
      EXPECT_TRUE(result.Output == document) << result.Output;
    }
  }
}

TEST(ApplyTable, RewritesOnlyTheBlocksOfRowsThatChangeSomething) {
  struct Case {
    const char* Name;
    std::string Table;
    std::string Output;
  };
  const std::string header = "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n";
  const std::string wallBlock =
      kDocument.substr(kDocument.find("  <Plugin"), kDocument.find("</Plugin>") + 9 - kDocument.find("  <Plugin"));
  const Case cases[] = {
      {"OneCell", header + "wall-1,VPLine,,,,DOTTED,,\r\n",
       Replaced(kDocument, wallBlock,
                "  " TAVEX_BLOCK_START
                "\n    <plugin:VPGlobal Show=\"false\"/>\n    <plugin:VPMesh Color=\"ff0000\"/>\n"
                "    <plugin:VPLine LineType=\"DOTTED\" Width=\"0.35\"/>\n  </Plugin>")},
      // The same texts as the document's, in other columns' order, or a "-" where there is none.
      {"NothingChanged", "group,Color,id,Symbol\r\nVPMesh,ff0000,wall-1,-\r\nVPMesh,00FF00,\"a,b \"\"q\"\"\",\r\n",
       kDocument},
      {"ADroppedAttribute", header + "wall-1,VPGlobal,-,,,,,\r\n",
       Replaced(kDocument, wallBlock,
                "  " TAVEX_BLOCK_START "\n    <plugin:VPMesh Color=\"ff0000\"/>\n"
                "    <plugin:VPLine LineType=\"DASHED\" Width=\"0.35\"/>\n  </Plugin>")},
      {"AGroupTheBlockLacks", "id,group,Symbol\nwall-1,VPPoint,STAR\n",
       Replaced(kDocument, wallBlock,
                "  " TAVEX_BLOCK_START
                "\n    <plugin:VPGlobal Show=\"false\"/>\n    <plugin:VPMesh Color=\"ff0000\"/>\n"
                "    <plugin:VPLine LineType=\"DASHED\" Width=\"0.35\"/>\n    <plugin:VPPoint Symbol=\"STAR\"/>\n  "
                "</Plugin>")},
      // As writers that quote every field write it, the header too.
      {"EveryFieldQuoted", "\"id\",\"group\",\"LineType\"\r\n\"wall-1\",\"VPLine\",\"DOTTED\"\r\n",
       Replaced(kDocument, wallBlock,
                "  " TAVEX_BLOCK_START
                "\n    <plugin:VPGlobal Show=\"false\"/>\n    <plugin:VPMesh Color=\"ff0000\"/>\n"
                "    <plugin:VPLine LineType=\"DOTTED\" Width=\"0.35\"/>\n  </Plugin>")},
      {"ANumberedBlock", "id,group,Color,Symbol\n4,VPPoint,,CROSS\n",
       Replaced(kDocument, "<Object>" TAVEX_BLOCK_START "<plugin:VPPoint Symbol=\"STAR\"/></Plugin>",
                "<Object>" TAVEX_BLOCK_START "\n   <plugin:VPPoint Symbol=\"CROSS\"/>\n </Plugin>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ToolResult result = ApplyTable(kDocument, c.Table);
    EXPECT_EQ(result.Status, 0) << result.Errors;
    EXPECT_EQ(result.Output, c.Output);
  }
}

struct TableError {
  const char* Name;
  std::string Table;
  std::string Message;
};

void PrintTo(const TableError& iCase, std::ostream* oStream) { *oStream << iCase.Name; }

const std::string kHeader = "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n";

const TableError kTableErrors[] = {
    {"ShowNotAFlag", kHeader + "wall-1,VPGlobal,yes,,,,,\r\n",
     "TABLE:2: column Show: \"yes\" is neither true nor false"},
    {"PickNotAFlag", kHeader + "wall-1,VPGlobal,,0,,,,\r\n", "TABLE:2: column Pick: \"0\" is neither true nor false"},
    {"ColorOfFourDigits", kHeader + "wall-1,VPMesh,,,ff00,,,\r\n",
     "TABLE:2: column Color: \"ff00\" is not 2, 6 or 8 hexadecimal digits"},
    {"ColorWithANumberSign", kHeader + "wall-1,VPMesh,,,#ff0000,,,\r\n",
     "TABLE:2: column Color: \"#ff0000\" is not 2, 6 or 8 hexadecimal digits"},
    {"UnknownLineType", kHeader + "wall-1,VPLine,,,,WAVY,,\r\n",
     "TABLE:2: column LineType: \"WAVY\" is no line type: SOLID, DOTTED, DASHED, DOT-DASHED, PHANTOM, SMALLDOT or "
     "JIS-AXIS"},
    {"UnknownSymbol", kHeader + "4,VPPoint,,,,,,CIRCLE\r\n",
     "TABLE:2: column Symbol: \"CIRCLE\" is no symbol: NOTUSED, CROSS, PLUS, CONCENTRIC, COINCIDENT, FULLCIRCLE, "
     "FULLSQUARE, STAR, DOT or SMALLDOT"},
    {"WidthNotANumber", kHeader + "wall-1,VPLine,,,,,0.5mm,\r\n",
     "TABLE:2: column Width: \"0.5mm\" is not a number of millimetres"},
    {"WidthOfNoLine", kHeader + "wall-1,VPLine,,,,,5000,\r\n",
     "TABLE:2: column Width: no line width of the host lies near 5000 mm: a Width is more than 0 and at most 29.25 mm"},
    {"AttributeTheGroupHasNot", kHeader + "wall-1,VPMesh,,,,,0.5,\r\n", "TABLE:2: column Width: VPMesh has no Width"},
    {"UnknownColumn", "id,group,Colour\r\n",
     "TABLE:1: column Colour: no such column; the columns are id, group, Show, "
     "Pick, Color, LineType, Width, Symbol"},
    {"ColumnTwice", "id,group,Color,Color\r\n", "TABLE:1: column Color: given twice"},
    {"NoIdColumn", "group,Color\r\nVPMesh,ff0000\r\n", "TABLE:1: no id column"},
    {"NoGroupColumn", "id,Color\r\nwall-1,ff0000\r\n", "TABLE:1: no group column"},
    {"UnknownGroup", kHeader + "wall-1,VPFace,,,,,,\r\n",
     "TABLE:2: column group: \"VPFace\" is no group; the groups are VPGlobal, VPMesh, VPEdge, VPLine, VPPoint, VPAsm"},
    {"ObjectAndGroupTwice", kHeader + "wall-1,VPMesh,,,,,,\r\n4,VPPoint,,,,,,\r\nwall-1,VPMesh,,,00ff00,,,\r\n",
     "TABLE:4: column group: object \"wall-1\" has a VPMesh row already, on line 2"},
    {"ACellTooMany", kHeader + "wall-1,VPMesh,,,,,,,\r\n", "TABLE:2: 9 cells where the header has 8"},
    {"ACellTooFew", kHeader + "wall-1,VPMesh\r\n", "TABLE:2: 2 cells where the header has 8"},
    {"UnclosedQuote", kHeader + "wall-1,VPMesh,,,,,,\r\n\"wall-1,VPMesh,,,,,,\r\n",
     "TABLE:3: column id: a quoted field that no quote closes"},
    {"TextAfterAQuote", kHeader + "\"wall\"-1,VPMesh,,,,,,\r\n",
     "TABLE:2: column id: text after the quote that closes a quoted field"},
    {"QuoteInsideAField", kHeader + "wall-1,VPMesh,,,ff\"00,,,\r\n",
     "TABLE:2: column Color: a quote in a field that is not quoted"},
    {"NotUtf8", kHeader + "caf\xE9,VPMesh,,,,,,\r\n",
     "TABLE:2: column id: text that is not UTF-8; save the table as \"CSV UTF-8\", or use .xlsx"},
    {"CellsWithoutAGroup", kHeader + "wall-1,,,,ff0000,,,\r\n",
     "TABLE:2: column Color: a row without a group changes no attribute"},
    {"ObjectNotInTheDocument", kHeader + "wall-9,VPMesh,,,ff0000,,,\r\n", "TABLE:2: object wall-9 is not in DOCUMENT"},
};

class ApplyTableError : public testing::TestWithParam<TableError> {};

// Every mistake is reported before anything is written, and a file replaced in place stays as it was.
TEST_P(ApplyTableError, IsReportedWithItsLineAndColumn) {
  const TableError& error = GetParam();
  const ToolResult result = ApplyTable(kDocument, error.Table);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Errors, "tavex-gps: " + error.Message + "\n");
  if (error.Message.find("DOCUMENT") == std::string::npos) {
    EXPECT_EQ(result.Output, "");
  }

  const ScratchDirectory directory;
  const std::string document = directory.Write("model.xml", kDocument);
  const std::string table = directory.Write("props.csv", error.Table);
  EXPECT_EQ(RunTool({"apply", "--in-place", document, table}).Status, 1);
  EXPECT_EQ(ReadFile(document), kDocument);
}

INSTANTIATE_TEST_SUITE_P(Tables, ApplyTableError, testing::ValuesIn(kTableErrors),
                         [](const auto& iCase) { return std::string(iCase.param.Name); });

// set is apply of the table that has a row for each object whose id matches and each group named.
TEST(Set, IsApplyOfTheEquivalentTable) {
  struct Case {
    std::vector<std::string> Patterns;
    std::vector<std::string> Values;
    std::string Table;
    const char* Count;
  };
  const Case cases[] = {
      {{"wall-*"},
       {"VPMesh.Color=0000ff", "VPLine.Width=0.5", "VPGlobal.Show=-"},
       "id,group,Show,Color,Width\nwall-1,VPMesh,,0000ff,\nwall-1,VPLine,,,0.5\nwall-1,VPGlobal,-,,\n",
       "1 object changed"},
      // Every object load lists, those of blocks numbered among them, and a group they lack.
      {{"*"},
       {"VPEdge.LineType=DOTTED"},
       "id,group,LineType\nwall-1,VPEdge,DOTTED\n\"a,b \"\"q\"\"\",VPEdge,DOTTED\ncaf\xC3\xA9,VPEdge,DOTTED\n"
       "4,VPEdge,DOTTED\n" +
           kLineBreakId + ",VPEdge,DOTTED\n",
       "5 objects changed"},
      {{"?", "a[,;]b*", "caf[\xC3\xA0-\xC3\xAA]"},
       {"VPMesh.Color=80"},
       "id,group,Color\n4,VPMesh,80\n\"a,b \"\"q\"\"\",VPMesh,80\ncaf\xC3\xA9,VPMesh,80\n",
       "3 objects changed"},
      // What the document has already changes nothing.
      {{"wall-[!x]"}, {"VPMesh.Color=ff0000"}, "id,group,Color\nwall-1,VPMesh,ff0000\n", "0 objects changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    std::vector<std::string> arguments = {"set", "-"};
    for (const std::string& pattern : c.Patterns) {
      arguments.push_back("--id");
      arguments.push_back(pattern);
    }
    arguments.insert(arguments.end(), c.Values.begin(), c.Values.end());
    const ToolResult set = RunTool(arguments, kDocument);
    const ToolResult applied = ApplyTable(kDocument, c.Table);
    EXPECT_EQ(set.Status, 0) << set.Errors;
    EXPECT_EQ(set.Errors, std::string("tavex-gps: ") + c.Count + "\n");
    EXPECT_EQ(set.Output, applied.Output);
    arguments.insert(arguments.begin() + 1, {"--quiet", "-j", "4"});
    const ToolResult quiet = RunTool(arguments, kDocument);
    EXPECT_EQ(quiet.Errors, "");
    EXPECT_EQ(quiet.Output, set.Output);
  }
}

TEST(Set, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    const char* Errors;
  };
  const Case cases[] = {
      {{"--id", "wall-*", "--id", "door-*", "VPMesh.Color=ff0000"}, 1, "tavex-gps: no object's id matches door-*\n"},
      {{"--id", "*", "VPMesh.Colour=ff0000"},
       2,
       "tavex-gps: \"VPMesh.Colour=ff0000\": no such attribute; the attributes are Show, Pick, Color, LineType, Width "
       "and Symbol (see tavex-gps set --help)\n"},
      {{"--id", "*", "VPFace.Color=ff0000"},
       2,
       "tavex-gps: \"VPFace.Color=ff0000\": no such group; the groups are VPGlobal, VPMesh, VPEdge, VPLine, VPPoint "
       "and VPAsm (see tavex-gps set --help)\n"},
      {{"--id", "*", "Color=ff0000"},
       2,
       "tavex-gps: \"Color=ff0000\": not GROUP.ATTRIBUTE=VALUE (see tavex-gps set --help)\n"},
      {{"--id", "*", "VPMesh.Color=ff0000", "VPMesh.Color=-"},
       2,
       "tavex-gps: \"VPMesh.Color=-\": given twice (see tavex-gps set --help)\n"},
      {{"--id", "*", "VPMesh.Color=red"}, 2, "tavex-gps: VPMesh.Color: \"red\" is not 2, 6 or 8 hexadecimal digits\n"},
  };
  // Nothing is written, wherever the output goes and from wherever the document comes, on one
  // job or several: --in-place leaves the document, -o makes no file, standard output stays empty.
  for (const Case& c : cases) {
    for (const std::string way : {"--in-place", "-o", "standard output", "a pipe to standard output"}) {
      for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(c.Errors + way + ", jobs " + jobs);
        const ScratchDirectory directory;
        const std::string document = directory.Write("model.xml", kDocument);
        std::vector<std::string> arguments = {"set", "-j", jobs, "--chunk-size", "40"};
        if (way == "--in-place") arguments.push_back(way);
        if (way == "-o") arguments.insert(arguments.end(), {way, directory.Path() + "/out.xml"});
        const bool piped = way == "a pipe to standard output";
        arguments.push_back(piped ? "-" : document);
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const ToolResult result = RunTool(arguments, piped ? kDocument : "");
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(result.Errors, c.Errors);
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(ReadFile(document), kDocument);
        EXPECT_EQ(TavexToolTest::FilesIn(directory.Path()), std::set<std::string>{"model.xml"});
      }
    }
  }
}

// The output is held back only until every pattern has matched, also past what is held in memory:
// a match at the end of a large document gives what apply gives, and one pattern that matches
// nothing there gives nothing.
// set changes the objects that load lists: an element whose id matches but that holds no block is
// none of them, on one job or several.
TEST(Set, MatchesOnlyTheIdsOfElementsThatHoldABlock) {
  const std::string document = "<Objects>\n <Object id=\"bare-1\"/>\n <Object id=\"wall-1\">" TAVEX_BLOCK_START
                               "<plugin:VPMesh Color=\"00ff00\"/></Plugin></Object>\n</Objects>\n";
  struct Case {
    std::vector<std::string> Patterns;
    int Status;
    const char* Errors;
  };
  const Case cases[] = {
      {{"bare-*"}, 1, "tavex-gps: no object's id matches bare-*\n"},
      {{"wall-*", "bare-?"}, 1, "tavex-gps: no object's id matches bare-?\n"},
      {{"*"}, 0, "tavex-gps: 1 object changed\n"},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(c.Errors + std::string(", jobs ") + jobs);
      std::vector<std::string> arguments = {"set", "-j", jobs, "--chunk-size", "20", "-"};
      for (const std::string& pattern : c.Patterns) arguments.insert(arguments.end(), {"--id", pattern});
      arguments.push_back("VPMesh.Color=ff0000");
      const ToolResult result = RunTool(arguments, document);
      EXPECT_EQ(result.Status, c.Status);
      EXPECT_EQ(result.Errors, c.Errors);
      if (c.Status != 0) {
        EXPECT_EQ(result.Output, "");
        continue;
      }
      EXPECT_NE(result.Output.find("<Object id=\"bare-1\"/>"), std::string::npos) << result.Output;
      EXPECT_NE(result.Output.find("Color=\"ff0000\""), std::string::npos) << result.Output;
    }
  }
}

TEST(Set, WritesOnlyOnceEveryPatternHasMatched) {
  std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model>\n";
  for (int n = 1; n <= 20000; ++n) {
    document += " <Object id=\"part-" + std::to_string(n) +
                "\">" TAVEX_BLOCK_START "<plugin:VPMesh Color=\"ff0000\"/></Plugin></Object>\n";
  }
  document += "</Model>\n";
  ASSERT_GT(document.size(), std::size_t{3} << 20);
  const ToolResult applied =
      ApplyTable(document, "id,group,Color\npart-1,VPMesh,0000ff\npart-20000,VPMesh,0000ff\n", {"--quiet"});
  ASSERT_EQ(applied.Status, 0) << applied.Errors;
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const auto set = [&](const char* iSecondPattern) {
      return RunTool({"set", "--quiet", "-j", jobs, "--chunk-size", "100000", "-", "--id", "part-20000", "--id",
                      iSecondPattern, "VPMesh.Color=0000ff"},
                     document);
    };
    const ToolResult matched = set("part-1");
    EXPECT_EQ(matched.Status, 0) << matched.Errors;
    EXPECT_TRUE(matched.Output == applied.Output);
    const ToolResult unmatched = set("part-20001");
    EXPECT_EQ(unmatched.Status, 1);
    EXPECT_EQ(unmatched.Errors, "tavex-gps: no object's id matches part-20001\n");
    EXPECT_EQ(unmatched.Output.size(), 0u);
  }
}

// The attributes each group's element reads, by column of the table, and texts to draw for them.
const std::map<std::string, std::vector<std::string>> kReadAttributes = {{"VPGlobal", {"Show", "Pick"}},
                                                                         {"VPMesh", {"Color"}},
                                                                         {"VPEdge", {"Color", "LineType", "Width"}},
                                                                         {"VPLine", {"Color", "LineType", "Width"}},
                                                                         {"VPPoint", {"Color", "Symbol"}},
                                                                         {"VPAsm", {"Color", "LineType", "Width"}}};

std::string DrawText(SeededDraw& ioDraw, const std::string& iAttribute, const std::string& iGroup) {
  static const std::vector<std::string> kFlags = {"true", "false"};
  static const std::vector<std::string> kLineTypes = {"SOLID",   "DOTTED",   "DASHED",  "DOT-DASHED",
                                                      "PHANTOM", "SMALLDOT", "JIS-AXIS"};
  static const std::vector<std::string> kSymbols = {"NOTUSED",    "CROSS",      "PLUS", "CONCENTRIC", "COINCIDENT",
                                                    "FULLCIRCLE", "FULLSQUARE", "STAR", "DOT",        "SMALLDOT"};
  static const std::vector<std::string> kWidths = {"0.13", "0.18", "0.25", "0.35", "0.5",
                                                   "0.7",  "1",    "1.4",  "2",    "0.3"};
  const auto pick = [&ioDraw](const std::vector<std::string>& iFrom) {
    return iFrom[ioDraw.Next(static_cast<std::uint32_t>(iFrom.size()))];
  };
  if (iAttribute == "Show" || iAttribute == "Pick") return pick(kFlags);
  if (iAttribute == "LineType") return pick(kLineTypes);
  if (iAttribute == "Symbol") return pick(kSymbols);
  if (iAttribute == "Width") return pick(kWidths);
  static const char* kDigits = "0123456789abcdefABCDEF";
  const std::size_t length = iGroup == "VPPoint" ? 6 : std::vector<std::size_t>{2, 6, 8}[ioDraw.Next(3)];
  std::string color;
  for (std::size_t n = 0; n < length; ++n) color += kDigits[ioDraw.Next(22)];
  return color;
}

// Each object's groups as load lists them: id, then group name to octets.
std::map<std::string, std::map<std::string, std::string>> Listed(const std::string& iListing) {
  std::map<std::string, std::map<std::string, std::string>> objects;
  std::string id;
  for (std::size_t at = 0; at < iListing.size();) {
    const std::size_t end = iListing.find('\n', at);
    const std::string line = iListing.substr(at, end - at);
    at = end + 1;
    if (line.rfind("object ", 0) == 0) {
      id = line.substr(7);
      objects[id];
    } else {
      const std::size_t blank = line.find(' ');
      objects[id][line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
  }
  return objects;
}

// A table's rows split at commas, for tables whose fields need no quotes.
std::vector<std::vector<std::string>> Rows(const std::string& iTable) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = 0; at < iTable.size();) {
    const std::size_t end = iTable.find("\r\n", at);
    std::vector<std::string>& row = rows.emplace_back();
    const std::string line = iTable.substr(at, end - at);
    for (std::size_t field = 0; field <= line.size();) {
      const std::size_t comma = std::min(line.find(',', field), line.size());
      row.push_back(line.substr(field, comma - field));
      field = comma + 1;
    }
    at = end + 2;
  }
  return rows;
}

// load after apply of an edited table gives, for every edited group, the octets that the load path
// makes of its attributes after the edit, and for every other group the octets it had.
TEST(ApplyTable, GivesTheOctetsTheLoadPathMakesOfTheEditedAttributes) {
  const std::vector<std::string> columns = {"id", "group", "Show", "Pick", "Color", "LineType", "Width", "Symbol"};
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    SeededDraw draw(seed);
    std::string document = "<?xml version=\"1.0\"?>\n<Objects>\n";
    for (int object = 0; object < 60; ++object) {
      document += "  <Object id=\"o-" + std::to_string(object) + "\">\n    " TAVEX_BLOCK_START "\n";
      for (const auto& [group, attributes] : kReadAttributes) {
        if (draw.Next(2) == 0) continue;
        document += "      <plugin:" + group;
        for (const std::string& attribute : attributes) {
          if (draw.Next(3) != 0) document += " " + attribute + "=\"" + DrawText(draw, attribute, group) + "\"";
        }
        document += "/>\n";
      }
      document += "    </Plugin>\n  </Object>\n";
    }
    document += "</Objects>\n";
    const std::string table = RunTool({"load", "--format", "csv"}, document).Output;
    const auto before = Listed(RunTool({"load"}, document).Output);

    // Edit a third of the rows: each attribute its element reads kept, dropped or given anew.
    std::vector<std::vector<std::string>> rows = Rows(table);
    std::string edited = table.substr(0, table.find("\r\n") + 2);
    std::string expectedDocument = "<Objects>\n";
    std::vector<std::pair<std::string, std::string>> editedGroups;
    for (std::size_t row = 1; row < rows.size(); ++row) {
      std::vector<std::string>& cells = rows[row];
      if (cells.size() != columns.size() || cells[1].empty() || draw.Next(3) != 0) continue;
      std::vector<std::string> edits(columns.size());
      edits[0] = cells[0];
      edits[1] = cells[1];
      std::string element = "<plugin:" + cells[1];
      for (std::size_t column = 2; column < columns.size(); ++column) {
        const auto& reads = kReadAttributes.at(cells[1]);
        std::string text = cells[column];
        if (std::find(reads.begin(), reads.end(), columns[column]) != reads.end()) {
          const std::uint32_t choice = draw.Next(3);
          if (choice == 1) edits[column] = "-", text.clear();
          if (choice == 2) edits[column] = text = DrawText(draw, columns[column], cells[1]);
        }
        if (!text.empty()) element += " " + columns[column] + "=\"" + text + "\"";
      }
      for (std::size_t column = 0; column < columns.size(); ++column) edited += (column ? "," : "") + edits[column];
      edited += "\r\n";
      // An edit that gives each attribute the text it has changes nothing.
      bool same = true;
      for (std::size_t column = 2; column < columns.size(); ++column) {
        same = same && (edits[column].empty() || edits[column] == (cells[column].empty() ? "-" : cells[column]));
      }
      if (same) continue;
      editedGroups.emplace_back(cells[0], cells[1]);
      expectedDocument +=
          "<Object id=\"" + cells[0] + "." + cells[1] + "\">" TAVEX_BLOCK_START + element + "/></Plugin></Object>\n";
    }
    ASSERT_GT(editedGroups.size(), 10u);
    const auto made = Listed(RunTool({"load"}, expectedDocument + "</Objects>\n").Output);

    const ToolResult applied = ApplyTable(document, edited);
    ASSERT_EQ(applied.Status, 0) << applied.Errors;
    const auto after = Listed(RunTool({"load"}, applied.Output).Output);
    auto expected = before;
    for (const auto& [id, group] : editedGroups) expected[id][group] = made.at(id + "." + group).at(group);
    // A changed object's block is saved from all its groups, and holds what saving writes of them.
    std::string listing;
    for (const auto& [id, groups] : expected) {
      if (groups == before.at(id)) continue;
      listing += "object " + id + "\n";
      for (const auto& [group, octets] : groups) listing += group + " " + octets + "\n";
    }
    for (const auto& [id, groups] : Listed(RunTool({"load"}, RunTool({"save"}, listing).Output).Output)) {
      expected[id] = groups;
    }
    EXPECT_EQ(after, expected);
  }
}

}  // namespace

namespace {

// Ids a spreadsheet would take for formulas or numbers, and colours it would read as numbers.
const std::string kSpreadsheetDocument =
    "<m>\n"
    " <o id=\"=1+1\">" TAVEX_BLOCK_START
    "<plugin:VPMesh Color=\"000080\"/><plugin:VPLine Width=\"0.5\"/></Plugin></o>\n"
    " <o id=\"-\">" TAVEX_BLOCK_START
    "<plugin:VPMesh Color=\"00123456\"/></Plugin></o>\n"
    " <o id=\"'q\">" TAVEX_BLOCK_START
    "<plugin:VPMesh Color=\"001e05\"/><plugin:VPGlobal Show=\"false\"/></Plugin></o>\n"
    " <o id=\"007\">" TAVEX_BLOCK_START
    "<plugin:VPMesh Color=\"ff0000\"/></Plugin></o>\n"
    "</m>\n";

// load writes a ' before every cell a spreadsheet would take for a formula, and apply takes it
// off again: the table gives the document back byte for byte.
TEST(SpreadsheetTable, EscapesFormulasBothWays) {
  const ToolResult table = RunTool({"load", "--format", "csv", "-"}, kSpreadsheetDocument);
  EXPECT_EQ(table.Output,
            "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n'=1+1,VPMesh,,,000080,,,\r\n"
            "'=1+1,VPLine,,,,SOLID,0.5,\r\n'-,VPMesh,,,00123456,,,\r\n''q,VPMesh,,,001e05,,,\r\n"
            "''q,VPGlobal,false,,,,,\r\n007,VPMesh,,,ff0000,,,\r\n");
  const ToolResult applied = ApplyTable(kSpreadsheetDocument, table.Output);
  EXPECT_EQ(applied.Status, 0) << applied.Errors;
  EXPECT_EQ(applied.Errors, "tavex-gps: 0 objects changed\n");
  EXPECT_TRUE(applied.Output == kSpreadsheetDocument) << applied.Output;
}

// What spreadsheets write, read as they mean it, and what they make of the document's texts
// refused with the likely cause, before anything is written.
TEST(SpreadsheetTable, TakesWhatSpreadsheetsWriteAndRefusesWhatTheyChanged) {
  struct Case {
    const char* Name;
    std::string Table;
    std::string Changed;  // in the output, or the message
    int Status;
  };
  const std::string numberForm = " read as a number by a spreadsheet; format the column as text, or use .xlsx\n";
  const std::string widthBound = " mm: a Width is more than 0 and at most 29.25 mm\n";
  const Case cases[] = {
      {"Semicolons", "id;group;Color\n'=1+1;VPMesh;00ff00\n", "Color=\"00ff00\"", 0},
      {"TabsAndCarriageReturns", "id\tgroup\tColor\r'-\tVPMesh\tff00ff\r", "Color=\"ff00ff\"", 0},
      {"FlagsInAnyCase", "id,group,Show,Pick\n''q,VPGlobal,TRUE,False\n", "Show=\"true\" Pick=\"false\"", 0},
      {"DecimalComma", "id;group;Width\n'=1+1;VPLine;0,7\n", "Width=\"0.7\"", 0},
      {"TwoDigitColour", "id,group,Color\n007,VPMesh,80\n", "Color=\"80\"", 0},
      {"WidthAtTheBound", "id,group,Width\n'=1+1,VPLine,29.25\n", "Width=\"29\"", 0},
      {"WidthJustAboveZero", "id,group,Width\n'=1+1,VPLine,0.01\n", "Width=\"0.13\"", 0},
      {"EscapedDropMarkerIsText", "id,group,Color\n007,VPMesh,'-\n",
       "TABLE:2: column Color: \"-\" is not 2, 6 or 8 hexadecimal digits\n", 1},
      {"WidthPastTheBound", "id,group,Width\n'=1+1,VPLine,29.26\n",
       "TABLE:2: column Width: no line width of the host lies near 29.26" + widthBound, 1},
      {"WidthZero", "id,group,Width\n'=1+1,VPLine,0\n",
       "TABLE:2: column Width: no line width of the host lies near 0" + widthBound, 1},
      {"WidthNegative", "id;group;Width\n'=1+1;VPLine;-0,5\n",
       "TABLE:2: column Width: no line width of the host lies near -0.5" + widthBound, 1},
      {"LeadingZerosDropped", "id,group,Color\n'=1+1,VPMesh,80\n",
       "TABLE:2: column Color: \"80\" looks like 000080" + numberForm, 1},
      {"EightDigitsDropped", "id,group,Color\n'-,VPMesh,123456\n",
       "TABLE:2: column Color: \"123456\" looks like 00123456" + numberForm, 1},
      {"ExponentWorkedOut", "id,group,Color\n007,VPMesh,00ff00\n''q,VPMesh,100000\n",
       "TABLE:3: column Color: \"100000\" looks like 001e05" + numberForm, 1},
      {"IdReadAsNumber", "id,group,Color\n7,VPMesh,00ff00\n",
       "TABLE:2: object 7 is not in DOCUMENT; it has 007, which a spreadsheet reads as the number 7: format the "
       "column as text, or use .xlsx\n",
       1},
      {"NotATable", "Name;Colour\nwall;red\n", "TABLE:1: not a table: the header names no id and group columns\n", 1},
      {"ColumnWithoutAName", "id,group,Color,,Width\n", "TABLE:1: column D has no name\n", 1},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(c.Name) + ", jobs " + jobs);
      const ToolResult result = ApplyTable(kSpreadsheetDocument, c.Table, {"-q", "-j", jobs, "--chunk-size", "60"});
      EXPECT_EQ(result.Status, c.Status) << result.Errors;
      if (c.Status == 0) {
        EXPECT_NE(result.Output.find(c.Changed), std::string::npos) << result.Output;
        continue;
      }
      EXPECT_EQ(result.Errors, "tavex-gps: " + c.Changed);
      if (c.Changed.find("DOCUMENT") == std::string::npos) {
        EXPECT_EQ(result.Output, "");
      }
    }
  }
}

// The table is held once: a table of 100,000 objects' rows, applied unchanged, gives the document
// byte for byte; ids of 9 MB come through, and a 10 MB id the document lacks is cut short in its
// message.
TEST(SpreadsheetTable, IsHeldOnceAndCutInMessages) {
  std::string document = "<m>\n";
  for (int n = 0; n < 100000; ++n) {
    document += "<o id=\"part-" + std::to_string(n) + "\">" TAVEX_BLOCK_START "<plugin:VPMesh Color=\"" +
                std::to_string(100000 + n) + "\"/></Plugin></o>\n";
  }
  document += "</m>\n";
  const std::string table = RunTool({"load", "--format", "csv", "-"}, document).Output;
  const ToolResult applied = ApplyTable(document, table, {"-q"});
  EXPECT_EQ(applied.Status, 0) << applied.Errors;
  EXPECT_TRUE(applied.Output == document);

  // Values up to the 10,000,000 bytes an attribute may hold, two in a row in the document and in
  // the table: libxml2 took them together for a lookup past its limit.
  const std::string first(9'000'000, 'a');
  const std::string second(9'000'000, 'b');
  const std::string longIds = "<m>\n<o id=\"" + first +
                              "\">" TAVEX_BLOCK_START "<plugin:VPMesh Color=\"ff0000\"/></Plugin></o>\n<o id=\"" +
                              second + "\">" TAVEX_BLOCK_START "<plugin:VPMesh Color=\"ff0000\"/></Plugin></o>\n</m>\n";
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const ToolResult edited = ApplyTable(
        longIds, "id,group,Color\n" + first + ",VPMesh,00ff00\n" + second + ",VPMesh,0000ff\n", {"-j", jobs});
    EXPECT_EQ(edited.Status, 0) << edited.Errors.substr(0, 200);
    EXPECT_EQ(edited.Errors, "tavex-gps: 2 objects changed\n");
    EXPECT_TRUE(RunTool({"load", "-"}, edited.Output).Output ==
                "object " + first + "\nVPMesh 84 01 00 ff 00\nobject " + second + "\nVPMesh 84 01 00 00 ff\n");
  }

  // One rule for every id in a message: 200 characters and "...", in quotes with \xNN for the
  // bytes that are no printable UTF-8 where it holds such a byte.
  std::string accented;
  for (int n = 0; n < 300; ++n) accented += "\xc3\xa9";
  std::string escapedStart = "\"\\x01";
  escapedStart += std::string(199, 'x') + "\"...";
  const struct {
    std::string Id;
    std::string Shown;
  } ids[] = {
      {std::string(10'000'000, 'x'), std::string(200, 'x') + "..."},
      {accented, accented.substr(0, 400) + "..."},
      {"\x01" + std::string(10'000'000, 'x'), escapedStart},
  };
  for (const auto& id : ids) {
    const ToolResult missing = ApplyTable(kSpreadsheetDocument, "id,group,Color\n" + id.Id + ",VPMesh,00ff00\n");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Errors, "tavex-gps: TABLE:2: object " + id.Shown + " is not in DOCUMENT\n");
    const ToolResult twice =
        ApplyTable(kSpreadsheetDocument, "id,group,Color\n" + id.Id + ",VPMesh,00ff00\n" + id.Id + ",VPMesh,0000ff\n");
    const std::string quoted =
        id.Shown.front() == '"' ? id.Shown : "\"" + id.Shown.substr(0, id.Shown.size() - 3) + "\"...";
    EXPECT_EQ(twice.Errors,
              "tavex-gps: TABLE:3: column group: object " + quoted + " has a VPMesh row already, on line 2\n");
  }
}

}  // namespace

namespace {

// Two documents of iObjects objects, NEW's differing from OLD's in every way diff's table says:
// colours changed, attributes and groups added and removed, blocks added and removed.
std::pair<std::string, std::string> ChangedPair(int iObjects) {
  std::string oldDocument = "<m>\n";
  std::string newDocument = "<m>\n";
  for (int n = 0; n < iObjects; ++n) {
    const std::string start = " <o id=\"part-" + std::to_string(n) + "\">";
    const std::string colour = std::to_string(100000 + n);
    oldDocument += start + TAVEX_BLOCK_START "<plugin:VPMesh Color=\"" + colour +
                   "\"/><plugin:VPLine LineType=\"SOLID\" Width=\"0.5\"/></Plugin></o>\n";
    if (n % 17 == 3) {
      newDocument += start + "</o>\n";
      continue;
    }
    newDocument += start + TAVEX_BLOCK_START "<plugin:VPMesh Color=\"" + (n % 7 == 0 ? "0000ff" : colour) + "\"/>";
    if (n % 11 != 0)
      newDocument +=
          n % 5 == 0 ? "<plugin:VPLine Width=\"0.5\"/>" : "<plugin:VPLine LineType=\"SOLID\" Width=\"0.5\"/>";
    if (n % 13 == 0) newDocument += "<plugin:VPPoint Symbol=\"STAR\"/>";
    newDocument += "</Plugin></o>\n";
  }
  return {oldDocument + "</m>\n", newDocument + "</m>\n"};
}

// Diff's table with its rows in the opposite order, its header first: each object's rows apart
// from one another, and a group's after the rows of others.
std::string RowsReversed(const std::string& iTable) {
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < iTable.size();) {
    const std::size_t end = iTable.find('\n', start) + 1;
    rows.push_back(iTable.substr(start, end - start));
    start = end;
  }
  std::string reversed = rows.front();
  for (auto row = rows.rbegin(); row + 1 != rows.rend(); ++row) reversed += *row;
  return reversed;
}

// apply takes diff's table: diff --format csv OLD NEW applied to OLD gives NEW's properties, as
// the listing form does, with a byte-order mark too, on a small pair and a generated one; and
// the other way, where OLD's elements without a block get one of the groups the rows add whole,
// also with the rows in the opposite order.
TEST(ApplyChangesTable, GivesTheNewDocumentsProperties) {
  for (const int objects : {40, 100000}) {
    SCOPED_TRACE(objects);
    const auto [first, second] = ChangedPair(objects);
    for (const bool backwards : {false, true}) {
      SCOPED_TRACE(backwards ? "NEW to OLD" : "OLD to NEW");
      const std::string& oldDocument = backwards ? second : first;
      const std::string& newDocument = backwards ? first : second;
      const ScratchDirectory directory;
      const std::string oldPath = directory.Write("old.xml", oldDocument);
      const std::string newPath = directory.Write("new.xml", newDocument);
      const ToolResult changes = RunTool({"diff", "-q", "--format", "csv", "--bom", oldPath, newPath});
      ASSERT_EQ(changes.Status, 0) << changes.Errors;
      ASSERT_EQ(changes.Output.substr(0, 3), "\xEF\xBB\xBF");
      const std::string expected = RunTool({"load", newPath}).Output;
      for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const ToolResult applied = ApplyTable(oldDocument, changes.Output, {"-q", "-j", jobs});
        ASSERT_EQ(applied.Status, 0) << applied.Errors;
        EXPECT_TRUE(RunTool({"load", "-"}, applied.Output).Output == expected);
      }
      const ToolResult reversed = ApplyTable(oldDocument, RowsReversed(changes.Output), {"-q"});
      ASSERT_EQ(reversed.Status, 0) << reversed.Errors;
      EXPECT_TRUE(RunTool({"load", "-"}, reversed.Output).Output == expected) << "rows in the opposite order";
    }
  }
}

// A row whose old text is not the document's is a conflict, refused with its line before anything
// is written.
TEST(ApplyChangesTable, RefusesAConflictWithItsLine) {
  const auto [oldDocument, newDocument] = ChangedPair(14);
  const std::string header = "change,id,group,attribute,old,new\r\n";
  struct Case {
    std::string Table;
    std::string Errors;
  };
  const Case cases[] = {
      {header + "changed,part-0,VPMesh,Color,100000,0000ff\r\nchanged,part-1,VPMesh,Color,ff0000,0000ff\r\n",
       "TABLE:3: column old: a conflict: VPMesh Color is \"100001\" in the document, not \"ff0000\"\n"},
      {header + "added,part-2,VPMesh,Color,,0000ff\r\n",
       "TABLE:2: column old: a conflict: VPMesh Color is \"100002\" in the document already, where the row adds it\n"},
      {header + "removed,part-2,VPPoint,Symbol,STAR,\r\n",
       "TABLE:2: column old: a conflict: VPPoint Symbol is absent in the document, not \"STAR\"\n"},
      {header + "moved,part-2,VPMesh,Color,100002,0000ff\r\n",
       "TABLE:2: column change: \"moved\" is no change; a change is changed, added or removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    const ToolResult result = ApplyTable(oldDocument, c.Table);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Errors, "tavex-gps: " + c.Errors);
    EXPECT_EQ(result.Output, "");
  }
}

}  // namespace

namespace {

// apply says how many objects it changed, as set does, unless --quiet: blocks replaced, removed or
// put into elements that had none, not those whose rows or groups change nothing.
TEST(Apply, SaysHowManyObjectsChanged) {
  const std::string document = "<m>\n <o id=\"a\">" TAVEX_BLOCK_START
                               "<plugin:VPMesh Color=\"ff0000\"/></Plugin></o>\n <o id=\"b\">" TAVEX_BLOCK_START
                               "<plugin:VPMesh Color=\"00ff00\"/></Plugin></o>\n <o id=\"c\"/>\n</m>\n";
  struct Case {
    std::string Changes;
    const char* Said;
  };
  const Case cases[] = {
      {"object a\nVPMesh 84 01 ff 00 00\n", "0 objects changed"},
      {"object a\nVPMesh 84 01 00 00 ff\nobject b\n", "2 objects changed"},
      {"id,group,Color\na,VPMesh,ff0000\nb,VPMesh,0000ff\nc,VPMesh,0000ff\n", "2 objects changed"},
      {"change,id,group,attribute,old,new\nremoved,a,VPMesh,Color,ff0000,\n", "1 object changed"},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(c.Changes + jobs);
      const ToolResult said = ApplyTable(document, c.Changes, {"-j", jobs, "--chunk-size", "30"});
      EXPECT_EQ(said.Status, 0) << said.Errors;
      EXPECT_EQ(said.Errors, std::string("tavex-gps: ") + c.Said + "\n");
      const ToolResult quiet = ApplyTable(document, c.Changes, {"--quiet", "-j", jobs});
      EXPECT_EQ(quiet.Errors, "");
      EXPECT_TRUE(quiet.Output == said.Output);
    }
  }
}

}  // namespace
