#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "KELTavexGPS.h"

namespace TavexGps {

// The record a group's octets decode to, as decode prints it.
using DecodedRecord = KELGraphicPropertyValues;

// What a field line carries after its value, for people.
enum class FieldNote { None, GlobalBits, MaskBits, Symbol, LineType };

struct RecordField {
  std::string_view Name;
  std::uint8_t DecodedRecord::*Member;
  FieldNote Kind;
};

// In record order, named as decode names them.
inline constexpr std::array<RecordField, 12> kRecordFields = {{
    {"GlobalFlags", &DecodedRecord::GlobalFlags, FieldNote::GlobalBits},
    {"GlobalOptional", &DecodedRecord::GlobalOptional, FieldNote::None},
    {"GlobalTrailing", &DecodedRecord::GlobalTrailing, FieldNote::None},
    {"Mask", &DecodedRecord::Mask, FieldNote::MaskBits},
    {"Red", &DecodedRecord::Red, FieldNote::None},
    {"Green", &DecodedRecord::Green, FieldNote::None},
    {"Blue", &DecodedRecord::Blue, FieldNote::None},
    {"Alpha", &DecodedRecord::Alpha, FieldNote::None},
    {"Symbol", &DecodedRecord::Symbol, FieldNote::Symbol},
    {"LineType", &DecodedRecord::LineType, FieldNote::LineType},
    {"Thickness", &DecodedRecord::Thickness, FieldNote::None},
    {"AsmMask", &DecodedRecord::AsmMask, FieldNote::MaskBits},
}};
static_assert(sizeof(DecodedRecord) == kRecordFields.size(), "every field of the record is printed");

// "S_OK" or "E_FAIL", as decode prints a status.
inline const char* StatusName(HRESULT iStatus) { return iStatus == S_OK ? "S_OK" : "E_FAIL"; }

}  // namespace TavexGps
