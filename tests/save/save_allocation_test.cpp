// The save path allocates nothing of its own: every allocation during a save is made by the
// host's types and services (strings, any values, octet sequences, the output stream).
//
// This binary replaces the global allocation functions. While counting, each allocation is
// charged to the innermost caller on the stack that lies in the plug-in library or in the host
// library: code of the standard library between them (a string growing, say) is charged to
// whichever of the two called it. That charging cannot tell a host string that the plug-in has
// made for each save from the host's own work, so one test also compares all allocations of each
// save with those of the group lookups that any save must make.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unwind.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "KELHostServices.h"
#include "SaveSamples.h"

namespace {

struct ModuleBases {
  const void* Plugin = nullptr;
  const void* Host = nullptr;
};

struct AllocationCount {
  int Plugin = 0;
  int Host = 0;
  int Other = 0;
};

std::atomic<bool> gCounting{false};
ModuleBases gBases;
AllocationCount gCount;

const void* ModuleBaseOf(const void* iAddress) {
  Dl_info info{};
  return dladdr(iAddress, &info) != 0 ? info.dli_fbase : nullptr;
}

_Unwind_Reason_Code ChargeFrame(_Unwind_Context* iContext, void* ioCharged) {
  auto& charged = *static_cast<int**>(ioCharged);
  // The return address points after the call; one byte back lies inside it.
  const auto address = reinterpret_cast<const char*>(_Unwind_GetIP(iContext)) - 1;
  const void* base = ModuleBaseOf(address);
  if (base == gBases.Plugin) charged = &gCount.Plugin;
  if (base == gBases.Host) charged = &gCount.Host;
  return charged != nullptr ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void Charge() {
  if (!gCounting.load(std::memory_order_relaxed)) return;
  int* charged = nullptr;
  _Unwind_Backtrace(ChargeFrame, &charged);
  ++(charged != nullptr ? *charged : gCount.Other);
}

void* Allocate(std::size_t iSize) {
  Charge();
  if (void* block = std::malloc(iSize != 0 ? iSize : 1)) return block;
  throw std::bad_alloc();
}

// Counts the allocations made while it lives.
class CountingScope {
 public:
  explicit CountingScope(PluginUnderTest& iPlugin) {
    gBases.Plugin = ModuleBaseOf(iPlugin.Library().Find("KELTavexGraphicPropertyNew"));
    gBases.Host = ModuleBaseOf(reinterpret_cast<const void*>(&KELFatalError));
    gCount = {};
    gCounting = true;
  }
  ~CountingScope() { gCounting = false; }
  AllocationCount Stop() {
    gCounting = false;
    return gCount;
  }
};

const StoredGroups kAllSix = {
    {"VPGlobal", Octets("84 2b 00")},           {"VPMesh", Octets("84 03 12 34 56 80")},
    {"VPEdge", Octets("84 19 00 80 ff 02 05")}, {"VPLine", Octets("84 1b 01 02 03 04 05 06")},
    {"VPPoint", Octets("84 05 ff 00 00 07")},   {"VPAsm", Octets("84 3b 01 02 03 04 02 05 02")}};

// The six groups with octets past their records, which are ignored, but make sequences that the
// host keeps on the heap.
StoredGroups PaddedAllSix() {
  StoredGroups padded = kAllSix;
  for (auto& group : padded) group.Octets.resize(64, 0x5a);
  return padded;
}

TEST(SaveAllocation, ThePluginAllocatesNothingOfItsOwn) {
  PluginUnderTest plugin;
  StandIn::Object object = ObjectWith(PaddedAllSix());
  plugin.Save(object);  // The first call resolves the plug-in's host symbols.

  std::string xml;
  xml.reserve(4096);
  AllocationCount count;
  {
    KELOmxTextStream stream(xml);
    CountingScope scope(plugin);
    plugin.Plugin().SaveProperties(stream, &object);
    count = scope.Stop();
  }
  EXPECT_EQ(count.Plugin, 0);
  // The host does allocate (the octet sequences that do not fit their own room, in the any and in
  // the plug-in's copy of it): the count sees allocations where there are some.
  EXPECT_GT(count.Host, 0);
  EXPECT_EQ(count.Other, 0);
  EXPECT_NE(xml.find("<plugin:VPAsm"), std::string::npos);
}

// Every allocation of every module while iWork runs.
template <class TWork>
int AllocationsDuring(PluginUnderTest& iPlugin, TWork iWork) {
  CountingScope scope(iPlugin);
  iWork();
  const AllocationCount count = scope.Stop();
  return count.Plugin + count.Host + count.Other;
}

// What any save of iObject must allocate, whoever writes the block: the host's answer to each
// group lookup and the copy of its octets out of the any. The names are made beforehand, as a
// plug-in may make them once for every save.
void LookUpEveryGroup(StandIn::Object& iObject) {
  static const std::array<KELUnicodeString, 6> kNames = {"VPGlobal", "VPMesh", "VPEdge", "VPLine", "VPPoint", "VPAsm"};
  for (const KELUnicodeString& name : kNames) {
    CORBAAny value;
    if (KELSucceeded(iObject.GetPropertyValue(name, value))) {
      _SEQUENCE_octet octets;
      value >> octets;
    }
  }
}

class DiscardingBuffer final : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize iCount) override { return iCount; }
  int_type overflow(int_type iCharacter) override { return iCharacter; }
};

