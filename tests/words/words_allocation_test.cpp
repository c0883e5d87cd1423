// Each allocation of a words operation fails in turn, the first, then the second, and so on until
// the operation runs through: as the tool does, the operation must then throw std::bad_alloc
// (which the tool says as "out of memory"), and the same words object, asked again with memory to
// spare, must give what it gives without any failure, so that nothing half made was kept (the
// texts of recent octets, say). An allocation that fails and is got over must leave the result as
// it would be.
//
// This binary replaces the global allocation functions, which the plug-in and the host framework
// take too; the memory comes from malloc, so that the sanitizers still see every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PluginUnderTest.h"
#include "io/ByteSource.h"
#include "listing/ListedObjects.h"
#include "listing/WordsTable.h"
#include "plugin/BlockGroupOctets.h"
#include "words/GroupEdits.h"
#include "words/GroupWords.h"

namespace {

// The allocation that fails, counting from 1 while one is armed; 0 for none.
std::size_t gFailing = 0;
std::size_t gMade = 0;
bool gFailed = false;

void CountAllocation() {
  if (gFailing != 0 && ++gMade == gFailing) {
    gFailed = true;
    throw std::bad_alloc();
  }
}

void* Allocate(std::size_t iSize) {
  CountAllocation();
  if (void* memory = std::malloc(iSize == 0 ? 1 : iSize)) return memory;
  throw std::bad_alloc();
}

// Over-aligned memory from malloc too (MinGW has no aligned_alloc): the block malloc gave is kept
// just before the aligned address.
void* AllocateAligned(std::size_t iSize, std::align_val_t iAlignment) {
  CountAllocation();
  const auto alignment = static_cast<std::size_t>(iAlignment);
  void* const block = std::malloc(iSize + alignment + sizeof(void*));
  if (block == nullptr) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  void** const aligned = reinterpret_cast<void**>((start + alignment - 1) / alignment * alignment);
  aligned[-1] = block;
  return aligned;
}

void FreeAligned(void* iMemory) {
  if (iMemory != nullptr) std::free(static_cast<void**>(iMemory)[-1]);
}

// Fails the iFailing-th allocation made while it lives.
class FailingAllocation {
 public:
  explicit FailingAllocation(std::size_t iFailing) {
    gMade = 0;
    gFailed = false;
    gFailing = iFailing;
  }
  ~FailingAllocation() { gFailing = 0; }
  bool Failed() const { return gFailed; }
};

}  // namespace

void* operator new(std::size_t iSize) { return Allocate(iSize); }
void* operator new[](std::size_t iSize) { return Allocate(iSize); }
void* operator new(std::size_t iSize, std::align_val_t iAlignment) { return AllocateAligned(iSize, iAlignment); }
void* operator new[](std::size_t iSize, std::align_val_t iAlignment) { return AllocateAligned(iSize, iAlignment); }
void operator delete(void* iMemory) noexcept { std::free(iMemory); }
void operator delete[](void* iMemory) noexcept { std::free(iMemory); }
void operator delete(void* iMemory, std::size_t) noexcept { std::free(iMemory); }
void operator delete[](void* iMemory, std::size_t) noexcept { std::free(iMemory); }
void operator delete(void* iMemory, std::align_val_t) noexcept { FreeAligned(iMemory); }
void operator delete[](void* iMemory, std::align_val_t) noexcept { FreeAligned(iMemory); }
void operator delete(void* iMemory, std::size_t, std::align_val_t) noexcept { FreeAligned(iMemory); }
void operator delete[](void* iMemory, std::size_t, std::align_val_t) noexcept { FreeAligned(iMemory); }

