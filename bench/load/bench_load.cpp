// One element of each kind loaded as a host loads it (ResetValues, ReadElement, DefineElement),
// beside a baseline that does only the irreducible part of that: the encoder's allocation of the
// element's octet sequence and one define_property of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KELTavexGraphicPropertyExports.h"
#include "PluginLibrary.h"
#include "StandInAttributes.h"

namespace {

struct ElementKind {
  const char* Name;
  std::vector<std::pair<std::string_view, std::string_view>> Attributes;
};

// Typical elements, as a save writes them.
const ElementKind kKinds[] = {
    {"VPGlobal", {{"Show", "false"}, {"Pick", "false"}}},
    {"VPMesh", {{"Color", "12345680"}}},
    {"VPEdge", {{"LineType", "DOTTED"}, {"Width", "0.5"}, {"Color", "0080ff"}}},
    {"VPLine", {{"LineType", "DASHED"}, {"Width", "0.25"}}},
    {"VPPoint", {{"Symbol", "STAR"}, {"Color", "ff0000"}}},
    {"VPAsm", {{"LineType", "DASHED"}, {"Color", "ffff00"}}},
};

// A loader that reads what it is given and keeps nothing, as a host's property store would copy it.
class DiscardingLoader final : public KELOsmTavexLoader {
 public:
  void DefineProperty(const char* iName, const _SEQUENCE_octet& iValue) override {
    benchmark::DoNotOptimize(iName);
    LastLength = iValue.length();
    benchmark::DoNotOptimize(&iValue[0]);
  }
  int LastLength = 0;
};

// Reaches the base class's define_property, which is for plug-ins only.
class DefiningPlugin final : public KELOsmTavex::Plugin {
 public:
  HRESULT SaveProperties(KELOmxTextStream&, IUnknown*) override { return S_OK; }
  HRESULT ReadElement(KELOsmTavexDocument*, const KELUnicodeString&, IUnknown*, KELOsmTavexAttributes&) override {
    return S_OK;
  }
  HRESULT DefineElement(KELOsmTavexDocument*, const KELUnicodeString&, IUnknown*, KELOsmTavexLoader&) override {
    return S_OK;
  }
  HRESULT ResetValues() override { return S_OK; }
  void Define(const char* iName, CORBAAny& iValue, KELOsmTavexLoader& iLoader) {
    define_property(iName, iValue, iLoader);
  }
};

struct PluginHost {
  StandIn::PluginLibrary Library;
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
};

PluginHost& TheHost() {
  static PluginHost* host = [] {
    auto* made = new PluginHost;
    std::string error;
    if (!made->Library.Open(TAVEX_PLUGIN_PATH, error)) std::abort();
    made->Plugin.reset(made->Library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew")());
    return made;
  }();
  return *host;
}

StandIn::Attributes AttributesOf(const ElementKind& iKind) {
  StandIn::Attributes attributes;
  for (const auto& [name, value] : iKind.Attributes) attributes.Add(name, value);
  return attributes;
}

void LoadElement(benchmark::State& ioState) {
  const ElementKind& kind = kKinds[ioState.range(0)];
  KELOsmTavex::Plugin& plugin = *TheHost().Plugin;
  const KELUnicodeString name(kind.Name);
  StandIn::Attributes attributes = AttributesOf(kind);
  DiscardingLoader loader;
  for (auto _ : ioState) {
    plugin.ResetValues();
    plugin.ReadElement(nullptr, name, nullptr, attributes);
    plugin.DefineElement(nullptr, name, nullptr, loader);
  }
  ioState.SetLabel(kind.Name);
}

void AllocateAndDefine(benchmark::State& ioState) {
  const ElementKind& kind = kKinds[ioState.range(0)];
  // The length of the sequence the element defines, so that the baseline allocates the same.
  DiscardingLoader loader;
  {
    StandIn::Attributes attributes = AttributesOf(kind);
    const KELUnicodeString name(kind.Name);
    TheHost().Plugin->ResetValues();
    TheHost().Plugin->ReadElement(nullptr, name, nullptr, attributes);
    TheHost().Plugin->DefineElement(nullptr, name, nullptr, loader);
  }
  const auto length = static_cast<std::size_t>(loader.LastLength);
  const KELUnicodeString name(kind.Name);
  DefiningPlugin definer;
  for (auto _ : ioState) {
    auto* octets = new std::uint8_t[length];
    octets[0] = 0x84;
    for (std::size_t i = 1; i < length; ++i) octets[i] = static_cast<std::uint8_t>(i);
    {
      _SEQUENCE_octet sequence(static_cast<int>(length), octets);
      CORBAAny value;
      value << sequence;
      definer.Define(name, value, loader);
    }
    delete[] octets;
  }
  ioState.SetLabel(kind.Name);
}

void EveryKind(benchmark::internal::Benchmark* ioBenchmark) {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) ioBenchmark->Arg(static_cast<std::int64_t>(i));
}

BENCHMARK(LoadElement)->Apply(EveryKind);
BENCHMARK(AllocateAndDefine)->Apply(EveryKind);

}  // namespace
