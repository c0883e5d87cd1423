#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "KELTavexNames.h"
#include "io/InputFault.h"
#include "words/GroupHolder.h"

namespace TavexGps {

// The properties of a group in words: the attributes that the plug-in writes into a group's
// element, as texts. Octets become texts through the plug-in's own save path, and texts become
// octets through its own load path, so that the words are exactly the block's.

// The attributes, in the order of a table's columns.
enum class Attribute : std::uint8_t { Show, Pick, Color, LineType, Width, Symbol };
inline constexpr std::size_t kAttributeCount = 6;
inline constexpr std::array<std::string_view, kAttributeCount> kAttributeNames = {
    KELShowAttribute, KELPickAttribute, KELColorAttribute, KELLineTypeAttribute, KELWidthAttribute, KELSymbolAttribute};

// The attribute named iName, if it is one of the six.
std::optional<Attribute> FindAttribute(std::string_view iName);

// One group's six attributes: each absent (std::nullopt) or present with its text, as a Text of
// its own (GroupTexts) or seeing texts that are kept elsewhere (GroupTextViews, what GroupWords
// hands out without copying).
template <class Text>
struct AttributeTexts {
  std::array<std::optional<Text>, kAttributeCount> Texts;

  std::optional<Text>& operator[](Attribute iAttribute) { return Texts[static_cast<std::size_t>(iAttribute)]; }
  const std::optional<Text>& operator[](Attribute iAttribute) const {
    return Texts[static_cast<std::size_t>(iAttribute)];
  }
  bool operator==(const AttributeTexts&) const = default;
};
using GroupTexts = AttributeTexts<std::string>;
using GroupTextViews = AttributeTexts<std::string_view>;

// The texts seen, copied; and views of texts, valid while iTexts is.
GroupTexts OwnedTexts(const GroupTextViews& iViews);
GroupTextViews ViewsOf(const GroupTexts& iTexts);

// One group of an object and its octets.
struct GroupOctets {
  KELGroup Group = KELGroup::Global;
  std::span<const std::uint8_t> Octets;
};

// The same two ways for many groups with one plug-in object, which must not be used elsewhere
// meanwhile. A document repeats a few property groups many times, so the texts of recent octets
// are kept, in a table of fixed size where each octet sequence has one place: saving them again
// would cost more than the rest of reading them.
class GroupWords {
 public:
  explicit GroupWords(KELOsmTavex::Plugin& ioPlugin) : Plugin(ioPlugin) {}

  // The attributes that SaveProperties writes for an object that has the one group iGroup with
  // iOctets; all absent when it writes no element for it. Valid until the next call.
  const GroupTextViews& Saved(KELGroup iGroup, std::span<const std::uint8_t> iOctets);
  // The texts of each of an object's groups, in order, as Saved gives them; a group given twice, or
  // two groups that share a place, each have their own. The groups whose texts are not known are
  // saved together: a save writes the block's wrapper once for all of them. Valid until the next
  // call.
  std::span<const GroupTextViews> SavedEach(std::span<const GroupOctets> iGroups);
  // Starts bringing the group's place into the processor's cache, for a SavedEach soon after:
  // where most groups are new, a place that only memory holds costs a good part of a save.
  void FetchPlace(const GroupOctets& iGroup);
  // Loads the group's element with the present texts (an empty text counts as absent) as a host
  // does, under the group's name, and gives the octets that the load path makes in oOctets.
  // Returns what is wrong where a text is one the load path cannot read (an attribute the element
  // does not read, a Show or Pick other than true or false, a Color other than 2, 6 or 8
  // hexadecimal digits, an unknown line type or symbol, a Width that is not a number or that no
  // line width is near): the first such attribute, in table order, as the fault's Attribute (its
  // name in kAttributeNames) with what is wrong, and oOctets left empty.
  std::optional<InputFault> LoadFault(KELGroup iGroup, const GroupTexts& iTexts, std::vector<std::uint8_t>& oOctets);

 private:
  // What finds a group's place: its number plus one (so that no empty place matches), the number
  // of its octets, and the octets in two words (for fewer than sixteen, two that overlap; with
  // the number, they still tell every sequence apart). More octets than that are never kept.
  struct PlaceKey {
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    std::uint8_t Group = 0;
    std::uint8_t Size = 0;
    bool Fits = false;
  };
  // A place of the table, one cache line: a group's key and its texts, each present one ending at
  // its end in Chars. Texts too long for it are not kept.
  struct alignas(64) KnownGroup {
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    // The call whose views see this place, which its saves must then leave alone.
    std::uint32_t SeenIn = 0;
    std::uint8_t Group = 0;
    std::uint8_t Size = 0;
    std::uint8_t Present = 0;
    std::array<std::uint8_t, kAttributeCount> Ends{};
    // The rest of the cache line.
    std::array<char, 35> Chars{};

    bool Holds(const PlaceKey& iKey) const {
      return Head == iKey.Head && Tail == iKey.Tail && Group == iKey.Group && Size == iKey.Size;
    }
  };
  static_assert(sizeof(KnownGroup) == 64);

  static PlaceKey KeyOf(const GroupOctets& iGroup);
  KnownGroup& PlaceOf(const PlaceKey& iKey);
  // Saves the groups of iGroups that Unsaved names, at most one of each group, in one block, into
  // Each and their places; leaves the others in Unsaved. Each round writes a block of its own, so
  // that the views of earlier rounds stay valid.
  void SaveSome(std::span<const GroupOctets> iGroups, std::size_t iRound);
  // Views of the texts of each group's element in iBlock into Each, where InBlock says.
  void ReadBlock(std::string_view iBlock);
  // Keeps a saved group's texts in its place, unless this call's views see the place or the texts
  // do not fit.
  void Keep(const PlaceKey& iKey, const GroupTextViews& iTexts);

  KELOsmTavex::Plugin& Plugin;
  // The largest width near a host's line width (HostWidthLimit), found at the first width loaded.
  std::optional<float> WidthLimit;
  GroupHolder Holder;
  // The blocks of this call's rounds, which the views of saved texts see.
  std::vector<std::string> Blocks;
  std::vector<KnownGroup> Known;
  // Counts the calls, for SeenIn; where it wraps round, a place may go unkept once.
  std::uint32_t Call = 0;
  // The texts of the groups asked for, their keys, and which of them are not known.
  std::vector<GroupTextViews> Each;
  std::vector<PlaceKey> Keys;
  std::vector<std::size_t> Unsaved;
  std::vector<std::size_t> Later;
  // For each group, which of Each the block being saved holds it for.
  std::array<std::size_t, KELGroupNames.size()> InBlock{};
};

}  // namespace TavexGps