namespace {

using TavexGps::Attribute;
using TavexGps::GroupWords;

// One words operation on a words object, its result as a text to compare.
using Operation = std::function<std::string(GroupWords&)>;

std::string TextsOf(const TavexGps::GroupTextViews& iTexts) {
  std::string text;
  for (std::size_t n = 0; n < TavexGps::kAttributeCount; ++n) {
    text += std::string(TavexGps::kAttributeNames[n]) + "=" + (iTexts.Texts[n] ? std::string(*iTexts.Texts[n]) : "-");
    text += n + 1 < TavexGps::kAttributeCount ? " " : "\n";
  }
  return text;
}

// A group of every kind, two of them twice (a second round of saving), one longer than a place
// keeps, and one that does not decode.
const std::vector<std::pair<KELGroup, const char*>> kGroups = {
    {KELGroup::Global, "84 2b 00"},
    {KELGroup::Mesh, "84 01 12 ab ef"},
    {KELGroup::Edge, "84 19 ff 00 00 03 04"},
    {KELGroup::Line, "84 09 ff 00 00 02"},
    {KELGroup::Point, "84 04 08"},
    {KELGroup::Asm, "84 2b ff 00 00 80 05 0b"},
    {KELGroup::Mesh, "84 02 80"},
    {KELGroup::Mesh, "84 01 00 00 ff 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {KELGroup::Line, ""},
};

std::string SaveEachGroup(GroupWords& ioWords) {
  std::vector<std::vector<std::uint8_t>> octets;
  std::vector<TavexGps::GroupOctets> groups;
  for (const auto& [group, hex] : kGroups) octets.push_back(Octets(hex));
  for (std::size_t n = 0; n < kGroups.size(); ++n) groups.push_back({kGroups[n].first, octets[n]});
  std::string text;
  for (const TavexGps::GroupTextViews& texts : ioWords.SavedEach(groups)) text += TextsOf(texts);
  return text;
}

std::string LoadTexts(GroupWords& ioWords) {
  struct Case {
    KELGroup Group;
    Attribute Which;
    const char* Text;
  };
  // A width (which loads, then saves to see that a line width lies near it), a colour, and texts
  // refused, whose messages are made.
  const Case cases[] = {
      {KELGroup::Edge, Attribute::Width, "0.5"},  {KELGroup::Mesh, Attribute::Color, "ff000080"},
      {KELGroup::Edge, Attribute::Width, "5000"}, {KELGroup::Point, Attribute::Symbol, "CIRCLE"},
      {KELGroup::Mesh, Attribute::Width, "0.5"},
  };
  std::string text;
  std::vector<std::uint8_t> octets;
  for (const Case& c : cases) {
    TavexGps::GroupTexts texts;
    texts[c.Which] = c.Text;
    const std::optional<TavexGps::InputFault> error = ioWords.LoadFault(c.Group, texts, octets);
    text += (error ? error->Text : Hex(octets)) + "\n";
  }
  return text;
}

std::string ApplyEdits(GroupWords& ioWords) {
  const auto give = [](TavexGps::GroupEdit& ioEdit, Attribute iWhich, const char* iText) {
    TavexGps::AttributeEdit& attribute = ioEdit.Attributes[static_cast<std::size_t>(iWhich)];
    attribute.Type = TavexGps::AttributeEdit::Kind::Give;
    attribute.Text = iText;
  };
  std::vector<TavexGps::GroupEdit> edits(3);
  edits[0].Group = KELGroup::Mesh;
  give(edits[0], Attribute::Color, "00ff00");
  edits[1].Group = KELGroup::Edge;
  edits[1].Attributes[static_cast<std::size_t>(Attribute::Width)].Type = TavexGps::AttributeEdit::Kind::Drop;
  edits[2].Group = KELGroup::Point;  // a group the block lacks
  give(edits[2], Attribute::Symbol, "STAR");
  TavexGps::BlockGroupOctets groups;
  groups.Define(static_cast<std::size_t>(KELGroup::Mesh), Octets("84 01 12 ab ef"));
  groups.Define(static_cast<std::size_t>(KELGroup::Edge), Octets("84 19 ff 00 00 03 04"));
  std::string text = TavexGps::ApplyGroupEdits(ioWords, edits, groups) ? "changed\n" : "unchanged\n";
  for (std::size_t group = 0; group < TavexGps::BlockGroupOctets::kGroups; ++group) {
    if (!groups.Has(group)) continue;
    const std::span<const std::uint8_t> octets = groups.OctetsOf(group);
    text +=
        std::string(KELGroupNames[group]) + " " + Hex(std::vector<std::uint8_t>(octets.begin(), octets.end())) + "\n";
  }
  return text;
}

// A table of properties as load writes it, with a spreadsheet's forms, a drop and an escaped cell,
// read as apply reads it: each object's edits, and the groups its rows make.
std::string ReadTable(GroupWords& ioWords, KELOsmTavex::Plugin& ioPlugin) {
  const std::string table =
      "id,group,Show,Pick,Color,LineType,Width,Symbol\r\n"
      "a,VPGlobal,FALSE,True,,,,\r\n"
      "a,VPEdge,,,ff0000,DOTTED,\"0,5\",\r\n"
      "b,VPPoint,,,,,,STAR\r\n"
      "b,VPMesh,,,-,,,\r\n"
      "'-dash,VPLine,,,00ff00,-,,\r\n"
      "c,,,,,,,\r\n";
  TavexGps::ListedObjects listed(ioPlugin);
  TavexGps::WordsTable read(listed, ioWords);
  TavexGps::MemorySource source(table);
  if (!TavexGps::ReadCsvTable(source, ',', read)) return "refused: " + read.Error().Text;
  std::vector<std::string> objects;
  std::vector<TavexGps::GroupEdit> edits;
  for (std::size_t number = 0; number < listed.Count(); ++number) {
    const std::string_view groups = listed.GroupsOf(*listed.Find(listed.IdOf(number)));
    std::string text =
        std::string(listed.IdOf(number)) + " " + Hex(std::vector<std::uint8_t>(groups.begin(), groups.end()));
    read.Edits().Unpack(number, edits);
    for (const TavexGps::GroupEdit& edit : edits) {
      text += "\n  " + std::string(KELGroupNames[static_cast<std::size_t>(edit.Group)]);
      for (const TavexGps::AttributeEdit& attribute : edit.Attributes)
        text += " " + std::to_string(static_cast<int>(attribute.Type)) + ":" + attribute.Text;
    }
    objects.push_back(text + "\n");
  }
  std::sort(objects.begin(), objects.end());
  std::string text;
  for (const std::string& object : objects) text += object;
  return text;
}

struct WordsOperation {
  const char* Name;
  std::function<std::string(GroupWords&, KELOsmTavex::Plugin&)> Run;
};

class WordsAllocation : public ::testing::Test {
 protected:
  PluginUnderTest Host;
};

TEST_F(WordsAllocation, EachFailedAllocationThrowsAndLeavesTheWordsWhole) {
  const WordsOperation operations[] = {
      {"SavedEach", [](GroupWords& ioWords, KELOsmTavex::Plugin&) { return SaveEachGroup(ioWords); }},
      {"LoadFault", [](GroupWords& ioWords, KELOsmTavex::Plugin&) { return LoadTexts(ioWords); }},
      {"ApplyGroupEdits", [](GroupWords& ioWords, KELOsmTavex::Plugin&) { return ApplyEdits(ioWords); }},
      {"ReadCsvTable", ReadTable},
  };
  for (const WordsOperation& operation : operations) {
    SCOPED_TRACE(operation.Name);
    std::string expected;
    {
      GroupWords words(Host.Plugin());
      expected = operation.Run(words, Host.Plugin());
      // A second time from the texts kept, which must be the same.
      ASSERT_EQ(operation.Run(words, Host.Plugin()), expected);
    }
    std::size_t failures = 0;
    for (std::size_t failing = 1;; ++failing) {
      SCOPED_TRACE("allocation " + std::to_string(failing) + " failing");
      GroupWords words(Host.Plugin());
      bool failed = false;
      bool threw = false;
      std::string result;
      {
        FailingAllocation allocation(failing);
        try {
          result = operation.Run(words, Host.Plugin());
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        failed = allocation.Failed();
      }
      if (!failed) {
        EXPECT_EQ(result, expected);
        break;
      }
      ++failures;
      if (!threw) {
        EXPECT_EQ(result, expected) << "a failed allocation got over, with another result";
      }
      EXPECT_EQ(operation.Run(words, Host.Plugin()), expected) << "what the failed run left changed the words";
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(failures, 0u);
    std::cout << operation.Name << ": " << failures << " allocations, each failed in turn\n";
  }
}

}  // namespace
