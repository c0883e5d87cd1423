#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace TavexGps {

// A number as text, written by std::to_chars into room of its own: the one way the tool writes
// numbers, the same in every locale, with nothing allocated. The text lives as long as it does.
class WrittenNumber {
 public:
  // A whole number in decimal.
  template <std::integral T>
  explicit WrittenNumber(T iValue) : Length(Written(std::to_chars(Text, Text + sizeof Text, iValue))) {}
  // The shortest text that reads back as iValue.
  explicit WrittenNumber(float iValue) : Length(Written(std::to_chars(Text, Text + sizeof Text, iValue))) {}
  // iValue with iDecimals digits after the point, rounded.
  WrittenNumber(double iValue, int iDecimals)
      : Length(Written(std::to_chars(Text, Text + sizeof Text, iValue, std::chars_format::fixed, iDecimals))) {}

  std::string_view View() const { return {Text, Length}; }

 private:
  // Empty when the text does not fit, which only a fixed text of a vast value could do.
  std::size_t Written(std::to_chars_result iResult) const {
    return iResult.ec == std::errc{} ? static_cast<std::size_t>(iResult.ptr - Text) : 0;
  }

  char Text[32];
  std::size_t Length;
};

template <std::integral T>
void AppendNumber(std::string& oText, T iValue) {
  oText.append(WrittenNumber(iValue).View());
}

inline void AppendNumber(std::string& oText, float iValue) { oText.append(WrittenNumber(iValue).View()); }

inline void AppendFixed(std::string& oText, double iValue, int iDecimals) {
  oText.append(WrittenNumber(iValue, iDecimals).View());
}

// A whole number in decimal, to join with other text.
template <std::integral T>
std::string NumberString(T iValue) {
  return std::string(WrittenNumber(iValue).View());
}

}  // namespace TavexGps
