/*
 * Counts what a document's blocks use and hands the counts out sorted. Add turns one block into
 * counter steps, and Merge adds the sums of a later piece; both send colours through AddColour,
 * which keeps Palette and PaletteIndex in step and turns new colours away once the palette is
 * full. The sorted lists are built apart from the counters, so asking for one leaves the tally
 * ready for more blocks.
 */
#include "report/ReportTally.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace TavexGps {

namespace {

using Record = KELGraphicPropertyValues;

// One more than the largest thickness value, 256, so that line type * 257 + thickness differs for
// each pair: type 2 with thickness 3 gives 517, and type 2 with none given gives 770, just below
// type 3's first key, 771.
constexpr std::size_t kCurveKeys = ReportTally::kNotGiven + 1;

// Bit 32 tells a colour without alpha from one whose alpha is 0: red 255 alone gives 0xFF000000,
// and with alpha 0 it gives 0x1FF000000.
std::uint64_t ColourKey(const GroupColour& iColour) {
  return (std::uint64_t{iColour.HasAlpha} << 32) | (std::uint64_t{iColour.Red} << 24) |
         (std::uint64_t{iColour.Green} << 16) | (std::uint64_t{iColour.Blue} << 8) |
         (iColour.HasAlpha ? iColour.Alpha : 0U);
}

// Fibonacci hashing spreads the few bits in which colours differ over the product's high bits;
// turned, those pick the slot. One more than a key, times an odd number, is never 0, and neither
// step loses a bit: each colour has a hash of its own, which alone tells it apart.
std::uint64_t ColourHash(std::uint64_t iKey) { return std::rotr((iKey + 1) * 0x9E3779B97F4A7C15ULL, 20); }

}  // namespace

bool ReportBlock::Hidden() const {
  const Record* global = Group(KELGroup::Global);
  return global != nullptr && !global->IsShown();
}

bool ReportBlock::Unpickable() const {
  const Record* global = Group(KELGroup::Global);
  return global != nullptr && !global->IsPickable();
}

bool ColourOf(const Record& iRecord, GroupColour& oColour) {
  if ((iRecord.Mask & Record::HasColor) == 0) return false;
  oColour = {iRecord.Red, iRecord.Green, iRecord.Blue, iRecord.Alpha, (iRecord.Mask & Record::HasAlpha) != 0};
  if (!oColour.HasAlpha) oColour.Alpha = 0;
  return true;
}

void ReportTally::Add(const ReportBlock& iBlock) {
  ++BlockCount;
  if (iBlock.NewObject) ++ObjectCount;
  if (iBlock.Hidden()) ++HiddenCount;
  if (iBlock.Unpickable()) ++UnpickableCount;
  UnknownCount += iBlock.UnknownElements;
  // A group that is there but undecoded counts in both GroupCounts and UndecodedCount; below,
  // Group returns null for it, so it adds no colour, curve or symbol.
  for (std::size_t group = 0; group < kGroupCount; ++group) {
    if (!iBlock.Has[group]) continue;
    ++GroupCounts[group];
    if (!iBlock.Decoded[group]) ++UndecodedCount;
  }
  for (std::size_t group = 1; group < kGroupCount; ++group) {
    const Record* record = iBlock.Group(static_cast<KELGroup>(group));
    GroupColour colour;
    if (record == nullptr || !ColourOf(*record, colour)) continue;
    ++ColourUseCount;
    AddColour(colour, 1, static_cast<std::uint8_t>(1U << group));
  }
  for (std::size_t curve = 0; curve < kCurveGroups.size(); ++curve) {
    const Record* record = iBlock.Group(kCurveGroups[curve]);
    if (record == nullptr || (record->Mask & (Record::HasLineType | Record::HasThickness)) == 0) continue;
    // With only one of the two given, the other becomes kNotGiven, so line type 1 without a
    // thickness is counted apart from line type 1 with thickness 0.
    const std::size_t lineType = (record->Mask & Record::HasLineType) != 0 ? record->LineType : kNotGiven;
    const std::size_t thickness = (record->Mask & Record::HasThickness) != 0 ? record->Thickness : kNotGiven;
    CurveUse& use = Curves[lineType * kCurveKeys + thickness];
    use.LineType = lineType;
    use.Thickness = thickness;
    ++use.Uses[curve];
  }
  if (const Record* point = iBlock.Group(KELGroup::Point)) ++Symbols[point->Symbol];
}

