#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "KELTavexGPS.h"

// Records for checking the codec, shared by the codec's tests and fuzz targets.
namespace CodecRecords {

using Values = KELGraphicPropertyValues;
using Field = std::uint8_t Values::*;

// One field set to one value; a record is described by the fields that differ from a base record.
using FieldValue = std::pair<Field, std::uint8_t>;

inline Values With(Values iBase, const std::vector<FieldValue>& iFields) {
  for (const auto& [field, value] : iFields) iBase.*field = value;
  return iBase;
}

inline bool Same(const Values& iLeft, const Values& iRight) {
  return std::memcmp(&iLeft, &iRight, sizeof(Values)) == 0;
}

// A record whose every field holds a distinct value of its own, so that a field written or read
// where it should not be shows. The values are even, so AsmMask names no colour.
inline Values Noisy() {
  std::uint8_t fields[sizeof(Values)];
  for (std::size_t i = 0; i < sizeof fields; ++i) fields[i] = static_cast<std::uint8_t>(0xA0 + 2 * i);
  Values record;
  std::memcpy(&record, fields, sizeof fields);
  return record;
}

// Which element field each bit of Mask names.
inline constexpr std::pair<std::uint8_t, Field> kFieldsByBit[] = {
    {Values::HasColor, &Values::Red},           {Values::HasColor, &Values::Green},
    {Values::HasColor, &Values::Blue},          {Values::HasAlpha, &Values::Alpha},
    {Values::HasSymbol, &Values::Symbol},       {Values::HasLineType, &Values::LineType},
    {Values::HasThickness, &Values::Thickness}, {Values::HasAsmMask, &Values::AsmMask}};

// iRest with the Mask of iRecord and the fields that Mask names: what decoding iRecord's octets
// into iRest must give.
inline Values NamedFieldsOver(const Values& iRecord, Values iRest) {
  iRest.Mask = iRecord.Mask;
  for (const auto& [bit, field] : kFieldsByBit)
    if (iRecord.Mask & bit) iRest.*field = iRecord.*field;
  return iRest;
}

}  // namespace CodecRecords
