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
#include "words/GroupHolder.h"

namespace TavexGps {

// The properties of a group in words: the attributes that the plug-in writes into a group's
// element, as texts. Octets become texts through the plug-in's own save path, and texts become
// octets through its own load path, so that the words are exactly the block's.

// The attributes, in the order of a table's columns.
enum class Word : std::uint8_t { Show, Pick, Color, LineType, Width, Symbol };
inline constexpr std::size_t kWordCount = 6;
inline constexpr std::array<std::string_view, kWordCount> kWordNames = {
    KELShowAttribute, KELPickAttribute, KELColorAttribute, KELLineTypeAttribute, KELWidthAttribute, KELSymbolAttribute};

// The attribute named iName, if it is one of the six.
std::optional<Word> FindWord(std::string_view iName);

// One group's six attributes: each absent (std::nullopt) or present with its text.
struct GroupTexts {
  std::array<std::optional<std::string>, kWordCount> Texts;

  std::optional<std::string>& operator[](Word iWord) { return Texts[static_cast<std::size_t>(iWord)]; }
  const std::optional<std::string>& operator[](Word iWord) const { return Texts[static_cast<std::size_t>(iWord)]; }
  bool operator==(const GroupTexts&) const = default;
};

// Why a group's texts cannot be loaded: the attribute at fault and what is wrong with it.
struct WordsError {
  Word Attribute = Word::Show;
  std::string What;
};

// The attributes that SaveProperties writes for an object that has the one group iGroup with
// iOctets; all absent when it writes no element for it.
GroupTexts SavedTexts(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup, std::span<const std::uint8_t> iOctets);

// The octets that the load path makes of the group's element with the present texts (an empty
// text counts as absent): ResetValues, ReadElement and DefineElement under the group's name.
// Where a text is one the load path cannot read (an attribute the element does not read, a
// Show or Pick other than true or false, a Color other than 2, 6 or 8 hexadecimal digits, an
// unknown line type or symbol, a Width that is not a number or that no line width is near),
// it returns the first such attribute, in table order, and leaves oOctets empty.
std::optional<WordsError> LoadedOctets(KELOsmTavex::Plugin& ioPlugin, KELGroup iGroup, const GroupTexts& iTexts,
                                       std::vector<std::uint8_t>& oOctets);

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

  // Valid until the next call.
  const GroupTexts& Saved(KELGroup iGroup, std::span<const std::uint8_t> iOctets);
  // The texts of each of an object's groups, in order, as Saved gives them. The groups whose texts
  // are not known are saved together: a save writes the block's wrapper once for all of them.
  // Valid until the next call.
  std::span<const GroupTexts> SavedEach(std::span<const GroupOctets> iGroups);
  std::optional<WordsError> Loaded(KELGroup iGroup, const GroupTexts& iTexts, std::vector<std::uint8_t>& oOctets);

 private:
  // A group's octets, after its number, and their texts.
  struct KnownGroup {
    std::string Key;
    GroupTexts Texts;
  };

  // The key of a group's place: its number, then its octets.
  static void MakeKey(const GroupOctets& iGroup, std::string& oKey);
  // Saves the groups of iGroups that Unsaved names, at most one of each group, in one block, into
  // Each and their places; leaves the others in Unsaved.
  void SaveSome(std::span<const GroupOctets> iGroups);
  // Reads the texts of each group's element in Block into Each, where InBlock says.
  void ReadBlock();

  KELOsmTavex::Plugin& Plugin;
  GroupHolder Holder;
  std::string Block;
  std::string Key;
  std::vector<KnownGroup> Known;
  // The texts of the groups asked for, and the places of those not known.
  std::vector<GroupTexts> Each;
  std::vector<KnownGroup*> Places;
  std::vector<std::size_t> Unsaved;
  std::vector<std::size_t> Later;
  // For each group, which of Each the block being saved holds it for.
  std::array<std::size_t, KELGroupNames.size()> InBlock{};
};

}  // namespace TavexGps
