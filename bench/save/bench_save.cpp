// SaveProperties of typical objects beside baselines for the same output: the same XML writer
// calls with fixed values (what any plug-in writing this block must call), and the same bytes
// written straight into the sink. The stream's sink discards what it gets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "KELTavexGraphicPropertyExports.h"
#include "PluginLibrary.h"
#include "StandInObject.h"

namespace {

// Times the plug-in's SaveProperties on fixed sample objects against cheaper ways to the same
// text. A Sample pairs the octets an object holds with the elements expected from them: MakeObject
// hands the first to the plug-in, FixedBlockWriter writes the second. BM_SaveProperties compares
// the two texts before it starts timing and skips the run if they differ, so a change in the
// plug-in's output must be matched in the samples. The timed loops end in a DiscardingBuffer,
// while SavedText collects a single save in a string, whose size gives the bytes per iteration.
class DiscardingBuffer final : public std::streambuf {
 protected:
  // Claims the whole count as written: a smaller number would make std::ostream::write set badbit,
  // and the writes after it would be dropped instead of timed.
  std::streamsize xsputn(const char*, std::streamsize iCount) override { return iCount; }
  // No put area is set, so a single character put into the buffer lands here; returning it instead
  // of eof reports success.
  int_type overflow(int_type iCharacter) override { return iCharacter; }
};

// The type held in Value chooses the XmlAttribute overload in FixedBlockWriter: text goes out as
// given, a double is left to the writer to format.
struct Attribute {
  const char* Name;
  std::variant<const char*, double> Value;
};

struct Element {
  const char* Name;
  std::vector<Attribute> Attributes;
};

// Elements must stand in the order in which the plug-in writes them, because SameOutput compares
// the whole text.
struct Sample {
  std::vector<std::pair<const char*, std::vector<std::uint8_t>>> Groups;
  // What the plug-in writes for the groups, element by element (with the host's default widths).
  std::vector<Element> Elements;
};

const Sample kAllSix = {{{"VPGlobal", {0x84, 0x2b, 0x00}},
                         {"VPMesh", {0x84, 0x03, 0x12, 0x34, 0x56, 0x80}},
                         {"VPEdge", {0x84, 0x19, 0x00, 0x80, 0xff, 0x02, 0x05}},
                         {"VPLine", {0x84, 0x1b, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
                         {"VPPoint", {0x84, 0x05, 0xff, 0x00, 0x00, 0x07}},
                         {"VPAsm", {0x84, 0x3b, 0x01, 0x02, 0x03, 0x04, 0x02, 0x05, 0x02}}},
                        {{"plugin:VPGlobal", {{"Show", "false"}, {"Pick", "false"}}},
                         {"plugin:VPMesh", {{"Color", "12345680"}}},
                         {"plugin:VPEdge", {{"LineType", "DOTTED"}, {"Width", double{0.5f}}, {"Color", "0080ff"}}},
                         {"plugin:VPLine", {{"LineType", "PHANTOM"}, {"Width", double{0.7f}}, {"Color", "01020304"}}},
                         {"plugin:VPPoint", {{"Symbol", "STAR"}, {"Color", "ff0000"}}},
                         {"plugin:VPAsm", {{"LineType", "DOTTED"}, {"Width", double{0.5f}}, {"Color", "01020304"}}}}};

const Sample kMeshColour = {{{"VPMesh", {0x84, 0x01, 0xff, 0x00, 0x00}}}, {{"plugin:VPMesh", {{"Color", "ff0000"}}}}};

// Only two groups are set, yet the AndLookups run still asks the object for all six names.
const Sample kHiddenLine = {
    {{"VPGlobal", {0x84, 0x09, 0x00}}, {"VPLine", {0x84, 0x18, 0x03, 0x02}}},
    {{"plugin:VPGlobal", {{"Show", "false"}}}, {"plugin:VPLine", {{"LineType", "DASHED"}, {"Width", double{0.18f}}}}}};

const Sample kNothingToWrite = {{{"VPGlobal", {0x84, 0x01, 0x00}}, {"VPMesh", {0x84, 0x00}}}, {}};

// Makes the writer calls of a sample's block with fixed values, as directly as the base allows;
// with iLookUpGroups it first asks the object for the six groups and copies each found group's
// octets out of the any, which is the host's share of every save.
class FixedBlockWriter final : public KELOsmTavex::Plugin {
 public:
  FixedBlockWriter(const Sample& iSample, bool iLookUpGroups)
      : Elements(iSample.Elements), LookUpGroups(iLookUpGroups) {}

  HRESULT SaveProperties(KELOmxTextStream& iStream, IUnknown* iObject) override {
    if (LookUpGroups) LookUp(iObject);
    // Without elements there is no block at all, not even an empty Plugin tag. The lookups come
    // before this return, so a sample with nothing to write still pays for them.
    if (Elements.empty()) return S_OK;
    XmlTag(iStream, "Plugin");
    XmlAttribute(iStream, "name", WrapperName);
    XmlAttribute(iStream, "xmlns:plugin", SchemaNamespace);
    XmlAttribute(iStream, "xmlns:xsi", SchemaInstanceNamespace);
    // Plugin has children, so its attributes are ended here and its end tag follows the loop; the
    // elements have none and are finished by XmlQuickEndTag alone.
    XmlLastAttribute(iStream);
    for (const Element& element : Elements) {
      XmlTag(iStream, element.Name);
      for (const Attribute& attribute : element.Attributes) {
        if (const auto* text = std::get_if<const char*>(&attribute.Value)) {
          // The conversion to KELUnicodeString happens in every save, so its cost is part of the
          // baseline's time.
          XmlAttribute(iStream, attribute.Name, KELUnicodeString(*text));
        } else {
          XmlAttribute(iStream, attribute.Name, std::get<double>(attribute.Value));
        }
      }
      XmlQuickEndTag(iStream);
    }
    XmlEndTag(iStream, "Plugin");
    return S_OK;
  }
  HRESULT ReadElement(KELOsmTavexDocument*, const KELUnicodeString&, IUnknown*, KELOsmTavexAttributes&) override {
    return S_OK;
  }
  HRESULT DefineElement(KELOsmTavexDocument*, const KELUnicodeString&, IUnknown*, KELOsmTavexLoader&) override {
    return S_OK;
  }
  HRESULT ResetValues() override { return S_OK; }

 private:
  static void LookUp(IUnknown* iObject) {
    static const char* const kGroups[] = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};
    KELIProperty_var properties = __CastTo<KELIProperty_var>(iObject);
    for (const char* group : kGroups) {
      CORBAAny value;
      // A negative HRESULT means failure, so a group that is not found is passed over without a
      // copy.
      if (properties->GetPropertyValue(KELUnicodeString(group), value) >= 0) {
        _SEQUENCE_octet octets;
        value >> octets;
        benchmark::DoNotOptimize(octets[0]);
      }
    }
  }

  // Refers to the sample's own vector, so the Sample must outlive the writer; the samples here are
  // namespace-scope constants and do.
  const std::vector<Element>& Elements;
  bool LookUpGroups;
  // Made once, as the plug-in makes them: texts this long would allocate in every save.
  const KELUnicodeString WrapperName{"GraphicPropertySet"};
  const KELUnicodeString SchemaNamespace{"http://tavex.example.org/xsd/Tavex.xsd"};
  const KELUnicodeString SchemaInstanceNamespace{"http://www.w3.org/2001/XMLSchema-instance"};
};

class LoadedPlugin {
 public:
  LoadedPlugin() {
    std::string error;
    if (!Library.Open(TAVEX_PLUGIN_PATH, error)) throw std::runtime_error(error);
    const auto create = Library.FindFunction<KELTavexGraphicPropertyNewFunction>("KELTavexGraphicPropertyNew");
    if (create == nullptr) throw std::runtime_error("no KELTavexGraphicPropertyNew");
    Instance = create();
  }
  // Runs before the members are destroyed, so the instance is deleted while Library, which
  // supplied its code, still exists.
  ~LoadedPlugin() { delete Instance; }
  KELOsmTavex::Plugin& Get() { return *Instance; }

 private:
  StandIn::PluginLibrary Library;
  KELOsmTavex::Plugin* Instance = nullptr;
};

StandIn::Object MakeObject(const Sample& iSample) {
  StandIn::Object object;
  for (const auto& [name, octets] : iSample.Groups) object.SetProperty(name, octets);
  return object;
}

std::string SavedText(KELOsmTavex::Plugin& iPlugin, StandIn::Object& iObject) {
  std::string text;
  {
    // The inner scope destroys the stream before text is returned, so anything its destructor
    // still writes reaches the string.
    KELOmxTextStream stream(text);
    iPlugin.SaveProperties(stream, &iObject);
  }
  return text;
}

// The baselines are only fair if they write what the plug-in writes.
bool SameOutput(KELOsmTavex::Plugin& iPlugin, const Sample& iSample, std::string& oText) {
  StandIn::Object object = MakeObject(iSample);
  FixedBlockWriter baseline(iSample, false);
  // Set before the comparison, so the caller gets the plug-in's text whether or not the baseline
  // matches.
  oText = SavedText(iPlugin, object);
  return oText == SavedText(baseline, object);
}

// Assumes that each iteration writes iText once: 1000 iterations of a 200-byte text count as
// 200000 bytes.
void CountBytes(benchmark::State& ioState, const std::string& iText) {
  ioState.SetBytesProcessed(ioState.iterations() * static_cast<std::int64_t>(iText.size()));
}

void BM_SaveProperties(benchmark::State& ioState, const Sample* iSample) {
  LoadedPlugin plugin;
  std::string text;
  // Checked outside the timed loop; returning here leaves the benchmark marked as failed, without
  // a time that compares different outputs.
  if (!SameOutput(plugin.Get(), *iSample, text)) return ioState.SkipWithError("the baseline writes other bytes");
  StandIn::Object object = MakeObject(*iSample);
  DiscardingBuffer discard;
  // Buffer, sink and stream are declared in this order because each refers to the one before;
  // destruction runs in reverse, so the stream goes while its sink is still there.
  std::ostream sink(&discard);
  KELOmxTextStream stream(sink);
  for (auto _ : ioState) benchmark::DoNotOptimize(plugin.Get().SaveProperties(stream, &object));
  CountBytes(ioState, text);
}

// Does not check its text against the plug-in's; the BM_SaveProperties run of the same sample does
// that.
void BM_BaselineWriterCalls(benchmark::State& ioState, const Sample* iSample, bool iLookUpGroups) {
  FixedBlockWriter writer(*iSample, iLookUpGroups);
  StandIn::Object object = MakeObject(*iSample);
  const std::string text = SavedText(writer, object);
  DiscardingBuffer discard;
  std::ostream sink(&discard);
  KELOmxTextStream stream(sink);
  for (auto _ : ioState) benchmark::DoNotOptimize(writer.SaveProperties(stream, &object));
  CountBytes(ioState, text);
}

void BM_BaselineSameBytes(benchmark::State& ioState, const Sample* iSample) {
  // Needed only to produce the text, so the lookups are off; the loop below never calls the
  // writer.
  FixedBlockWriter writer(*iSample, false);
  StandIn::Object object = MakeObject(*iSample);
  const std::string text = SavedText(writer, object);
  DiscardingBuffer discard;
  std::ostream sink(&discard);
  for (auto _ : ioState) {
    sink.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Makes the compiler treat memory as read and changed, so it cannot drop or merge the writes.
    benchmark::ClobberMemory();
  }
  CountBytes(ioState, text);
}

// For AllSix, k##sample gives kAllSix, and the runs are named like BM_SaveProperties/AllSix and
// BM_BaselineWriterCalls/AllSixAndLookups. The last line has no semicolon because each use
// supplies it.
#define TAVEX_SAVE_BENCHMARKS(sample)                                              \
  BENCHMARK_CAPTURE(BM_SaveProperties, sample, &k##sample);                        \
  BENCHMARK_CAPTURE(BM_BaselineWriterCalls, sample, &k##sample, false);            \
  BENCHMARK_CAPTURE(BM_BaselineWriterCalls, sample##AndLookups, &k##sample, true); \
  BENCHMARK_CAPTURE(BM_BaselineSameBytes, sample, &k##sample)

TAVEX_SAVE_BENCHMARKS(AllSix);
TAVEX_SAVE_BENCHMARKS(MeshColour);
TAVEX_SAVE_BENCHMARKS(HiddenLine);
// Registered by hand, without BM_BaselineSameBytes: the text is empty, so that baseline would have
// no bytes to write.
BENCHMARK_CAPTURE(BM_SaveProperties, NothingToWrite, &kNothingToWrite);
BENCHMARK_CAPTURE(BM_BaselineWriterCalls, NothingToWriteAndLookups, &kNothingToWrite, true);

}  // namespace
