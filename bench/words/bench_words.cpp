// The words of an object's groups (GroupWords::SavedEach) beside a baseline doing the irreducible
// part of that: the plug-in's save of the group whose words are not known. Each object has a mesh
// colour seen once, as random colours are, and an edge that every object shares: the words save
// the one and keep the other.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "KELOmxTextStream.h"
#include "StandInObject.h"
#include "plugin/PluginHost.h"
#include "words/GroupWords.h"

namespace {

TavexGps::PluginHost& TheHost() {
  static TavexGps::PluginHost* host = [] {
    auto* opened = new TavexGps::PluginHost;
    std::string error;
    if (!opened->Open(TAVEX_PLUGIN_PATH, error)) std::abort();
    return opened;
  }();
  return *host;
}

constexpr std::array<std::uint8_t, 7> kSharedEdge = {0x84, 0x19, 0x00, 0x80, 0xff, 0x02, 0x05};

// A mesh colour that no object before the last 2^24 had.
void NextColour(std::array<std::uint8_t, 5>& ioMesh) {
  for (std::size_t n = ioMesh.size() - 1; n >= 2 && ++ioMesh[n] == 0; --n) {
  }
}

void BM_SavedEach(benchmark::State& ioState) {
  TavexGps::GroupWords words(TheHost().Plugin());
  std::array<std::uint8_t, 5> mesh = {0x84, 0x01, 0x00, 0x00, 0x00};
  const std::array<TavexGps::GroupOctets, 2> groups = {{{KELGroup::Mesh, std::span<const std::uint8_t>(mesh)},
                                                        {KELGroup::Edge, std::span<const std::uint8_t>(kSharedEdge)}}};
  for (auto _ : ioState) {
    NextColour(mesh);
    benchmark::DoNotOptimize(words.SavedEach(groups).data());
  }
}

void BM_BaselineSave(benchmark::State& ioState) {
  KELOsmTavex::Plugin& plugin = TheHost().Plugin();
  std::array<std::uint8_t, 5> mesh = {0x84, 0x01, 0x00, 0x00, 0x00};
  StandIn::Object object;
  std::string block;
  KELOmxTextStream stream(block);
  for (auto _ : ioState) {
    NextColour(mesh);
    object.Clear();
    object.AssignProperty("VPMesh", mesh);
    block.clear();
    benchmark::DoNotOptimize(plugin.SaveProperties(stream, &object));
    stream.Flush();
  }
}

void BM_SavedEachAllKnown(benchmark::State& ioState) {
  TavexGps::GroupWords words(TheHost().Plugin());
  const std::array<std::uint8_t, 5> mesh = {0x84, 0x01, 0xff, 0x00, 0x00};
  const std::array<TavexGps::GroupOctets, 2> groups = {{{KELGroup::Mesh, std::span<const std::uint8_t>(mesh)},
                                                        {KELGroup::Edge, std::span<const std::uint8_t>(kSharedEdge)}}};
  for (auto _ : ioState) benchmark::DoNotOptimize(words.SavedEach(groups).data());
}

}  // namespace

BENCHMARK(BM_SavedEach);
BENCHMARK(BM_BaselineSave);
BENCHMARK(BM_SavedEachAllKnown);
