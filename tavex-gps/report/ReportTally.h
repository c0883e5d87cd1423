#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "KELTavexGPS.h"
#include "KELTavexNames.h"
#include "io/FlatIndex.h"
#include "report/HtmlDrawing.h"

namespace TavexGps {

inline constexpr std::size_t kGroupCount = KELGroupNames.size();

// One GraphicPropertySet block as the object it describes ends up: for each group, the record of
// the last property of that name the plug-in defined, as a host keeps it.
struct ReportBlock {
  std::uint64_t Number = 0;  // counting from 1
  std::string Id;
  // The parent has no id, and Id is the block's number, to be set where the number is known.
  bool IdIsNumber = false;
  bool NewObject = true;
  std::array<bool, kGroupCount> Has{};
  std::array<bool, kGroupCount> Decoded{};
  std::array<KELGraphicPropertyValues, kGroupCount> Records{};
  std::uint64_t UnknownElements = 0;

  const KELGraphicPropertyValues* Group(KELGroup iGroup) const {
    const auto index = static_cast<std::size_t>(iGroup);
    return Has[index] && Decoded[index] ? &Records[index] : nullptr;
  }
  bool Hidden() const;
  bool Unpickable() const;
};

// The colour of an element group's record, when it has one.
bool ColourOf(const KELGraphicPropertyValues& iRecord, GroupColour& oColour);

// What the report counts over the whole document, in memory that does not grow with it: a fixed
// number of counters, and the palette's table, which stops taking new colours when full. A tally
// of each piece of a document, merged in document order, gives the tally of the whole.
class ReportTally {
 public:
  // Distinct colours counted one by one; any further colour is only counted as a use.
  static constexpr std::size_t kPaletteCapacity = 65536;
  // A curve's line type or thickness number, or kNotGiven where its mask has none.
  static constexpr std::size_t kNotGiven = 256;
  static constexpr std::array<KELGroup, 3> kCurveGroups = {KELGroup::Edge, KELGroup::Line, KELGroup::Asm};

  struct ColourUse {
    GroupColour Colour;
    std::uint64_t Uses = 0;
    std::uint8_t Groups = 0;  // bit n: used by group n
  };
  struct CurveUse {
    std::size_t LineType = kNotGiven;
    std::size_t Thickness = kNotGiven;
    std::array<std::uint64_t, kCurveGroups.size()> Uses{};
    std::uint64_t Total() const { return Uses[0] + Uses[1] + Uses[2]; }
  };
  struct SymbolUse {
    std::uint8_t Symbol = 0;
    std::uint64_t Uses = 0;
  };

  // A piece's tally takes every colour (kEveryColour), so that merging it loses none that the
  // whole would keep: its memory grows with the piece alone.
  static constexpr std::size_t kEveryColour = SIZE_MAX;
  explicit ReportTally(std::size_t iPaletteCapacity = kPaletteCapacity) : PaletteCapacity(iPaletteCapacity) {}

  void Add(const ReportBlock& iBlock);
  // Counts iLater, the tally of the blocks that follow those counted so far, as if they had been
  // added here one by one.
  void Merge(const ReportTally& iLater);

  std::uint64_t Blocks() const { return BlockCount; }
  std::uint64_t Objects() const { return ObjectCount; }
  std::uint64_t GroupUses(KELGroup iGroup) const { return GroupCounts[static_cast<std::size_t>(iGroup)]; }
  std::uint64_t HiddenBlocks() const { return HiddenCount; }
  std::uint64_t UnpickableBlocks() const { return UnpickableCount; }
  std::uint64_t UnknownElements() const { return UnknownCount; }
  std::uint64_t UndecodedGroups() const { return UndecodedCount; }

  // The iLimit most used colours, most used first; colours used as often in the order of their
  // text. DistinctColours counts those the table took; UntrackedUses the uses of any colour that
  // came after it was full.
  std::vector<ColourUse> MostUsedColours(std::size_t iLimit) const;
  std::size_t DistinctColours() const { return Palette.size(); }
  std::uint64_t UntrackedColourUses() const { return UntrackedUses; }
  std::uint64_t ColourUses() const { return ColourUseCount; }

  // Every combination of line type and thickness in use, most used first, then by line type and
  // thickness.
  std::vector<CurveUse> CurvesInUse() const;
  // Every symbol in use, most used first.
  std::vector<SymbolUse> SymbolsInUse() const;

 private:
  void AddColour(const GroupColour& iColour, std::uint64_t iUses, std::uint8_t iGroups);

  std::size_t PaletteCapacity;
  std::uint64_t BlockCount = 0;
  std::uint64_t ObjectCount = 0;
  std::array<std::uint64_t, kGroupCount> GroupCounts{};
  std::uint64_t HiddenCount = 0;
  std::uint64_t UnpickableCount = 0;
  std::uint64_t UnknownCount = 0;
  std::uint64_t UndecodedCount = 0;
  // The colours in the order of their first use, which decides which ones a full table takes.
  std::vector<ColourUse> Palette;
  // Where each colour of Palette is, by the hash of its key, since the writer of a report in pieces
  // looks up every colour of every piece.
  FlatIndex<std::uint32_t> PaletteIndex{1024};
  std::uint64_t UntrackedUses = 0;
  std::uint64_t ColourUseCount = 0;
  // The combinations in use, by line type and thickness (each 0 to 255 or kNotGiven) as one key:
  // a document uses few of them.
  std::unordered_map<std::size_t, CurveUse> Curves;
  std::array<std::uint64_t, 256> Symbols{};
};

}  // namespace TavexGps
