#include "report/ReportTally.h"

#include <algorithm>

namespace TavexGps {

namespace {

using Record = KELGraphicPropertyValues;

constexpr std::size_t kCurveKeys = ReportTally::kNotGiven + 1;

std::uint64_t ColourKey(const GroupColour& iColour) {
  return (std::uint64_t{iColour.HasAlpha} << 32) | (std::uint64_t{iColour.Red} << 24) |
         (std::uint64_t{iColour.Green} << 16) | (std::uint64_t{iColour.Blue} << 8) |
         (iColour.HasAlpha ? iColour.Alpha : 0U);
}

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

ReportTally::ReportTally() : Curves(kCurveKeys * kCurveKeys) {
  for (std::size_t lineType = 0; lineType < kCurveKeys; ++lineType) {
    for (std::size_t thickness = 0; thickness < kCurveKeys; ++thickness) {
      CurveUse& use = Curves[lineType * kCurveKeys + thickness];
      use.LineType = lineType;
      use.Thickness = thickness;
    }
  }
}

void ReportTally::Add(const ReportBlock& iBlock) {
  ++BlockCount;
  if (iBlock.NewObject) ++ObjectCount;
  if (iBlock.Hidden()) ++HiddenCount;
  if (iBlock.Unpickable()) ++UnpickableCount;
  UnknownCount += iBlock.UnknownElements;
  for (std::size_t group = 0; group < kGroupCount; ++group) {
    if (!iBlock.Has[group]) continue;
    ++GroupCounts[group];
    if (!iBlock.Decoded[group]) ++UndecodedCount;
  }
  for (std::size_t group = 1; group < kGroupCount; ++group) {
    if (const Record* record = iBlock.Group(static_cast<KELGroup>(group))) AddColour(*record, group);
  }
  for (std::size_t curve = 0; curve < kCurveGroups.size(); ++curve) {
    const Record* record = iBlock.Group(kCurveGroups[curve]);
    if (record == nullptr || (record->Mask & (Record::HasLineType | Record::HasThickness)) == 0) continue;
    const std::size_t lineType = (record->Mask & Record::HasLineType) != 0 ? record->LineType : kNotGiven;
    const std::size_t thickness = (record->Mask & Record::HasThickness) != 0 ? record->Thickness : kNotGiven;
    ++Curves[lineType * kCurveKeys + thickness].Uses[curve];
  }
  if (const Record* point = iBlock.Group(KELGroup::Point)) ++Symbols[point->Symbol];
}

void ReportTally::AddColour(const Record& iRecord, std::size_t iGroup) {
  GroupColour colour;
  if (!ColourOf(iRecord, colour)) return;
  ++ColourUseCount;
  const std::uint64_t key = ColourKey(colour);
  auto found = Palette.find(key);
  if (found == Palette.end()) {
    if (Palette.size() == kPaletteCapacity) {
      ++UntrackedUses;
      return;
    }
    found = Palette.emplace(key, ColourUse{colour, 0, 0}).first;
  }
  ++found->second.Uses;
  found->second.Groups |= static_cast<std::uint8_t>(1U << iGroup);
}

std::vector<ReportTally::ColourUse> ReportTally::MostUsedColours(std::size_t iLimit) const {
  std::vector<ColourUse> colours;
  colours.reserve(Palette.size());
  for (const auto& [key, use] : Palette) colours.push_back(use);
  const auto moreUsed = [](const ColourUse& iLeft, const ColourUse& iRight) {
    if (iLeft.Uses != iRight.Uses) return iLeft.Uses > iRight.Uses;
    return ColourKey(iLeft.Colour) < ColourKey(iRight.Colour);
  };
  const std::size_t shown = std::min(iLimit, colours.size());
  std::partial_sort(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(shown), colours.end(), moreUsed);
  colours.resize(shown);
  return colours;
}

std::vector<ReportTally::CurveUse> ReportTally::CurvesInUse() const {
  std::vector<CurveUse> curves;
  std::copy_if(Curves.begin(), Curves.end(), std::back_inserter(curves),
               [](const CurveUse& iUse) { return iUse.Total() > 0; });
  std::stable_sort(curves.begin(), curves.end(),
                   [](const CurveUse& iLeft, const CurveUse& iRight) { return iLeft.Total() > iRight.Total(); });
  return curves;
}

std::vector<ReportTally::SymbolUse> ReportTally::SymbolsInUse() const {
  std::vector<SymbolUse> symbols;
  for (std::size_t symbol = 0; symbol < Symbols.size(); ++symbol) {
    if (Symbols[symbol] > 0) symbols.push_back({static_cast<std::uint8_t>(symbol), Symbols[symbol]});
  }
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const SymbolUse& iLeft, const SymbolUse& iRight) { return iLeft.Uses > iRight.Uses; });
  return symbols;
}

}  // namespace TavexGps
