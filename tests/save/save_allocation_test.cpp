// The save path allocates nothing of its own: every allocation during a save is made by the
// host's types and services (strings, any values, octet sequences, the output stream).
//
// This binary replaces the global allocation functions. While counting, each allocation is
// charged to the innermost caller on the stack that lies in the plug-in library or in the host
// library: code of the standard library between them (a string growing, say) is charged to
// whichever of the two called it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unwind.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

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

const StoredGroups kAllSix = {{"VPGlobal", Octets("84 2b 00")},
                              {"VPMesh", Octets("84 03 12 34 56 80")},
                              {"VPEdge", Octets("84 19 00 80 ff 02 05")},
                              {"VPLine", Octets("84 1b 01 02 03 04 05 06")},
                              {"VPPoint", Octets("84 05 ff 00 00 07")},
                              {"VPAsm", Octets("84 3b 01 02 03 04 02 05 02")}};

TEST(SaveAllocation, ThePluginAllocatesNothingOfItsOwn) {
  PluginUnderTest plugin;
  StandIn::Object object = ObjectWith(kAllSix);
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
  // The host does allocate (the wrapper's texts are longer than a string keeps inline, and each
  // group is copied into and out of an any): the count sees allocations where there are some.
  EXPECT_GT(count.Host, 0);
  EXPECT_EQ(count.Other, 0);
  EXPECT_NE(xml.find("<plugin:VPAsm"), std::string::npos);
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
