// tavex-gps report: what the page says of a document, its escaping and bounds, and its errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "PlatformSkip.h"
#include "ToolProcess.h"

namespace {

using TavexToolTest::RunTool;
using TavexToolTest::ScratchDirectory;

std::string Block(const std::string& iElements) {
  return "<Plugin name='GraphicPropertySet'>" + iElements + "</Plugin>";
}

std::size_t Occurrences(const std::string& iText, const std::string& iPart) {
  std::size_t count = 0;
  for (std::size_t at = iText.find(iPart); at != std::string::npos; at = iText.find(iPart, at + iPart.size())) ++count;
  return count;
}

// The text between the section's heading and the next section.
std::string Section(const std::string& iPage, const std::string& iId) {
  const std::size_t start = iPage.find("<section id=\"" + iId + "\">");
  if (start == std::string::npos) return {};
  return iPage.substr(start, iPage.find("</section>", start) - start);
}

std::string Figure(std::uint64_t iCount, const std::string& iWhat) {
  return "<b>" + std::to_string(iCount) + "</b><span>" + iWhat + "</span>";
}

// Each figure of the summary counts what the blocks define, the last definition of a group in a
// block counting; two blocks in one element are one object.
TEST(Report, SummaryCountsWhatTheBlocksDefine) {
  const std::string document =
      "<?xml version='1.0'?><Model>"
      "<Object id='a'>" +
      Block("<VPGlobal Show='false'/><VPMesh Color='ff0000'/><VPMesh Color='00ff00'/>") +
      Block("<VPLine LineType='DASHED' Width='0.5'/><Texture/>") +
      "</Object>"
      "<Object id='b'>" +
      Block("<VPGlobal Pick='false'/><VPPoint Symbol='STAR' Color='00ff00'/><Other/>") +
      "</Object>"
      "<Object>" +
      Block("<VPEdge LineType='DASHED' Width='0.5'/><VPAsm LineType='DOTTED'/>") +
      "</Object>"
      "</Model>";
  const auto result = RunTool({"report", "-"}, document);
  ASSERT_EQ(result.Status, 0) << result.Errors;
  const std::string summary = Section(result.Output, "summary");
  for (const std::string& figure :
       {Figure(4, "GraphicPropertySet blocks"), Figure(3, "objects (elements holding blocks)"),
        Figure(2, "VPGlobal groups"), Figure(1, "VPMesh groups"), Figure(1, "VPEdge groups"),
        Figure(1, "VPLine groups"), Figure(1, "VPPoint groups"), Figure(1, "VPAsm groups"), Figure(1, "hidden"),
        Figure(1, "not pickable"), Figure(2, "unknown elements")}) {
    EXPECT_NE(summary.find(figure), std::string::npos) << figure << "\n" << summary;
  }
  // The mesh's second colour replaced its first; the point shares it.
  const std::string palette = Section(result.Output, "palette");
  EXPECT_EQ(palette.find("#ff0000"), std::string::npos);
  EXPECT_NE(palette.find("<code>#00ff00</code></td><td class=\"count\">2</td><td>VPMesh, VPPoint</td>"),
            std::string::npos)
      << palette;
  // DASHED at 0.5 mm, once by an edge and once by a line; DOTTED without a width by an assembly.
  const std::string curves = Section(result.Output, "curves");
  EXPECT_NE(curves.find("<td>DASHED</td><td>0.5 mm <span class=\"note\">(number 5)</span></td><td class=\"count\">1"
                        "</td><td class=\"count\">1</td><td class=\"count\">0</td><td class=\"count\">2</td>"),
            std::string::npos)
      << curves;
  EXPECT_NE(curves.find("<td>DOTTED</td><td>width not given</td>"), std::string::npos) << curves;
  EXPECT_NE(Section(result.Output, "points").find("<td>STAR</td><td class=\"count\">7</td><td class=\"count\">1</td>"),
            std::string::npos);
}

// Whatever a document's ids and the file's name hold reaches the page as text, never as markup.
TEST(Report, EscapesEveryText) {
  const ScratchDirectory directory;
  const std::string path = directory.Write(
      "a<b>&'c\".xml", "<m><o id='x&lt;script&gt;&amp;&quot;&apos;'>" + Block("<VPMesh Color='102030'/>") + "</o></m>");
  const auto result = RunTool({"report", path});
  ASSERT_EQ(result.Status, 0) << result.Errors;
  EXPECT_EQ(result.Output.find("<script"), std::string::npos);
  EXPECT_EQ(result.Output.find("a<b>"), std::string::npos);
  EXPECT_NE(result.Output.find("<td class=\"id\">x&lt;script&gt;&amp;&quot;&#39;</td>"), std::string::npos);
  EXPECT_NE(result.Output.find("a&lt;b&gt;&amp;&#39;c&quot;.xml</title>"), std::string::npos);
}

// The page is one document that needs nothing from elsewhere and runs no script.
TEST(Report, IsOneSelfContainedPage) {
  const auto result =
      RunTool({"report"}, "<m>" + Block("<VPMesh Color='80c0ff40'/><VPPoint Symbol='CROSS'/>") + "</m>");
  ASSERT_EQ(result.Status, 0) << result.Errors;
  EXPECT_TRUE(result.Output.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
  EXPECT_TRUE(result.Output.ends_with("</html>\n"));
  for (const char* outside : {"://", "<script", "<link", "<img", "src=", "@import"}) {
    EXPECT_EQ(result.Output.find(outside), std::string::npos) << outside;
  }
  // Drawings refer only to what the page defines.
  EXPECT_NE(result.Output.find("<pattern id=\"checker\""), std::string::npos);
  EXPECT_NE(result.Output.find("<g id=\"symbol-1\""), std::string::npos);
  EXPECT_NE(result.Output.find("<use href=\"#symbol-1\"/>"), std::string::npos);
}

// The palette shows its most used colours first, at most 256 rows, and says how many it leaves out.
TEST(Report, PaletteIsCappedWithACountOfTheRest) {
  std::string document = "<m>";
  for (int i = 0; i < 300; ++i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", i);
    document += Block(std::string("<VPMesh Color='") + colour + "'/>");
  }
  for (int i = 0; i < 3; ++i) document += Block("<VPLine LineType='SOLID' Width='1' Color='abcdef'/>");
  document += "</m>";
  const auto result = RunTool({"report", "--limit", "0"}, document);
  ASSERT_EQ(result.Status, 0) << result.Errors;
  const std::string palette = Section(result.Output, "palette");
  EXPECT_EQ(Occurrences(palette, "<svg class=\"swatch\""), 256U);
  EXPECT_LT(palette.find("#abcdef"), palette.find("#000000"));
  EXPECT_NE(palette.find("and 45 more colours."), std::string::npos);
}

// The table lists the first blocks up to the limit and counts the others.
TEST(Report, ListsObjectsUpToTheLimit) {
  std::string document = "<m>";
  for (int i = 1; i <= 5; ++i)
    document += "<o id='part-" + std::to_string(i) + "'>" + Block("<VPMesh Color='ff0000'/>") + "</o>";
  document += "</m>";
  struct Case {
    std::vector<std::string> Arguments;
    std::size_t Rows;
    const char* Rest;
  };
  for (const Case& limit :
       {Case{{"report"}, 5, nullptr}, Case{{"report", "--limit", "2"}, 2, "and 3 more blocks follow"},
        Case{{"report", "--limit", "4"}, 4, "and 1 more block follows"},
        Case{{"report", "--limit", "0"}, 0, "and 5 more blocks follow"}}) {
    const auto result = RunTool(limit.Arguments, document);
    ASSERT_EQ(result.Status, 0) << result.Errors;
    const std::string objects = Section(result.Output, "objects");
    EXPECT_EQ(Occurrences(objects, "<td class=\"id\">part-"), limit.Rows) << limit.Rows;
    if (limit.Rest != nullptr) {
      EXPECT_NE(objects.find(limit.Rest), std::string::npos) << objects;
    } else {
      EXPECT_EQ(objects.find("more block"), std::string::npos);
    }
    EXPECT_NE(Section(result.Output, "summary").find(Figure(5, "GraphicPropertySet blocks")), std::string::npos);
  }
}

// A document that is not well-formed fails as load fails, with the same message, and the page of
// what came before still ends properly and names the error.
TEST(Report, FailsOnMalformedXmlAsLoadDoes) {
  const std::string document = "<m><o id='a'>" + Block("<VPMesh Color='ff0000'/>") +
                               "</o>\n<o id='b'><Plugin name='GraphicPropertySet'>\n<VPMesh Color='00ff00'></m>";
  const auto load = RunTool({"load"}, document);
  const auto report = RunTool({"report"}, document);
  EXPECT_EQ(load.Status, 1);
  EXPECT_EQ(report.Status, 1);
  EXPECT_EQ(report.Errors, load.Errors);
  EXPECT_TRUE(report.Output.ends_with("</html>\n"));
  EXPECT_NE(report.Output.find("<p class=\"error\">"), std::string::npos);
  EXPECT_NE(Section(report.Output, "summary").find(Figure(2, "GraphicPropertySet blocks")), std::string::npos);
}

TEST(Report, RefusesALimitThatIsNoCount) {
  for (const char* limit : {"-1", "many", "1.5"}) {
    const auto result = RunTool({"report", "--limit", limit}, "<m/>");
    EXPECT_EQ(result.Status, 2) << limit;
    EXPECT_EQ(result.Output, "");
    EXPECT_TRUE(result.Errors.starts_with("tavex-gps: ")) << result.Errors;
  }
}

// Memory stays flat with a document ten times as large, even when every block has a colour of
// its own, beyond what the palette's table takes; the palette then says what it did not tell apart.
TEST(Report, KeepsMemoryFlat) {
  TAVEX_SKIP_UNDER_SANITIZERS();
  const ScratchDirectory directory;
  const auto peakFor = [&directory](int iBlocks) {
    std::string path;
    {
      std::string document = "<m>";
      for (int i = 0; i < iBlocks; ++i) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06x", i);
        document +=
            "<o id='o" + std::to_string(i) + "'>" + Block(std::string("<VPMesh Color='") + colour + "'/>") + "</o>";
      }
      document += "</m>";
      path = directory.Write("model.xml", document);
    }
    const auto result = RunTool({"report", path});
    EXPECT_EQ(result.Status, 0) << result.Errors;
    return std::make_pair(result.PeakKilobytes, Section(result.Output, "palette"));
  };
  const auto [small, smallPalette] = peakFor(20000);
  const auto [large, largePalette] = peakFor(200000);
  EXPECT_NE(smallPalette.find("and 19,744 more colours."), std::string::npos);
  EXPECT_EQ(smallPalette.find("further colours"), std::string::npos);
  // The table takes 65,536 colours; the uses of the others are counted together.
  EXPECT_NE(largePalette.find("and 65,280 more colours."), std::string::npos);
  EXPECT_NE(largePalette.find("and 134,464 uses of further colours"), std::string::npos);
  EXPECT_LT(large, 40 * 1024);
  EXPECT_LT(large, small + 8 * 1024) << "small " << small << " kB, large " << large << " kB";
}

}  // namespace