// Counted over all modules, so that no allocation escapes by being charged to the host: what the
// plug-in asks of the host beyond the group lookups (a string made for each save, say) shows as a
// difference. The stream's buffer and sink allocate nothing while saving.
TEST(SaveAllocation, EachSaveAllocatesExactlyWhatTheHostsGroupLookupsDo) {
  PluginUnderTest plugin;
  std::vector<StoredGroups> samples = SampleObjects();
  samples.push_back(kAllSix);
  samples.push_back(PaddedAllSix());
  std::vector<StandIn::Object> objects;
  objects.reserve(samples.size());
  for (const auto& groups : samples) objects.push_back(ObjectWith(groups));
  DiscardingBuffer discard;
  std::ostream sink(&discard);
  KELOmxTextStream stream(sink);
  StandIn::Object allSix = ObjectWith(kAllSix);
  plugin.Plugin().SaveProperties(stream, &allSix);
  LookUpEveryGroup(allSix);

  int lookups = 0;
  std::string differences;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const int save = AllocationsDuring(plugin, [&] { plugin.Plugin().SaveProperties(stream, &objects[i]); });
    const int host = AllocationsDuring(plugin, [&] { LookUpEveryGroup(objects[i]); });
    lookups += host;
    if (save != host && differences.size() < 2000) {
      differences += "object " + std::to_string(i) + ": " + std::to_string(save) + " allocations, lookups " +
                     std::to_string(host) + "\n";
    }
  }
  EXPECT_EQ(differences, "");
  // The padded object's lookups allocate: the count sees allocations where there are some.
  EXPECT_GT(lookups, 0);
}

TEST(SaveAllocation, EveryKindOfSampleObjectAllocatesNothingInThePlugin) {
  PluginUnderTest plugin;
  const auto objects = SampleObjects();
  SaveEach(plugin, objects);
  std::string xml;
  xml.reserve(1 << 20);
  AllocationCount count;
  {
    KELOmxTextStream stream(xml);
    CountingScope scope(plugin);
    for (const auto& groups : objects) {
      StandIn::Object object = ObjectWith(groups);
      plugin.Plugin().SaveProperties(stream, &object);
    }
    count = scope.Stop();
  }
  EXPECT_EQ(count.Plugin, 0);
}

// The same counting does see an allocation of the plug-in's own: loading an element encodes its
// octets into a buffer that the plug-in allocates.
TEST(SaveAllocation, CountingSeesThePluginsOwnAllocations) {
  PluginUnderTest plugin;
  plugin.Load("VPMesh", {{"Color", "ff0000"}});
  AllocationCount count;
  {
    CountingScope scope(plugin);
    plugin.Load("VPMesh", {{"Color", "ff0000"}});
    count = scope.Stop();
  }
  EXPECT_EQ(count.Plugin, 1);
}

}  // namespace

void* operator new(std::size_t iSize) { return Allocate(iSize); }
void* operator new[](std::size_t iSize) { return Allocate(iSize); }
void* operator new(std::size_t iSize, const std::nothrow_t&) noexcept {
  Charge();
  return std::malloc(iSize != 0 ? iSize : 1);
}
void* operator new[](std::size_t iSize, const std::nothrow_t&) noexcept {
  Charge();
  return std::malloc(iSize != 0 ? iSize : 1);
}
void operator delete(void* iBlock) noexcept { std::free(iBlock); }
void operator delete[](void* iBlock) noexcept { std::free(iBlock); }
void operator delete(void* iBlock, std::size_t) noexcept { std::free(iBlock); }
void operator delete[](void* iBlock, std::size_t) noexcept { std::free(iBlock); }
void operator delete(void* iBlock, const std::nothrow_t&) noexcept { std::free(iBlock); }
void operator delete[](void* iBlock, const std::nothrow_t&) noexcept { std::free(iBlock); }