void ReportTally::Merge(const ReportTally& iLater) {
  BlockCount += iLater.BlockCount;
  ObjectCount += iLater.ObjectCount;
  for (std::size_t group = 0; group < kGroupCount; ++group) GroupCounts[group] += iLater.GroupCounts[group];
  HiddenCount += iLater.HiddenCount;
  UnpickableCount += iLater.UnpickableCount;
  UnknownCount += iLater.UnknownCount;
  UndecodedCount += iLater.UndecodedCount;
  ColourUseCount += iLater.ColourUseCount;
  // In the order of their first use, as one by one: a colour new here finds the table as full as
  // it would have been then, and a colour the table takes has all its later uses counted.
  for (const ColourUse& use : iLater.Palette) AddColour(use.Colour, use.Uses, use.Groups);
  // The loop above may have raised this already, by colours that found no room here; these are the
  // uses iLater itself could not track.
  UntrackedUses += iLater.UntrackedUses;
  for (const auto& [key, use] : iLater.Curves) {
    CurveUse& merged = Curves[key];
    merged.LineType = use.LineType;
    merged.Thickness = use.Thickness;
    for (std::size_t curve = 0; curve < kCurveGroups.size(); ++curve) merged.Uses[curve] += use.Uses[curve];
  }
  for (std::size_t symbol = 0; symbol < Symbols.size(); ++symbol) Symbols[symbol] += iLater.Symbols[symbol];
}

void ReportTally::AddColour(const GroupColour& iColour, std::uint64_t iUses, std::uint8_t iGroups) {
  const auto anyOfTheHash = [](std::uint32_t) { return true; };
  const auto takeIfRoom = [&]() -> std::optional<std::uint32_t> {
    if (Palette.size() == PaletteCapacity) return std::nullopt;
    // Taken with no uses, so that the addition below serves new and known colours alike.
    Palette.push_back(ColourUse{iColour, 0, 0});
    return static_cast<std::uint32_t>(Palette.size() - 1);
  };
  const std::uint32_t* index = PaletteIndex.FindOrAdd(ColourHash(ColourKey(iColour)), anyOfTheHash, takeIfRoom);
  // Null when the colour is new and the palette full; colours taken earlier are still found and
  // counted.
  if (index == nullptr) {
    UntrackedUses += iUses;
    return;
  }
  ColourUse& use = Palette[*index];
  use.Uses += iUses;
  use.Groups |= iGroups;
}

std::vector<ReportTally::ColourUse> ReportTally::MostUsedColours(std::size_t iLimit) const {
  std::vector<ColourUse> colours = Palette;
  const auto moreUsed = [](const ColourUse& iLeft, const ColourUse& iRight) {
    if (iLeft.Uses != iRight.Uses) return iLeft.Uses > iRight.Uses;
    // No two entries share a key, so ties are settled the same way whatever order the colours came
    // in.
    return ColourKey(iLeft.Colour) < ColourKey(iRight.Colour);
  };
  const std::size_t shown = std::min(iLimit, colours.size());
  std::partial_sort(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(shown), colours.end(), moreUsed);
  colours.resize(shown);
  return colours;
}

std::vector<ReportTally::CurveUse> ReportTally::CurvesInUse() const {
  std::vector<CurveUse> curves;
  curves.reserve(Curves.size());
  for (const auto& [key, use] : Curves) curves.push_back(use);
  // The map yields its entries in no set order; as each pair of line type and thickness occurs
  // once, this comparison leaves no ties.
  std::sort(curves.begin(), curves.end(), [](const CurveUse& iLeft, const CurveUse& iRight) {
    if (iLeft.Total() != iRight.Total()) return iLeft.Total() > iRight.Total();
    return iLeft.LineType != iRight.LineType ? iLeft.LineType < iRight.LineType : iLeft.Thickness < iRight.Thickness;
  });
  return curves;
}

std::vector<ReportTally::SymbolUse> ReportTally::SymbolsInUse() const {
  std::vector<SymbolUse> symbols;
  for (std::size_t symbol = 0; symbol < Symbols.size(); ++symbol) {
    if (Symbols[symbol] > 0) symbols.push_back({static_cast<std::uint8_t>(symbol), Symbols[symbol]});
  }
  // Stable, so that symbols used equally often stay in the order of their numbers: uses of 4, 9
  // and 4 for symbols 2, 5 and 7 give 5, 2, 7.
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const SymbolUse& iLeft, const SymbolUse& iRight) { return iLeft.Uses > iRight.Uses; });
  return symbols;
}

}  // namespace TavexGps
