// The built plug-in opened by path at run time through the host's library loader, as a host opens
// it: every export of the kept list is found by its plain name, from wherever the file lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PluginLibrary.h"
#include "PluginUnderTest.h"
#include "TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kExportsList = TAVEX_EXPORTS_LIST;

std::vector<std::string> KeptExports() {
  std::ifstream list(kExportsList);
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

std::string Utf8(const fs::path& iPath) {
  const std::u8string text = iPath.u8string();
  return std::string(text.begin(), text.end());
}

// A folder name that is not ASCII.
constexpr std::u8string_view kFolderStem = u8"plug-in \u00e9t\u00e9 \u65e5\u672c";

void ExpectEveryKeptExport(const StandIn::PluginLibrary& iLibrary) {
  const std::vector<std::string> names = KeptExports();
  ASSERT_EQ(names.size(), 3u) << kExportsList;
  for (const std::string& name : names) EXPECT_NE(iLibrary.Find(name.c_str()), nullptr) << name;
}

TEST(PluginLibrary, FindsEveryKeptExportByItsPlainName) {
  StandIn::PluginLibrary library;
  std::string error;
  ASSERT_TRUE(library.Open(PluginUnderTest::LibraryPath(), error)) << error;
  ExpectEveryKeptExport(library);
  for (const char* other : {"KELTavexGraphicPropertyNewX", "keltavexgraphicpropertynew", "_KELTavexGraphicPropertyNew",
                            "KELTavexGraphicPropertyNew@0", ""}) {
    EXPECT_EQ(library.Find(other), nullptr) << other;
  }
}

// A host keeps its plug-ins in folders of its own, named in the user's language: the file needs
// nothing beside it, since the host has loaded the framework it imports already, and the path
// reaches the system as the characters it names.
TEST(PluginLibrary, OpensACopyInAFolderWhoseNameIsNotAscii) {
  TemporaryDirectory folder(kFolderStem);
  const fs::path copy = folder.Get() / fs::path(PluginUnderTest::LibraryPath()).filename();
  fs::copy_file(PluginUnderTest::LibraryPath(), copy);
  {
    StandIn::PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Open(Utf8(copy), error)) << error;
    ExpectEveryKeptExport(library);
  }
}

// The reason is the loader's, without the path, which the caller names once in its own message.
TEST(PluginLibrary, ReportsAMissingFile) {
  TemporaryDirectory folder(kFolderStem);
  const std::string missing = Utf8(folder.Get() / "missing-plug-in");
  StandIn::PluginLibrary library;
  std::string error;
  EXPECT_FALSE(library.Open(missing, error));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find(missing), std::string::npos) << error;
  EXPECT_EQ(library.Find("KELTavexGraphicPropertyNew"), nullptr);
}

TEST(PluginLibrary, MovesItsHandle) {
  StandIn::PluginLibrary first;
  std::string error;
  ASSERT_TRUE(first.Open(PluginUnderTest::LibraryPath(), error)) << error;
  StandIn::PluginLibrary second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(first.Find("KELTavexGraphicPropertyNew"), nullptr);
  ExpectEveryKeptExport(second);
}

}  // namespace
