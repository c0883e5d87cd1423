// Plug-in objects on many threads at once, each made through the factory and driven by its own
// thread with host objects of its own: every thread saves and loads the same objects and must see
// exactly what one thread alone sees. Run under ThreadSanitizer (the tsan preset), the test also
// shows that the framework's services and separate plug-in objects share no unsynchronised state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PluginUnderTest.h"
#include "RoundTrip.h"
#include "SeededDraw.h"

namespace {

constexpr int kThreads = 8;
constexpr int kObjects = 3000;

std::string HexOctet(std::uint32_t iOctet) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(iOctet & 0xffu));
  return text;
}

// Object number iNumber: some of the six groups, each a version-4 record of random fields, often
// with a width, line type or symbol, sometimes cut short.
GroupList DrawnObject(int iNumber) {
  static constexpr const char* kGroups[] = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};
  SeededDraw draw(static_cast<std::uint32_t>(iNumber) * 2654435761u + 1u);
  GroupList groups;
  for (const char* group : kGroups) {
    if (draw.Next(3) == 0) continue;
    std::string octets = "84";
    const std::uint32_t length = 1 + draw.Next(8);
    for (std::uint32_t i = 0; i < length; ++i) octets += " " + HexOctet(draw.Next(256));
    groups.emplace_back(group, octets);
  }
  return groups;
}

// What one plug-in object saves and loads for every drawn object, in order.
std::string SaveAndLoadAll() {
  PluginUnderTest plugin;
  std::string transcript;
  std::string saved;
  for (int number = 0; number < kObjects; ++number) {
    const std::string loaded = SaveAndLoad(plugin, DrawnObject(number), saved);
    transcript += saved;
    transcript += loaded;
    transcript += '\n';
  }
  return transcript;
}

TEST(PluginThreads, EachThreadWithItsOwnObjectSeesWhatOneThreadSees) {
  const std::string alone = SaveAndLoadAll();
  ASSERT_NE(alone.find("plugin:VPEdge"), std::string::npos);

  std::vector<std::string> transcripts(kThreads);
  {
    std::vector<std::jthread> threads;
    for (std::string& transcript : transcripts) threads.emplace_back([&transcript] { transcript = SaveAndLoadAll(); });
  }
  for (int thread = 0; thread < kThreads; ++thread) {
    EXPECT_TRUE(transcripts[static_cast<std::size_t>(thread)] == alone) << "thread " << thread << " saw otherwise";
  }
}

}  // namespace
