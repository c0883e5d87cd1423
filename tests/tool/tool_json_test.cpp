// tavex-gps load and decode with --format json: each line parsed back by the JSON library and
// compared with the text form of the same run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

// Keeps the members in the order of the line, which for the fields is record order.
using json = nlohmann::ordered_json;
using TavexToolTest::RunTool;

constexpr const char* kExamples = TAVEX_EXAMPLES_DIR;

// Each line of iOutput as JSON; a line that does not parse fails the test.
std::vector<json> ParseLines(const std::string& iOutput) {
  EXPECT_TRUE(iOutput.empty() || iOutput.ends_with('\n')) << iOutput;
  std::vector<json> lines;
  std::istringstream stream(iOutput);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(json::parse(line, nullptr, false));
    EXPECT_FALSE(lines.back().is_discarded()) << line;
  }
  return lines;
}

// The listing that the JSON lines of load say, with the ids as given.
std::string AsListing(const std::vector<json>& iObjects) {
  std::string listing;
  for (const json& object : iObjects) {
    listing += "object " + object.at("id").get<std::string>() + "\n";
    for (const json& group : object.at("groups")) {
      const std::string octets = group.at("octets").get<std::string>();
      listing += group.at("name").get<std::string>() + (octets.empty() ? "" : " " + octets) + "\n";
    }
  }
  return listing;
}

std::string ReadFile(const std::string& iPath) {
  std::ifstream file(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The same objects, groups and order as the text form, and the same standard error and status,
// for documents whose ids a listing carries as they are.
TEST(LoadJson, SaysWhatTheTextFormSays) {
  const std::string documents[] = {
      ReadFile(std::string(kExamples) + "/model.tavex.xml"),
      // A block that defines a group twice, one without any group, and numbered blocks.
      "<m><o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/><VPMesh Color='00ff00'/></Plugin></o>"
      "<o id='b'><Plugin name='GraphicPropertySet'/></o><Plugin name='GraphicPropertySet'><VPPoint Symbol='DOT'/>"
      "</Plugin></m>",
      // Broken off inside a block, whose object is not printed.
      "<m><o id='z'><Plugin name='GraphicPropertySet'><VPLine Width='1'/></Plugin></o>"
      "<o id='a'><Plugin name='GraphicPropertySet'><VPMesh Color='ff0000'/><VPMesh Color=",
  };
  for (const std::string& document : documents) {
    const auto text = RunTool({"load"}, document);
    const auto lines = RunTool({"load", "--format", "json"}, document);
    ASSERT_NE(text.Output, "");
    EXPECT_EQ(lines.Status, text.Status);
    EXPECT_EQ(lines.Errors, text.Errors);
    EXPECT_EQ(AsListing(ParseLines(lines.Output)), text.Output);
  }
}

struct ExactIdCase {
  const char* Name;
  const char* Attribute;  // the id as the document writes it
  std::string Id;         // what it means
};

// Ids that a listing cannot carry, or that JSON must escape, come out as their exact text and
// without the warning that the listing form gives.
TEST(LoadJson, GivesIdsAsTheirExactText) {
  const ExactIdCase cases[] = {
      {"Blank", "a b", "a b"},
      {"Hash", "a#b", "a#b"},
      {"TabAndLineFeed", "a&#9;b&#10;c", "a\tb\nc"},
      {"C1Control", "a\xc2\x85z", "a\xc2\x85z"},
      {"QuoteAndBackslash", "say &quot;\\&quot;", "say \"\\\""},
      {"NonAscii", "T\xc3\xbcr \xe2\x82\xac", "T\xc3\xbcr \xe2\x82\xac"},
      {"LineAndParagraphSeparators", "a\xe2\x80\xa8z\xe2\x80\xa9y", "a\xe2\x80\xa8z\xe2\x80\xa9y"},
  };
  for (const ExactIdCase& id : cases) {
    SCOPED_TRACE(id.Name);
    if (std::string_view(id.Name) == "TabAndLineFeed" && TavexToolTest::ToolRunsUnderWine()) {
      std::cout << "skipped on wine: TabAndLineFeed (wine's XmlLite makes references to a tab or a line feed "
                   "in an attribute value blanks)\n";
      continue;
    }
    const auto result = RunTool({"load", "--format", "json"}, std::string("<o id=\"") + id.Attribute +
                                                                  "\"><Plugin name='GraphicPropertySet'>"
                                                                  "<VPMesh Color='ff'/></Plugin></o>");
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Errors, "");
    const std::vector<json> objects = ParseLines(result.Output);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], (json{{"id", id.Id}, {"groups", {{{"name", "VPMesh"}, {"octets", "84 02 ff"}}}}}));
    // Escaped, so that line readers that end lines at them (Python's splitlines()) see one line.
    for (const char* separator : {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"}) {
      EXPECT_EQ(result.Output.find(separator), std::string::npos) << result.Output;
    }
  }
}

// Field lines of the text form, "  <Field> 0x<hex>" with any notes for people after the value.
std::string FieldLine(const std::string& iField, int iValue) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", iValue);
  return "  " + iField + " 0x" + hex;
}

// decode's JSON lines give, group by group, the octets, the status and the twelve fields in
// record order that the text form prints, for every group of the example listing.
TEST(DecodeJson, SaysWhatTheTextFormSays) {
  const std::string path = std::string(kExamples) + "/objects.txt";
  const auto text = RunTool({"decode", path});
  const auto lines = RunTool({"decode", "--format", "json", path});
  ASSERT_EQ(text.Status, 0);
  ASSERT_EQ(lines.Status, 0) << lines.Errors;
  ASSERT_NE(text.Output, "");
  std::string expected;
  std::istringstream textLines(text.Output);
  for (std::string line; std::getline(textLines, line);) {
    // A field line up to its value; the notes after it are for people.
    if (line.starts_with("  ") && !line.starts_with("  status"))
      line = line.substr(0, line.find(' ', line.find(" 0x") + 1));
    expected += line + "\n";
  }
  std::string said;
  for (const json& object : ParseLines(lines.Output)) {
    said += "object " + object.at("id").get<std::string>() + "\n";
    for (const json& group : object.at("groups")) {
      const std::string octets = group.at("octets").get<std::string>();
      said += group.at("name").get<std::string>() + (octets.empty() ? "" : " " + octets) + "\n";
      said += "  status " + group.at("status").get<std::string>() + "\n";
      const json& fields = group.at("fields");
      EXPECT_EQ(fields.size(), 12u);
      for (const auto& [name, value] : fields.items()) said += FieldLine(name, value.get<int>()) + "\n";
    }
  }
  EXPECT_EQ(said, expected);
}

// A mistake in the listing stops decode as in the text form, after whole lines for what came before.
TEST(DecodeJson, KeepsWholeLinesBeforeAMistake) {
  const std::string listing = "object a\nVPMesh 84 01 ff 00 00\nobject b\nVPMesh 84 zz\n";
  const auto text = RunTool({"decode"}, listing);
  const auto lines = RunTool({"decode", "--format", "json"}, listing);
  EXPECT_EQ(lines.Status, 1);
  EXPECT_EQ(lines.Errors, text.Errors);
  const std::vector<json> objects = ParseLines(lines.Output);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].at("groups").size(), 1u);
  EXPECT_EQ(objects[1], json::parse(R"({"id": "b", "groups": []})"));
}

}  // namespace
