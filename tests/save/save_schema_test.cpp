// What the save path writes, checked by an independent validator (xmllint) against the block's
// schema in schema/, for a broad set of objects and for a host with extreme line widths.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SaveSamples.h"
#include "StandInHost.h"
#include "TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kXmllint = TAVEX_XMLLINT;
constexpr const char* kSchema = TAVEX_BLOCK_SCHEMA;
// Documents per xmllint run: keeps the command line short and the process count low.
constexpr std::size_t kDocumentsPerRun = 400;

struct Validation {
  int Status = -1;
  std::string Output;
};

Validation RunXmllint(const std::vector<fs::path>& iFiles) {
  std::string command = std::string("'") + kXmllint + "' --noout --nonet --schema '" + kSchema + "'";
  for (const auto& file : iFiles) command += " '" + file.string() + "'";
  command += " 2>&1";
  Validation result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.Output.append(chunk.data(), got);
  const int status = pclose(pipe);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Writes each non-empty document to its own file and validates them all; the files that xmllint
// did not report as valid, with what it said.
std::string InvalidDocuments(const std::vector<std::string>& iDocuments, std::size_t& oValidated) {
  TemporaryDirectory directory(u8"tavex-save-schema");
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < iDocuments.size(); ++i) {
    if (iDocuments[i].empty()) continue;
    files.push_back(directory.Get() / ("object-" + std::to_string(i) + ".xml"));
    std::ofstream(files.back(), std::ios::binary) << iDocuments[i];
  }
  oValidated = files.size();
  std::string failures;
  for (std::size_t first = 0; first < files.size(); first += kDocumentsPerRun) {
    const std::vector<fs::path> run(
        files.begin() + static_cast<std::ptrdiff_t>(first),
        files.begin() + static_cast<std::ptrdiff_t>(std::min(first + kDocumentsPerRun, files.size())));
    const Validation validation = RunXmllint(run);
    for (const auto& file : run) {
      if (validation.Output.find(file.string() + " validates\n") == std::string::npos) failures += file.string() + "\n";
    }
    if (validation.Status != 0 && failures.empty())
      failures += "xmllint exited with " + std::to_string(validation.Status);
    if (!failures.empty()) return failures + validation.Output.substr(0, 4000);
  }
  return failures;
}

class SaveSchema : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(kXmllint).empty() || !fs::exists(kXmllint)) {
      FAIL() << "xmllint was not found when the build was configured; install libxml2-utils and configure again";
    }
  }
};

TEST_F(SaveSchema, EverySampleObjectsBlockIsValid) {
  PluginUnderTest plugin;
  const auto documents = SaveEach(plugin, SampleObjects());
  std::size_t validated = 0;
  EXPECT_EQ(InvalidDocuments(documents, validated), "");
  // Most sample objects write a block; far fewer would mean the samples no longer reach the writers.
  EXPECT_GT(validated, documents.size() / 2);
}

// Widths are the host's: whatever numbers its table holds, the text written is a valid float.
TEST_F(SaveSchema, ExtremeHostWidthsAreValidFloats) {
  auto widths = StandIn::DefaultThicknessWidths();
  const std::array<float, 9> extremes = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::denorm_min(),
                                         std::numeric_limits<float>::max(),
                                         -0.0f,
                                         1e-7f,
                                         123456789.0f,
                                         0.1f};
  std::copy(extremes.begin(), extremes.end(), widths.begin());
  std::optional<PluginUnderTest> plugin;
  StandIn::SetThicknessWidths(widths);
  plugin.emplace();
  StandIn::RestoreThicknessWidths();

  std::vector<StoredGroups> objects;
  for (int number = 0; number < 10; ++number) {
    objects.push_back({{"VPLine", {0x84, 0x10, static_cast<std::uint8_t>(number)}}});
  }
  std::size_t validated = 0;
  EXPECT_EQ(InvalidDocuments(SaveEach(*plugin, objects), validated), "");
  EXPECT_EQ(validated, objects.size());
}

// The schema is strict where the writer is: each of these near misses of a written block fails.
TEST_F(SaveSchema, RejectsWhatTheWriterNeverWrites) {
  const std::string start(kWrapperStart);
  const std::vector<std::string> nearMisses = {
      start + "</Plugin>\n",
      start + "  <plugin:VPMesh Color=\"ff0000\"/>\n  <plugin:VPGlobal Show=\"false\"/>\n</Plugin>\n",
      start + "  <plugin:VPMesh Color=\"ff0000\"/>\n  <plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n",
      start + "  <plugin:VPMesh Color=\"FF0000\"/>\n</Plugin>\n",
      start + "  <plugin:VPMesh Color=\"f0000\"/>\n</Plugin>\n",
      start + "  <plugin:VPMesh/>\n</Plugin>\n",
      start + "  <plugin:VPPoint Color=\"ff000080\"/>\n</Plugin>\n",
      start + "  <plugin:VPPoint Symbol=\"NOTUSED\"/>\n</Plugin>\n",
      start + "  <plugin:VPGlobal Show=\"1\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine LineType=\"dashed\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine Width=\"0,25\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine Width=\"0.250000\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine Width=\"+0.25\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine Width=\"2.5E-01\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine Symbol=\"DOT\"/>\n</Plugin>\n",
      start + "  <plugin:VPLine>x</plugin:VPLine>\n</Plugin>\n",
      start + "  <VPMesh Color=\"ff0000\"/>\n</Plugin>\n",
      "<Plugin name=\"GraphicPropertySet\" xmlns:plugin=\"http://tavex.example.org/xsd/Other.xsd\">\n"
      "  <plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n",
      "<Plugin name=\"Other\" xmlns:plugin=\"http://tavex.example.org/xsd/Tavex.xsd\">\n"
      "  <plugin:VPMesh Color=\"ff0000\"/>\n</Plugin>\n",
  };
  for (const auto& document : nearMisses) {
    TemporaryDirectory directory(u8"tavex-save-schema");
    const fs::path file = directory.Get() / "near-miss.xml";
    std::ofstream(file, std::ios::binary) << document;
    const Validation validation = RunXmllint({file});
    EXPECT_NE(validation.Status, 0) << document;
    EXPECT_NE(validation.Output.find(" fails to validate"), std::string::npos) << document << validation.Output;
  }
}

}  // namespace
