#include "words/GroupWords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "KELTavexNamespace.h"
#include "KELUnicodeString.h"
#include "LoadedWord.h"
#include "plugin/ElementLoad.h"
#include "words/WordAttributes.h"
#include "words/WordChecks.h"
#include "xml/QualifiedName.h"
#include "xml/XmlLexicalScanner.h"

namespace TavexGps {
namespace {

// Enough places for the groups a document repeats, few enough to stay in a processor's cache.
constexpr int kPlaceBits = 12;
constexpr std::size_t kKnownGroups = std::size_t{1} << kPlaceBits;
constexpr std::size_t kNotInBlock = static_cast<std::size_t>(-1);
constexpr std::string_view kElementPrefix = KELTavexElementPrefix;

const char* GroupName(KELGroup iGroup) { return KELGroupNames[static_cast<std::size_t>(iGroup)]; }

// What the plug-in defines as it loads one group's element: how many properties, and the last's
// octets.
struct DefinedOctets final : public GroupDefinitions {
  void DefineGroup(KELGroup, std::span<const std::uint8_t> iOctets) override {
    ++Count;
    Octets.assign(iOctets.begin(), iOctets.end());
  }

  std::size_t Count = 0;
  std::vector<std::uint8_t> Octets;
};

template <class To, class From>
To ConvertedTexts(const From& iTexts) {
  To converted;
  for (std::size_t n = 0; n < kAttributeCount; ++n) {
    if (iTexts.Texts[n]) converted.Texts[n].emplace(*iTexts.Texts[n]);
  }
  return converted;
}

}  // namespace

std::optional<Attribute> FindAttribute(std::string_view iName) {
  constexpr std::uint8_t kNoAttribute = kAttributeCount;
  const std::uint8_t word = KELLookUpName<kAttributeNames, 0, kAttributeCount - 1>(iName, kNoAttribute);
  if (word == kNoAttribute) return std::nullopt;
  return static_cast<Attribute>(word);
}

GroupTexts OwnedTexts(const GroupTextViews& iViews) { return ConvertedTexts<GroupTexts>(iViews); }

GroupTextViews ViewsOf(const GroupTexts& iTexts) { return ConvertedTexts<GroupTextViews>(iTexts); }

const GroupTextViews& GroupWords::Saved(KELGroup iGroup, std::span<const std::uint8_t> iOctets) {
  const GroupOctets group{iGroup, iOctets};
  return SavedEach(std::span<const GroupOctets>(&group, 1)).front();
}

std::span<const GroupTextViews> GroupWords::SavedEach(std::span<const GroupOctets> iGroups) {
  if (Known.empty()) Known.resize(kKnownGroups);
  ++Call;
  Each.resize(iGroups.size());
  Keys.resize(iGroups.size());
  Unsaved.clear();
  // An object holds each group once, so a group unknown twice takes two rounds of saving.
  std::array<std::size_t, KELGroupNames.size()> unknown{};
  std::size_t rounds = 0;
  for (std::size_t n = 0; n < iGroups.size(); ++n) {
    // The key as made, not as stored: read back, its bytes would wait for their stores.
    const PlaceKey key = KeyOf(iGroups[n]);
    Keys[n] = key;
    KnownGroup& place = PlaceOf(key);
    if (!key.Fits || !place.Holds(key)) {
      Unsaved.push_back(n);
      rounds = std::max(rounds, ++unknown[static_cast<std::size_t>(iGroups[n].Group)]);
      continue;
    }
    place.SeenIn = Call;
    // Each text set or cleared on its own: clearing them all first takes the processor a string
    // instruction, slow to start, once a group.
    std::size_t begin = 0;
    for (std::size_t word = 0; word < kAttributeCount; ++word) {
      std::optional<std::string_view>& text = Each[n].Texts[word];
      if (((unsigned{place.Present} >> word) & 1u) != 0) {
        text.emplace(place.Chars.data() + begin, place.Ends[word] - begin);
      } else {
        text.reset();
      }
      begin = place.Ends[word];
    }
  }
  // Made before any is written, so that no block moves while views see it.
  if (Blocks.size() < rounds) Blocks.resize(rounds);
  for (std::size_t round = 0; !Unsaved.empty(); ++round) SaveSome(iGroups, round);
  return Each;
}

void GroupWords::FetchPlace(const GroupOctets& iGroup) {
  if (Known.empty()) return;
  const PlaceKey key = KeyOf(iGroup);
  if (key.Fits) __builtin_prefetch(&PlaceOf(key));
}

GroupWords::PlaceKey GroupWords::KeyOf(const GroupOctets& iGroup) {
  const std::uint8_t* const octets = iGroup.Octets.data();
  const std::size_t size = iGroup.Octets.size();
  PlaceKey key;
  key.Fits = size <= 2 * sizeof(std::uint64_t);
  if (!key.Fits) return key;
  key.Group = static_cast<std::uint8_t>(static_cast<int>(iGroup.Group) + 1);
  key.Size = static_cast<std::uint8_t>(size);
  using StandIn::LoadedAt;
  if (size >= 8) {
    key.Head = LoadedAt<std::uint64_t>(octets);
    key.Tail = LoadedAt<std::uint64_t>(octets + size - 8);
  } else if (size >= 4) {
    key.Head = LoadedAt<std::uint32_t>(octets);
    key.Tail = LoadedAt<std::uint32_t>(octets + size - 4);
  } else if (size > 0) {
    key.Head = octets[0] | std::uint64_t{octets[size / 2]} << 8 | std::uint64_t{octets[size - 1]} << 16;
  }
  return key;
}

GroupWords::KnownGroup& GroupWords::PlaceOf(const PlaceKey& iKey) {
  // Multiplying by odd constants carries every octet into the high bits, which pick the place.
  const std::uint64_t mixed =
      iKey.Head ^ (iKey.Tail * 0xC2B2AE3D27D4EB4FULL) ^ (std::uint64_t{iKey.Group} << 8 | iKey.Size);
  return Known[(mixed * 0x9E3779B97F4A7C15ULL) >> (64 - kPlaceBits)];
}

void GroupWords::SaveSome(std::span<const GroupOctets> iGroups, std::size_t iRound) {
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
  SaveHolderGroups(Plugin, Holder, Blocks[iRound]);
  ReadBlock(Blocks[iRound]);
  for (const std::size_t n : InBlock) {
    if (n != kNotInBlock) Keep(Keys[n], Each[n]);
  }
  Unsaved.swap(Later);
}

void GroupWords::ReadBlock(std::string_view iBlock) {
  // The stream writes one element a line: the wrapper's start tag, passed over at once, then an
  // element for each group that has one, then the wrapper's end tag.
  std::size_t at = iBlock.find('\n');
  while (at != std::string_view::npos) {
    const std::size_t tagBegin = iBlock.find('<', at);
    if (tagBegin == std::string_view::npos || iBlock.substr(tagBegin, 2) == "</") return;
    // The tag's text runs on to the block's end: its attributes end where its own tag closes.
    const std::string_view tag = iBlock.substr(tagBegin);
    const std::string_view name = RawTagName(tag);
    std::size_t position = 1 + name.size();
    at = tagBegin + position;
    // The group's element is named with the schema's prefix: plugin:VPMesh.
    const std::string_view localName = LocalNameOf(name, kElementPrefix);
    if (localName.empty()) continue;
    const std::optional<KELGroup> group = KELFindGroup(localName);
    if (!group || InBlock[static_cast<std::size_t>(*group)] == kNotInBlock) continue;
    GroupTextViews& texts = Each[InBlock[static_cast<std::size_t>(*group)]];
    // The save path writes names, hexadecimal digits, numbers and true or false: none holds a
    // character that the stream writes as a reference, so each raw value is the text itself.
    XmlRawAttribute attribute;
    while (NextRawAttribute(tag, position, attribute)) {
      if (const std::optional<Attribute> word = FindAttribute(attribute.Name)) texts[*word] = attribute.Value;
    }
    at = tagBegin + position;
  }
}

void GroupWords::Keep(const PlaceKey& iKey, const GroupTextViews& iTexts) {
  if (!iKey.Fits) return;
  KnownGroup& place = PlaceOf(iKey);
  if (place.SeenIn == Call) return;
  std::size_t size = 0;
  for (const std::optional<std::string_view>& text : iTexts.Texts) size += text ? text->size() : 0;
  if (size > place.Chars.size()) return;
  place.Head = iKey.Head;
  place.Tail = iKey.Tail;
  place.Group = iKey.Group;
  place.Size = iKey.Size;
  place.Present = 0;
  std::size_t end = 0;
  for (std::size_t word = 0; word < kAttributeCount; ++word) {
    if (const std::optional<std::string_view>& text = iTexts.Texts[word]) {
      std::memcpy(place.Chars.data() + end, text->data(), text->size());
      end += text->size();
      place.Present = static_cast<std::uint8_t>(place.Present | 1u << word);
    }
    place.Ends[word] = static_cast<std::uint8_t>(end);
  }
}

std::optional<InputFault> GroupWords::LoadFault(KELGroup iGroup, const GroupTexts& iTexts,
                                                std::vector<std::uint8_t>& oOctets) {
  const auto fault = [](Attribute iAttribute, std::string iText) {
    return InputFault{.Attribute = std::string(kAttributeNames[static_cast<std::size_t>(iAttribute)]),
                      .Text = std::move(iText)};
  };
  oOctets.clear();
  const KELUnicodeString name(GroupName(iGroup));
  WordAttributes attributes(iTexts);
  DefinedOctets defined;
  LoadElement(Plugin, name, attributes, defined);

  for (std::size_t n = 0; n < kAttributeCount; ++n) {
    const auto word = static_cast<Attribute>(n);
    const std::optional<std::string>& text = iTexts[word];
    if (!text || text->empty()) continue;
    if (!attributes.Asked(word))
      return fault(word, std::string(GroupName(iGroup)) + " has no " + std::string(kAttributeNames[n]));
    if (std::string wrong = AttributeTextFault(word, *text); !wrong.empty()) return fault(word, std::move(wrong));
    if (word == Attribute::Width) {
      // The plug-in takes the nearest of its widths however far it is: the bounds say what is near.
      if (!WidthLimit) WidthLimit = HostWidthLimit();
      if (std::string wrong = WidthBoundFault(*text, *WidthLimit); !wrong.empty()) return fault(word, std::move(wrong));
    }
  }
  if (defined.Count != 1) return std::nullopt;
  std::vector<std::uint8_t> octets = std::move(defined.Octets);
  // A width that no line width lies near gives no thickness at all, and the save path then
  // writes no Width.
  const std::optional<std::string>& width = iTexts[Attribute::Width];
  if (width && !width->empty() && !Saved(iGroup, octets)[Attribute::Width]) {
    // The text passed the number check, so it is a plain number to show as it stands.
    return fault(Attribute::Width, "no line width of the host lies near " + *width + " mm");
  }
  oOctets = std::move(octets);
  return std::nullopt;
}

}  // namespace TavexGps
