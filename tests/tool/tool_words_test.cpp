// The properties in words: load --format csv writes the table of the attributes that the save path
// writes, apply takes such a table back, set edits by pattern, and diff --format csv says what changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

const std::string kTable =
    "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n"
    "wall-1,VPGlobal,false,,,,,\r\n"
    "wall-1,VPMesh,,,ff0000,,,\r\n"
    "wall-1,VPLine,,,,DASHED,0.35,\r\n"
    "\"a,b \"\"q\"\"\",VPMesh,,,00ff00,,,\r\n"
    "caf\xC3\xA9,,,,,,,\r\n"
    "4,VPPoint,,,,,,STAR\r\n"
    "\"line\nbreak\",VPMesh,,,,,,\r\n";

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
}

}  // namespace
