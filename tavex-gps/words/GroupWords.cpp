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
  // The key starts with the group's number plus one, so that no empty place matches it.
  Key.assign(1, static_cast<char>(static_cast<int>(iGroup) + 1));
  Key.append(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
  if (Known.empty()) Known.resize(kKnownGroups);
  KnownGroup& place = Known[std::hash<std::string>()(Key) & (kKnownGroups - 1)];
  if (place.Key == Key) return place.Texts;
  place.Key = Key;
  place.Texts = {};
  Save(iGroup, iOctets, place.Texts);
  return place.Texts;
}

void GroupWords::Save(KELGroup iGroup, std::span<const std::uint8_t> iOctets, GroupTexts& oTexts) {
  Holder.Clear();
  Holder.AssignProperty(GroupName(iGroup), iOctets);
  Block.clear();
  {
    KELOmxTextStream xml(Block);
    Plugin.SaveProperties(xml, &Holder);
  }
  // The stream writes one element a line: the wrapper's start tag, then the group's element,
  // when there is a block at all.
  const std::size_t wrapperEnd = Block.find('\n');
  if (wrapperEnd == std::string::npos) return;
  const std::size_t tagBegin = Block.find('<', wrapperEnd);
  const std::size_t tagEnd = Block.find('\n', tagBegin);
  if (tagBegin == std::string::npos || tagEnd == std::string::npos) return;
  const std::string_view tag = std::string_view(Block).substr(tagBegin, tagEnd - tagBegin);
  // The save path writes names, hexadecimal digits, numbers and true or false: none holds a
  // character that the stream writes as a reference, so each raw value is the text itself.
  std::size_t position = 0;
  XmlRawAttribute attribute;
  while (NextRawAttribute(tag, position, attribute)) {
    if (const std::optional<Word> word = FindWord(attribute.Name)) oTexts[*word] = std::string(attribute.Value);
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
