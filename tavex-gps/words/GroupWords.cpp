#include "words/GroupWords.h"

#include <cstddef>
#include <functional>

#include "KELOmxTextStream.h"
#include "KELUnicodeString.h"
#include "RecordingLoader.h"
#include "words/WordAttributes.h"
#include "words/WordChecks.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {
namespace {

// Enough places for the groups a document repeats, few enough to stay in a processor's cache.
constexpr std::size_t kKnownGroups = 4096;
constexpr std::size_t kNotInBlock = static_cast<std::size_t>(-1);

const char* GroupName(KELGroup iGroup) { return KELGroupNames[static_cast<std::size_t>(iGroup)]; }

}  // namespace

std::optional<Word> FindWord(std::string_view iName) {
  for (std::size_t n = 0; n < kWordCount; ++n) {
    if (iName == kWordNames[n]) return static_cast<Word>(n);
  }
  return std::nullopt;
}

GroupTexts SavedTexts(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  return GroupWords(ioPlugin).Saved(iGroup, iOctets);
}

std::optional<WordsError> LoadedOctets(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup, const GroupTexts& iTexts,
                                       std::vector<std::uint8_t>& oOctets) {
  return GroupWords(ioPlugin).Loaded(iGroup, iTexts, oOctets);
}

const GroupTexts& GroupWords::Saved(KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  const GroupOctets group{iGroup, iOctets};
  return SavedEach(std::span<const GroupOctets>(&group, 1)).front();
}

std::span<const GroupTexts> GroupWords::SavedEach(std::span<const GroupOctets> iGroups) {
  if (Known.empty()) Known.resize(kKnownGroups);
  Each.resize(iGroups.size());
  Places.resize(iGroups.size());
  Unsaved.clear();
  for (std::size_t n = 0; n < iGroups.size(); ++n) {
    MakeKey(iGroups[n], Key);
    KnownGroup& place = Known[std::hash<std::string>()(Key) & (kKnownGroups - 1)];
    if (place.Key == Key) {
      Each[n] = place.Texts;
    } else {
      Places[n] = &place;
      Unsaved.push_back(n);
    }
  }
  while (!Unsaved.empty()) SaveSome(iGroups);
  return Each;
}

void GroupWords::MakeKey(const GroupOctets& iGroup, std::string& oKey) {
  // The key starts with the group's number plus one, so that no empty place matches it.
  oKey.assign(1, static_cast<char>(static_cast<int>(iGroup.Group) + 1));
  oKey.append(reinterpret_cast<const char*>(iGroup.Octets.data()), iGroup.Octets.size());
}

void GroupWords::SaveSome(std::span<const GroupOctets> iGroups) {
  // An object holds each group once, so a group given twice waits for another block.
  Holder.Clear();
  InBlock.fill(kNotInBlock);
  Later.clear();
  for (const std::size_t n : Unsaved) {
    const auto group = static_cast<std::size_t>(iGroups[n].Group);
    if (InBlock[group] != kNotInBlock) {
      Later.push_back(n);
      continue;
    }
    InBlock[group] = n;
    Each[n] = {};
    Holder.Assign(iGroups[n].Group, iGroups[n].Octets);
  }
  Block.clear();
  {
    KELOmxTextStream xml(Block);
    Plugin.SaveProperties(xml, &Holder);
    // Here, where running out of memory is reported; the destructor could only drop the text,
    // and empty texts would be kept for these octets.
    xml.Flush();
  }
  ReadBlock();
  for (const std::size_t n : InBlock) {
    if (n == kNotInBlock) continue;
    // Two groups of the block may share a place: the later one keeps it.
    MakeKey(iGroups[n], Places[n]->Key);
    Places[n]->Texts = Each[n];
  }
  Unsaved.swap(Later);
}

void GroupWords::ReadBlock() {
  // The stream writes one element a line: the wrapper's start tag, then an element for each group
  // that has one, then the wrapper's end tag.
  const std::string_view block(Block);
  std::size_t lineEnd = block.find('\n');
  while (lineEnd != std::string_view::npos) {
    const std::size_t tagBegin = block.find('<', lineEnd);
    lineEnd = block.find('\n', tagBegin);
    if (tagBegin == std::string_view::npos || lineEnd == std::string_view::npos) return;
    const std::string_view tag = block.substr(tagBegin, lineEnd - tagBegin);
    // The group's element is named with the schema's prefix: plugin:VPMesh.
    const std::size_t nameBegin = tag.find(':') + 1;
    const std::size_t nameEnd = tag.find(' ', nameBegin);
    if (nameBegin == 0 || nameEnd == std::string_view::npos) continue;
    const std::optional<KELGroup> group = KELFindGroup(tag.substr(nameBegin, nameEnd - nameBegin));
    if (!group || InBlock[static_cast<std::size_t>(*group)] == kNotInBlock) continue;
    GroupTexts& texts = Each[InBlock[static_cast<std::size_t>(*group)]];
    // The save path writes names, hexadecimal digits, numbers and true or false: none holds a
    // character that the stream writes as a reference, so each raw value is the text itself.
    std::size_t position = 0;
    XmlRawAttribute attribute;
    while (NextRawAttribute(tag, position, attribute)) {
      if (const std::optional<Word> word = FindWord(attribute.Name)) texts[*word] = std::string(attribute.Value);
    }
  }
}

std::optional<WordsError> GroupWords::Loaded(KELGroup iGroup, const GroupTexts& iTexts,
                                             std::vector<std::uint8_t>& oOctets) {
  oOctets.clear();
  const KELUnicodeString name(GroupName(iGroup));
  WordAttributes attributes(iTexts);
  StandIn::RecordingLoader loader;
  Plugin.ResetValues();
  Plugin.ReadElement(nullptr, name, nullptr, attributes);
  Plugin.DefineElement(nullptr, name, nullptr, loader);

  for (std::size_t n = 0; n < kWordCount; ++n) {
    const auto word = static_cast<Word>(n);
    const std::optional<std::string>& text = iTexts[word];
    if (!text || text->empty()) continue;
    if (!attributes.Asked(word))
      return WordsError{word, std::string(GroupName(iGroup)) + " has no " + std::string(kWordNames[n])};
    if (std::string fault = WordTextFault(word, *text); !fault.empty()) return WordsError{word, std::move(fault)};
  }
  if (loader.Definitions().size() != 1) return std::nullopt;
  std::vector<std::uint8_t> octets = loader.Definitions().front().Octets;
  // A width that no line width lies near gives no thickness at all, and the save path then
  // writes no Width.
  const std::optional<std::string>& width = iTexts[Word::Width];
  if (width && !width->empty() && !Saved(iGroup, octets)[Word::Width]) {
    // The text passed the number check, so it is a plain number to show as it stands.
    return WordsError{Word::Width, "no line width of the host lies near " + *width + " mm"};
  }
  oOctets = std::move(octets);
  return std::nullopt;
}

}  // namespace TavexGps
